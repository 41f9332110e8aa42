/*
 * Opens a window with a software renderer, turns the text into one texture, then redraws it until
 * an event or the deadline ends the loop, blocking the caller meanwhile. A missing window or
 * renderer gives false; a failure on the way to the text only leaves the texture null, and the
 * plain ground is still shown.
 */
#include "sdl/notice_window.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>

#include "engine/file_utils.h"

namespace engine {

bool showNoticeWindow(const NoticeWindow& n) {
    SDL_Window* window = SDL_CreateWindow(n.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          n.width, n.height, 0);
    if (!window) return false;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        SDL_DestroyWindow(window);
        return false;
    }
    SDL_Texture* text = nullptr;
    int tw = 0, th = 0;
    const bool ttf = TTF_WasInit() || TTF_Init() == 0;
    std::FILE* f = ttf && !n.fontPath.empty() ? FileUtils::openRegularStream(n.fontPath) : nullptr;
    // SDL_TRUE hands the stream to the RWops, which then closes it; if none is made, the stream is
    // still ours to close.
    SDL_RWops* rw = f ? SDL_RWFromFP(f, SDL_TRUE) : nullptr;
    if (f && !rw) std::fclose(f);
    // The 1 gives the RWops to SDL_ttf, which closes it even when the font fails to open.
    if (TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, 28) : nullptr) {
        TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
        // With the default width, lines wrap at 860 - 60 = 800 pixels, leaving 30 on each side.
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, n.text.c_str(), SDL_Color{60, 40, 90, 255},
                                                        static_cast<Uint32>(n.width - 60));
        if (s) {
            text = SDL_CreateTextureFromSurface(renderer, s);
            tw = s->w;
            th = s->h;
            SDL_FreeSurface(s);
        }
        TTF_CloseFont(font);
    }
    // In milliseconds: 8.0 seconds add 8000; with 0 the loop never runs.
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(n.seconds * 1000.0);
    bool done = false;
    while (!done && SDL_GetTicks64() < end) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT || e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN ||
                (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
                done = true;
        }
        SDL_SetRenderDrawColor(renderer, 255, 244, 214, 255);
        SDL_RenderClear(renderer);
        if (text) {
            const SDL_Rect at{(n.width - tw) / 2, (n.height - th) / 2, tw, th};
            SDL_RenderCopy(renderer, text, nullptr, &at);
        }
        SDL_RenderPresent(renderer);
        SDL_Delay(30);
    }
    if (text) SDL_DestroyTexture(text);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return true;
}

}  // namespace engine
