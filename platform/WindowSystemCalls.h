#pragma once

#include <cstdint>

struct SDL_Window;

namespace mw {

// The calls to SDL through which AppWindow::open makes the program's window,
// each a step that a display which answered AppWindow::hasDisplay can still
// refuse. SDL's own by default; a test stands in for one to make its step
// fail (setting SDL's error as SDL would) and sees how the failure is told.
struct WindowSystemCalls {
    int (*initSubSystem)(uint32_t subsystems);        // SDL_InitSubSystem
    const char* (*currentVideoDriver)();              // SDL_GetCurrentVideoDriver
    SDL_Window* (*createWindow)(const char* title, int x, int y, int width, int height,
                                uint32_t flags);       // SDL_CreateWindow
    void* (*createGLContext)(SDL_Window* window);     // SDL_GL_CreateContext
};

// The calls in force. Main thread only, as the window is.
const WindowSystemCalls& windowSystemCalls();

// Puts `calls` in force; answers the ones they replace, for the test to put
// back.
WindowSystemCalls setWindowSystemCalls(const WindowSystemCalls& calls);

} // namespace mw
