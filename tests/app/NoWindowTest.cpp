// A start that cannot open its window says so at once, in one line that names
// the display and why, and goes on headless: it never runs where nobody sees
// it without a word.

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace mw {
namespace {

using test::ChildProcess;

// An X display number that no server here holds.
std::string unusedXDisplay()
{
    for (int number = 731; number < 1000; ++number) {
        const std::string n = std::to_string(number);
        const bool held = std::filesystem::exists("/tmp/.X11-unix/X" + n) ||
                          std::filesystem::exists("/tmp/.X" + n + "-lock");
        if (!held) return ":" + n;
    }
    return ":999";
}

TEST(NoWindowTest, AStartThatCannotOpenItsWindowSaysWhyAtOnceAndRunsHeadless)
{
    test::TempDir folder;
    const std::string display = unusedXDisplay();
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        std::string said; // the whole reason up to its details
    };
    const Case cases[] = {
        {"an X display that does not answer",
         {"DISPLAY=" + display, "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="},
         "mosswick: cannot open a window on DISPLAY=" + display + ": "},
        {"a Wayland display without its runtime folder",
         {"DISPLAY=", "WAYLAND_DISPLAY=wayland-mosswick-none", "XDG_RUNTIME_DIR="},
         "mosswick: cannot open a window on WAYLAND_DISPLAY=wayland-mosswick-none: "},
        // Stands for the console's screen, which works beside a desktop on
        // machines with a graphics card but shows nothing on the desktop.
        {"a video driver that shows no window on a desktop",
         {"DISPLAY=" + display, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=offscreen"},
         "mosswick: cannot open a window on DISPLAY=" + display +
             ": the video driver 'offscreen' shows no window on a desktop"},
        {"no display named", {"DISPLAY=", "WAYLAND_DISPLAY="}, "mosswick: no display: running headless"},
    };
    // A short run, over in seconds even on a loaded machine.
    const std::vector<std::string> arguments = {"--frames", "5"};
    // All at once: each start of the program under the sanitizers takes seconds.
    std::vector<std::unique_ptr<ChildProcess>> runs;
    for (const Case& c : cases) {
        const std::string log = folder.file(std::to_string(runs.size()));
        // Each run's village and stores stay in the test's folder.
        std::vector<std::string> environment = c.environment;
        environment.push_back("MOSSWICK_HOME=" + folder.file("home-" + std::to_string(runs.size())));
        runs.push_back(std::make_unique<ChildProcess>(ChildProcess::builtProgram("mosswick"), arguments,
                                                      environment, log));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runs[i]->started());
        const std::chrono::duration<double> left = deadline - std::chrono::steady_clock::now();
        const std::optional<int> status = runs[i]->wait(std::max(left.count(), 0.0));
        const std::string output = test::TempDir::readText(folder.file(std::to_string(i)));
        ASSERT_TRUE(status) << "still running\n" << output;
        // The game went on headless to the end of its frames.
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << "wait status " << *status << "\n" << output;
        const size_t said = output.find(c.said);
        ASSERT_NE(said, std::string::npos) << output;
        const std::string line = output.substr(said, output.find('\n', said) - said);
        EXPECT_NE(line.find("running headless"), std::string::npos) << line;
        // Said at once, before the game's first line: its social session starting.
        const size_t gameStarted = output.find("*** appId");
        ASSERT_NE(gameStarted, std::string::npos) << output;
        EXPECT_LT(said, gameStarted) << output;
    }
}

} // namespace
} // namespace mw
