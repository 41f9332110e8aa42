// Reads the X11 window id of an SDL window through SDL's window-manager info.
// Limitations: only where SDL was built with its X11 driver; 0 elsewhere.
// Dependencies: SDL2 (SDL_syswm.h).
#include "sdl/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace engine {

unsigned long x11WindowOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (window && SDL_GetWindowWMInfo(window, &wm) && wm.subsystem == SDL_SYSWM_X11)
        return static_cast<unsigned long>(wm.info.x11.window);
#else
    (void)window;
#endif
    return 0;
}

}  // namespace engine
