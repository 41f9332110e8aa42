// Launch benchmark: from starting the process to its first presented frame,
// for the engine (SDL backends, audio device, the engine's test scene, one
// frame) against a bare SDL program that opens a window and presents once.
// Each is started afresh several times; medians and their ratio, as CSV.
//
//   launch [--runs N]          compare both
//   launch --probe bare|engine  one start (prints "presented <monotonic ns>")
#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine_compat.h"
#include "headless/virtual_audio.h"
#include "sdl/sdl_audio.h"
#include "sdl/sdl_renderer.h"
#include "sdl/sdl_text.h"
#include "sdl/test_scene.h"

extern char** environ;

namespace {

constexpr int kW = 1280, kH = 768;

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void presented() {
    std::printf("presented %lld\n", monotonicNs());
    std::fflush(stdout);
}

int probeBare() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kW, kH, 0);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, 0) : nullptr;
    if (!r) return 1;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    presented();
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

// Times its own first present: the renderer tells when the frame went out.
class TimedRenderer : public engine::Renderer {
public:
    explicit TimedRenderer(std::unique_ptr<engine::SdlRenderer> inner) : inner_(std::move(inner)) {}
#if LM_BENCH_NAMED_BACKENDS
    const char* name() const override { return inner_->name(); }
#endif
    engine::TexturePtr loadTexture(const std::string& p) override { return inner_->loadTexture(p); }
    engine::TexturePtr createRenderTarget(int w, int h) override { return inner_->createRenderTarget(w, h); }
    engine::Size frameSize() const override { return inner_->frameSize(); }
    void beginFrame(engine::Color4B c) override { inner_->beginFrame(c); }
    void setRenderTarget(const engine::TexturePtr& t) override { inner_->setRenderTarget(t); }
    void drawTexture(const engine::Texture& t, const engine::Rect& s, engine::Size l, const engine::AffineTransform& m,
                     engine::Color4B c, engine::BlendMode b) override {
        inner_->drawTexture(t, s, l, m, c, b);
    }
    void fillRect(const engine::Rect& r, const engine::AffineTransform& m, engine::Color4B c) override {
        inner_->fillRect(r, m, c);
    }
    void endFrame() override {
        inner_->endFrame();
        if (!done_) presented();
        done_ = true;
    }
    bool readPixels(std::vector<uint8_t>& p, int& w, int& h) override { return inner_->readPixels(p, w, h); }
    bool drawsPixels() const override { return true; }
    engine::SdlRenderer& inner() { return *inner_; }

private:
    std::unique_ptr<engine::SdlRenderer> inner_;
    bool done_ = false;
};

int probeEngine() {
    engine::setLogWriter(nullptr);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("engine", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kW, kH, 0);
    // The bare probe takes whatever renderer SDL offers first; so does this one,
    // accelerated where there is one, else the software one.
    auto sdl = w ? engine::SdlRenderer::createForWindow(w, false, false) : nullptr;
    if (!sdl && w) sdl = engine::SdlRenderer::createForWindow(w, true, false);
    if (!sdl) return 1;
    {
        engine::EngineConfig config;
        config.frameSize = {static_cast<float>(kW), static_cast<float>(kH)};
        config.resourcePaths = {engine::engineTestSceneResources()};
        config.text = std::make_unique<engine::SdlTextRasterizer>(*sdl);
        config.renderer = std::make_unique<TimedRenderer>(std::move(sdl));
        // The launch is timed with a device where there is one, else on the virtual clock.
        auto audio = std::make_unique<engine::SdlAudioBackend>();
        if (audio->isOpen()) {
            config.audio = std::move(audio);
        } else {
            config.audio = std::make_unique<engine::VirtualAudioBackend>();
        }
        engine::fillHeadless(config);  // no links, host or pages in a launch
        engine::Engine eng(std::move(config));
        engine::EngineTestApp app;
        if (!app.applicationDidFinishLaunching()) return 1;
        eng.director().mainLoop(0.0, true);
    }
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

// Starts this program as a probe; milliseconds from the start to its first present.
double timeProbe(const char* self, const char* kind) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string a0 = self, a1 = "--probe", a2 = kind;
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    pid_t pid = 0;
    const long long start = monotonicNs();
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    std::string out;
    char buf[256];
    ssize_t got;
    while ((got = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long at = 0;
    if (std::sscanf(out.c_str(), "presented %lld", &at) != 1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(at - start) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    // Without a display: the dummy video driver and no sound device, as in CI.
    if (!display) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    if (argc == 3 && std::string(argv[1]) == "--probe") {
        return std::string(argv[2]) == "engine" ? probeEngine() : probeBare();
    }
    int runs = 15;
    if (argc == 3 && std::string(argv[1]) == "--runs") runs = std::max(1, std::atoi(argv[2]));
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = '\0';
    std::vector<double> engineMs, bareMs;
    for (int i = 0; i < runs; ++i) {
        const double b = timeProbe(self, "bare");
        const double e = timeProbe(self, "engine");
        if (b < 0 || e < 0) {
            std::fprintf(stderr, "launch: a probe failed\n");
            return 1;
        }
        bareMs.push_back(b);
        engineMs.push_back(e);
    }
    const double e = median(engineMs), b = median(bareMs);
    std::printf("video,runs,engine_ms,bare_ms,ratio\n%s,%d,%.2f,%.2f,%.3f\n", display ? "display" : "dummy", runs, e,
                b, b > 0 ? e / b : 0.0);
    return 0;
}
