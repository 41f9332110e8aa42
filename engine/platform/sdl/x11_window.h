// The X11 window id behind an SDL window, kept apart because SDL's window
// manager header brings in Xlib and its macros.
// Limitations: 0 on any other video driver (Wayland, dummy, the browser).
// Dependencies: SDL2 (SDL_syswm.h).
#pragma once

struct SDL_Window;

namespace engine {

// 0 when the window is not an X11 one.
unsigned long x11WindowOf(SDL_Window* window);

}  // namespace engine
