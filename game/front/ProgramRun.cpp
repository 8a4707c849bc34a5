#include "game/front/ProgramRun.h"

#include <cstdio>
#include <memory>

#include "engine/director/HeadlessDriver.h"
#include "engine/director/WindowDriver.h"
#include "game/front/MosswickAppDelegate.h"
#include "platform/AppWindow.h"
#include "platform/GLContext.h"

namespace mw {

namespace {

// The game's surface: 16-bit colour and a 16-bit depth buffer.
constexpr GLSurfaceFormat kGameFormat{GLColorFormat::RGB565, 16};

int runHeadless(const DeviceProfile& profile, const GameRunOptions& options)
{
    std::unique_ptr<HeadlessDriver> driver =
        HeadlessDriver::createForApplication(profile, kGameFormat, 1.0 / 30);
    if (!driver) return 1;
    MosswickAppDelegate game;
    driver->lifeCycle().setDelegate(&game);
    driver->lifeCycle().launch();
    driver->runFrames(options.frames.value_or(kDefaultHeadlessFrames));

    int status = 0;
    if (!options.screenshot.empty()) {
        if (driver->screenshot(options.screenshot)) {
            std::printf("screenshot written to %s\n", options.screenshot.c_str());
        } else {
            status = 1;
        }
    }
    MosswickAppDelegate::endProgram(driver->lifeCycle());
    return status;
}

int runWindow(WindowDriver& driver, const GameRunOptions& options)
{
    MosswickAppDelegate game;
    driver.setApplicationDelegate(&game);

    const bool budgetSpent = driver.run(options.frames);
    int status = 0;
    if (budgetSpent && !options.screenshot.empty()) {
        if (driver.screenshot(options.screenshot)) {
            std::printf("screenshot written to %s\n", options.screenshot.c_str());
        } else {
            status = 1;
        }
    }
    // A closed window has quit already; the quit of a spent budget is the game's too.
    MosswickAppDelegate::endProgram(driver.window().lifeCycle());
    driver.setApplicationDelegate(nullptr);
    return status;
}

} // namespace

int runGame(const DeviceProfile& profile, const GameRunOptions& options)
{
    if (options.headless) return runHeadless(profile, options);
    std::string noWindow;
    if (AppWindow::hasDisplay(&noWindow)) {
        // A display that answers can still refuse the window itself (its
        // video on a second start, a driver that is no desktop's, the
        // window, a GL ES 1 context): told as a display that does not answer.
        std::unique_ptr<WindowDriver> driver =
            WindowDriver::openForApplication(profile, kGameFormat, options.directorType, &noWindow);
        if (driver) return runWindow(*driver, options);
        if (noWindow.empty()) return 1; // not the window: a director already runs
    }
    // Said at once, on the unbuffered stream: a run in no window must not
    // look like a start that hangs.
    if (noWindow.empty()) {
        std::fprintf(stderr, "mosswick: no display: running headless\n");
    } else {
        std::fprintf(stderr, "mosswick: cannot open a window on %s: running headless\n", noWindow.c_str());
    }
    return runHeadless(profile, options);
}

} // namespace mw
