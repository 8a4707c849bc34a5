// A start that cannot open its window says so at once, in one line that names
// the display and why, and goes on headless: it never runs where nobody sees
// it without a word.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/front/ProgramRun.h"
#include "audio/CDAudioManager.h"
#include "audio/CDSoundEngine.h"
#include "engine/director/CCDirector.h"
#include "platform/AppWindow.h"
#include "platform/DeviceProfile.h"
#include "platform/HTTPTransport.h"
#include "platform/WindowSystemCalls.h"
#include "social/session/CCPrivateSession.h"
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

// Stand-ins for the steps of opening a window, each refusing as SDL does: a
// null or failing answer with SDL's error set.
int refuseVideo(uint32_t)
{
    SDL_SetError("stand-in: the X server hung up");
    return -1;
}
const char* consoleDriver() { return "KMSDRM"; }
SDL_Window* refuseWindow(const char*, int, int, int, int, uint32_t)
{
    SDL_SetError("stand-in: BadAlloc");
    return nullptr;
}
void* refuseContext(SDL_Window*)
{
    SDL_SetError("stand-in: no EGL config for OpenGL ES 1");
    return nullptr;
}

// What a child answers when no display here can give a window at all.
constexpr int kNoDisplayHere = 77;

// The lines of `text` holding `part`.
std::vector<std::string> linesWith(const std::string& text, const std::string& part)
{
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(part) != std::string::npos) found.push_back(line);
    }
    return found;
}

// A display that answers can still refuse each step of opening the window;
// the game then says which display and why in one line, as it does for a
// display that does not answer, and plays its frames headless.
TEST(NoWindowTest, AWindowRefusedAfterTheDisplayAnsweredIsSaidAndTheGameRunsHeadless)
{
    struct Case {
        const char* name;
        WindowSystemCalls calls; // the real ones, but for the refusing step
        std::string reason;      // what the line says after the display
    };
    const WindowSystemCalls real = windowSystemCalls();
    const Case cases[] = {
        {"SDL's video refused on its second start",
         {refuseVideo, real.currentVideoDriver, real.createWindow, real.createGLContext},
         "SDL's video does not start: stand-in: the X server hung up"},
        {"a video driver that is no desktop's",
         {real.initSubSystem, consoleDriver, real.createWindow, real.createGLContext},
         "the video driver 'KMSDRM' shows no window on a desktop"},
        {"no window made",
         {real.initSubSystem, real.currentVideoDriver, refuseWindow, real.createGLContext},
         "window: stand-in: BadAlloc"},
        {"no OpenGL ES 1 context on that display",
         {real.initSubSystem, real.currentVideoDriver, real.createWindow, refuseContext},
         "no OpenGL ES 1.1 context: stand-in: no EGL config for OpenGL ES 1"},
    };
    test::TempDir folder;
    const DeviceProfile& phone = *DeviceProfile::named("phone");
    const char* displayNamed = std::getenv("DISPLAY");
    const std::string display = displayNamed ? displayNamed : "";
    // Each case in a child of its own, all at once: a start of the game under
    // the sanitizers takes seconds. The test process runs no thread of its
    // own when it forks.
    std::vector<pid_t> children;
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child > 0) {
            children.push_back(child);
            continue;
        }
        const std::string log = folder.file(std::to_string(i) + ".log");
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::setenv("MOSSWICK_HOME", folder.file("home-" + std::to_string(i)).c_str(), 1);
        ::setenv("WAYLAND_DISPLAY", "", 1); // the line names DISPLAY alone
        // No transfer leaves the machine.
        std::vector<std::string> closed;
        for (const std::string& host : {CCPrivateSession::serviceHost(), CCPrivateSession::telemetryHost()})
            for (const char* port : {":443", ":80"}) closed.push_back(host + port + ":127.0.0.1:9");
        HTTPTransport::setConnectTo(closed);
        ::setenv("MOSSWICK_ANALYTICS_HOST", "127.0.0.1:9", 1);
        if (!AppWindow::hasDisplay()) std::_Exit(kNoDisplayHere);
        DeviceProfile::setCurrent(phone);
        setWindowSystemCalls(cases[i].calls);
        // As the program runs it (app/main.cpp), with a short run.
        CDSoundEngine::setMixerSampleRate(44100);
        CDAudioManager::initAsynchronously(kCDModeFxPlusMusicIfNoOtherAudio);
        GameRunOptions options;
        options.frames = 5;
        options.screenshot = folder.file(std::to_string(i) + ".png");
        options.directorType = kCCDirectorTypeDisplayLink;
        const int status = runGame(phone, options);
        CDAudioManager::end();
        std::fflush(nullptr);
        std::exit(status);
    }
    // Every child is reaped before any is judged.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
    std::vector<std::optional<int>> statuses;
    for (pid_t child : children) {
        int status = 0;
        bool ended = false;
        while (!(ended = ::waitpid(child, &status, WNOHANG) == child) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        statuses.push_back(ended ? std::optional<int>(status) : std::nullopt);
    }
    for (size_t i = 0; i < children.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string output = test::TempDir::readText(folder.file(std::to_string(i) + ".log"));
        EXPECT_TRUE(statuses[i]) << "still running\n" << output;
        if (!statuses[i]) continue;
        const int status = *statuses[i];
        if (WIFEXITED(status) && WEXITSTATUS(status) == kNoDisplayHere) GTEST_SKIP() << "no display";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "wait status " << status << "\n" << output;

        const std::vector<std::string> said = linesWith(output, "mosswick: ");
        EXPECT_EQ(said.size(), 1u) << "one line, naming the display and why:\n" << output;
        if (said.size() != 1) continue;
        const std::string start = std::string("mosswick: cannot open a window on DISPLAY=") + display + ": ";
        const std::string end = c.reason + ": running headless";
        EXPECT_TRUE(said[0].starts_with(start)) << said[0];
        EXPECT_TRUE(said[0].ends_with(end)) << said[0];
        for (const char* other : {"AppWindow", "GLContext"})
            EXPECT_TRUE(linesWith(output, other).empty()) << "said twice:\n" << output;
        // Its frames were drawn headless, and the last one written.
        const std::string picture = test::TempDir::readText(folder.file(std::to_string(i) + ".png"));
        EXPECT_EQ(picture.substr(0, 4), "\x89PNG") << output;
    }
}

} // namespace
} // namespace mw
