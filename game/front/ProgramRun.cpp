#include "game/front/ProgramRun.h"

#include <memory>

#include "engine/director/HeadlessDriver.h"
#include "engine/director/WindowDriver.h"
#include "game/front/MosswickAppDelegate.h"
#include "platform/AppWindow.h"
#include "foundation/Log.h"
#include "platform/GLContext.h"

namespace mw {

namespace {

// The game's surface: 16-bit colour and a 16-bit depth buffer.
constexpr GLSurfaceFormat kGameFormat{GLColorFormat::RGB565, 16};

// Writes the last frame where the command line asked, if it asked: the
// program's status, 1 when the picture could not be written.
template <typename Driver>
int writeScreenshot(Driver& driver, const std::string& file)
{
    if (file.empty()) return 0;
    if (!driver.screenshot(file)) return 1;
    logLineTo(LogStream::standardOutput, "screenshot written to %s", file.c_str());
    return 0;
}

int runHeadless(const DeviceProfile& profile, const GameRunOptions& options)
{
    std::unique_ptr<HeadlessDriver> driver =
        HeadlessDriver::createForApplication(profile, kGameFormat, 1.0 / 30);
    if (!driver) return 1;
    MosswickAppDelegate game;
    driver->lifeCycle().setDelegate(&game);
    driver->lifeCycle().launch();
    driver->runFrames(options.frames.value_or(kDefaultHeadlessFrames));

    const int status = writeScreenshot(*driver, options.screenshot);
    MosswickAppDelegate::endProgram(driver->lifeCycle());
    return status;
}

int runWindow(WindowDriver& driver, const GameRunOptions& options)
{
    MosswickAppDelegate game;
    driver.setApplicationDelegate(&game);

    const bool budgetSpent = driver.run(options.frames);
    const int status = budgetSpent ? writeScreenshot(driver, options.screenshot) : 0;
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
    // Said at once, before the game's first line: a run in no window must
    // not look like a start that hangs.
    if (noWindow.empty()) {
        logLine("mosswick: no display: running headless");
    } else {
        logLine("mosswick: cannot open a window on %s: running headless", noWindow.c_str());
    }
    return runHeadless(profile, options);
}

} // namespace mw
