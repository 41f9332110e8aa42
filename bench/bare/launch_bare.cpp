// The launch benchmark's baseline as its own program: SDL alone, linked with
// nothing else, opens a window and presents once ("presented <monotonic ns>").
// Beside the bare probe inside the benchmark (which loads every library the
// engine links), it shows what loading those libraries costs a start. With
// --software it asks for SDL's software renderer (the memory benchmark's
// bare window beside the app's software-drawn one).
#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool software = argc > 1 && std::strcmp(argv[1], "--software") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 768, 0);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, software ? SDL_RENDERER_SOFTWARE : 0) : nullptr;
    if (!r) return 1;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::printf("presented %lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
    std::fflush(stdout);
    _exit(0);
}
