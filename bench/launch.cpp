// Launch benchmark: from starting the process to its first presented frame,
// against a bare SDL program that opens a window and presents once, for
//  - engine: the SDL backends, the audio device, the engine's test scene;
//  - app: the app itself as its executable starts it (the desktop runner,
//    its flags and backends, the app's launch handler and the splash), when
//    built with the app and given its resource tree.
// Each is started afresh many times, after two starts of each not counted
// (cold caches); the probes take turns in a rotating order, so that a slow
// moment of the machine falls on all of them. Printed as CSV: the medians,
// the interquartile spread over the median, and the ratio of the medians
// with the quartiles of the ratio of each round's start to that round's bare
// start (how far one round may stray from the next). The bare probe runs in
// this program, so it loads every library the engine links; launch_bare,
// beside it, is the same bare program linked with SDL alone, and the last
// two columns compare against it (what those libraries cost a start).
//
//   launch [--runs N] [--resources DIR]   compare
//   launch --probe bare|engine            one start (prints "presented <monotonic ns>")
//   launch --probe app RESOURCES DATA_DIR
#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

#if LM_BENCH_APP
#include "sdl/desktop_runner.h"
#include "shell/DesktopHost.h"
#include "shell/GameApp.h"
#endif

extern char** environ;

namespace {

constexpr int kW = 1280, kH = 768;

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// What comes after the first frame is not timed: the probe ends there.
[[noreturn]] void presented() {
    std::printf("presented %lld\n", monotonicNs());
    std::fflush(stdout);
    _exit(0);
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
}

// Times its own first present: the renderer tells when the frame went out.
class TimedRenderer : public engine::Renderer {
public:
    explicit TimedRenderer(std::unique_ptr<engine::Renderer> inner) : inner_(std::move(inner)) {}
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
        presented();
    }
    bool readPixels(std::vector<uint8_t>& p, int& w, int& h) override { return inner_->readPixels(p, w, h); }
    bool drawsPixels() const override { return true; }

private:
    std::unique_ptr<engine::Renderer> inner_;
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
    return 1;  // no frame presented
}

#if LM_BENCH_APP
// As the app's executable starts it, flags aside; the first frame ends the run.
int probeApp(const std::string& resources, const std::string& dataDir, bool display) {
    engine::setLogWriter(nullptr);
    engine::DesktopOptions o;
    o.appName = GameApp::kWindowName;
    o.width = kW;
    o.height = kH;
    o.resources = resources;
    o.dataDir = dataDir;
#if LM_BENCH_NAMED_BACKENDS
    // The dummy video driver has no accelerated renderer; the bare probe then gets the software one.
    o.renderer = display ? "accelerated" : "software";
#else
    (void)display;  // an engine that picks its renderer itself
#endif
    engine::DesktopHooks hooks;
    hooks.makeApp = [] { return std::make_unique<GameApp>(); };
    hooks.configure = [](engine::EngineConfig& config, const engine::DesktopOptions& opts) {
        config.host = std::make_unique<DesktopHost>(opts.dataDir + "/analytics.log");
        config.renderer = std::make_unique<TimedRenderer>(std::move(config.renderer));
    };
    engine::runDesktop(o, hooks);
    return 1;  // no frame presented
}
#endif

// Starts this program as a probe; milliseconds from the start to its first present.
// `args` empty: `program` is started on its own, without probe flags.
double timeProbe(const std::string& program, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> words = {program};
    if (!args.empty()) words.push_back("--probe");
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const long long start = monotonicNs();
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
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

// The value below which a share q of `v` lies (linear between neighbours).
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const size_t i = static_cast<size_t>(at);
    const double f = at - static_cast<double>(i);
    return i + 1 < v.size() ? v[i] * (1.0 - f) + v[i + 1] * f : v[i];
}

double spreadPct(const std::vector<double>& v) {
    const double m = quantile(v, 0.5);
    return m > 0 ? 100.0 * (quantile(v, 0.75) - quantile(v, 0.25)) / m : 0.0;
}

struct Probe {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    std::vector<double> ms;
};

}  // namespace

int main(int argc, char** argv) {
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    // Without a display: the dummy video driver and no sound device, as in CI.
    if (!display) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--probe") {
        if (args[1] == "engine") return probeEngine();
#if LM_BENCH_APP
        if (args[1] == "app" && args.size() == 4) return probeApp(args[2], args[3], display);
#endif
        return probeBare();
    }
    int runs = 31;
    std::string resources;
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--runs") runs = std::max(1, std::atoi(args[i + 1].c_str()));
        if (args[i] == "--resources") resources = args[i + 1];
    }
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = '\0';

    std::vector<Probe> probes = {{"bare", self, {"bare"}, {}}, {"engine", self, {"engine"}, {}}};
    const std::string alone = std::filesystem::path(self).parent_path() / "launch_bare";
    const bool haveAlone = access(alone.c_str(), X_OK) == 0;
    if (haveAlone) probes.push_back({"sdl_alone", alone, {}, {}});
    std::string dataDir;
#if LM_BENCH_APP
    if (!resources.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "lm-launch.XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "launch: no folder for the app's stored settings\n");
            return 1;
        }
        dataDir = pattern;
        probes.push_back({"app", self, {"app", resources, dataDir}, {}});
    }
#else
    if (!resources.empty()) std::fprintf(stderr, "launch: built without the app; --resources ignored\n");
#endif
    const int warm = 2;
    bool failed = false;
    for (int round = 0; round < warm + runs && !failed; ++round) {
        for (size_t k = 0; k < probes.size(); ++k) {
            Probe& p = probes[(k + static_cast<size_t>(round)) % probes.size()];
            const double ms = timeProbe(p.program, p.args);
            if (ms < 0) {
                std::fprintf(stderr, "launch: the %s probe failed\n", p.name);
                failed = true;
                break;
            }
            if (round >= warm) p.ms.push_back(ms);
        }
    }
    if (!dataDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    if (failed) return 1;

    const std::vector<double>& bare = probes[0].ms;
    const double bareMedian = quantile(bare, 0.5);
    double aloneMedian = 0;
    for (const Probe& p : probes)
        if (std::string(p.name) == "sdl_alone") aloneMedian = quantile(p.ms, 0.5);
    std::printf("launch,video,runs,median_ms,spread_pct,bare_median_ms,bare_spread_pct,ratio,ratio_q1,ratio_q3,"
                "sdl_alone_median_ms,ratio_to_sdl_alone\n");
    for (size_t k = 1; k < probes.size(); ++k) {
        const Probe& p = probes[k];
        if (std::string(p.name) == "sdl_alone") continue;
        std::vector<double> ratios;
        for (size_t i = 0; i < p.ms.size(); ++i) ratios.push_back(bare[i] > 0 ? p.ms[i] / bare[i] : 0.0);
        const double median = quantile(p.ms, 0.5);
        std::printf("%s,%s,%d,%.2f,%.1f,%.2f,%.1f,%.3f,%.3f,%.3f,", p.name, display ? "display" : "dummy", runs, median,
                    spreadPct(p.ms), bareMedian, spreadPct(bare), bareMedian > 0 ? median / bareMedian : 0.0,
                    quantile(ratios, 0.25), quantile(ratios, 0.75));
        if (aloneMedian > 0)
            std::printf("%.2f,%.3f\n", aloneMedian, median / aloneMedian);
        else
            std::printf(",\n");
    }
    return 0;
}
