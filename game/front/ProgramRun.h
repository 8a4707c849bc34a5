#pragma once

// The game's run once the program has read its command line and started its
// sound: the game on the device's screen, in a window or headless, to the
// program's end.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/DeviceProfile.h"

namespace mw {

// Screen refreshes of a headless run when none are asked for: long enough for
// the loading screen to hand over to the main menu.
constexpr int kDefaultHeadlessFrames = 150;

struct GameRunOptions {
    bool headless = false;     // no window asked for
    std::optional<int> frames; // refreshes before the end; a window without them runs until closed
    std::string screenshot;    // where the last frame is written as a PNG file; empty for none
    int32_t directorType = 0;  // the window's frame driver (a kCCDirectorType... value)
};

// Runs the game on `profile`'s screen and ends it as the program ends. A
// window is used unless headless is asked for; when no display is named, or
// the one named cannot give a window, one line on standard error says so
// (which display and why) and the run is headless. Answers the program's
// exit status: 1 when the screenshot, the headless surface or the frame
// driver fails, else 0.
int runGame(const DeviceProfile& profile, const GameRunOptions& options);

} // namespace mw
