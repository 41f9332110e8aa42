// Per-scene benchmark: plays a tour script headless, as the runner does, and
// for each scene of it reports the frame's logic (the script's input with
// the handlers it runs, audio, scheduler, actions, the scene's own updates
// and call-backs; no drawing) in microseconds and as a share of a 60 Hz
// frame, and the software renderer's time to draw a frame of it. Every scene
// change is timed whole, however it was started (a tap's handler building
// the next scene, a timer, the end of a game): the change frame's input,
// logic and drawing, charged to the scene it brings in, beside the scene's
// heaviest frame and a last row over every change. Under callgrind (bench/run
// --callgrind) only the logic is counted and each scene's count is dumped
// under its name, for instructions a frame.
//
//   scenes --resources DIR [--seed N] [--draw-every K] [--let-go-mib M] [--changes FILE] SCRIPT...
// Several scripts are played one after the other; their "shot" and "quit"
// lines are left out. CSV on standard output. --let-go-mib sets how many MiB
// of pictures a left scene alone showed the texture cache keeps (where it
// keeps any), to see what they spare the scenes visited again. --changes
// writes every change frame to FILE (from, to, input, logic and drawing);
// under callgrind it also counts only the change frames, whole, each dumped
// as "change-N-Scene", the worker's decoding done between frames.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif

#include "engine/engine.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/scene_dump.h"
#include "engine/script_driver.h"
#include "engine/texture_cache.h"
#include "engine/transition.h"
#include "engine_compat.h"
#include "sdl/sdl_renderer.h"
#include "sdl/sdl_text.h"
#include "shell/GameApp.h"

namespace {

double nowUs() {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct SceneFigures {
    int frames = 0;
    double logicUs = 0;
    double worstLogicUs = 0;
    std::vector<double> samples;
    int drawn = 0;
    double drawUs = 0;
    size_t textures = 0;  // most pictures held at once while it was shown
    double heaviestUs = 0;  // logic, and drawing where drawn, of its frames but the change into it
    std::vector<double> changes;  // the whole frame of each change into it
};

struct Change {
    std::string from, to;
    double inputUs = 0, logicUs = 0, drawUs = 0;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

// The scripts without their shots and quits, one after the other.
std::string tourText(const std::vector<std::string>& scripts) {
    std::string out;
    for (const auto& path : scripts) {
        std::ifstream in(path);
        if (!in) {
            std::fprintf(stderr, "scenes: cannot read %s\n", path.c_str());
            std::exit(2);
        }
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string verb;
            words >> verb;
            if (verb == "shot" || verb == "quit") continue;
            out += line + "\n";
        }
    }
    return out;
}

// Builds of the engine whose texture cache keeps no let-go pictures have nothing to set.
template <class Cache>
void setLetGoBudget(Cache& cache, size_t bytes) {
    if constexpr (requires { cache.setLetGoBudget(bytes); }) {
        cache.setLetGoBudget(bytes);
    } else {
        std::fprintf(stderr, "scenes: this engine keeps no pictures once let go; --let-go-mib ignored\n");
    }
}

// The app decodes the next scenes' pictures ahead on a worker, in the idle
// rest of each 60 Hz frame; the tour runs frames back to back, so each frame
// leaves the worker that rest before the next begins (not timed). Builds
// of the engine without decoding ahead have nothing to wait for.
template <class C, class Arg>
Arg argumentOf(void (C::*)(Arg));

template <class Cache>
void decodeAheadOn(Cache& cache) {
    if constexpr (requires { &Cache::setDecodeAhead; }) {
        using Mode = decltype(argumentOf(&Cache::setDecodeAhead));
        cache.setDecodeAhead(Mode::Thread);
    }
}

template <class Cache>
void idleRestOfFrame(Cache& cache, double frameStartUs) {
    if constexpr (requires { cache.decodeAheadPending(); }) {
        while (cache.decodeAheadPending() > 0 && nowUs() - frameStartUs < 1e6 / 60.0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Under callgrind nothing keeps time: the worker is given all it needs.
template <class Cache>
void finishDecodingAhead(Cache& cache) {
    if constexpr (requires { cache.decodeAheadPending(); }) {
        while (cache.decodeAheadPending() > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            cache.frameStep();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string resources;
    uint64_t seed = 7;
    int drawEvery = 6;
    long letGoMib = -1;
    std::string changesFile;
    std::vector<std::string> scripts;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--resources" && i + 1 < argc) {
            resources = argv[++i];
        } else if (a == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--let-go-mib" && i + 1 < argc) {
            letGoMib = std::max(0L, std::strtol(argv[++i], nullptr, 10));
        } else if (a == "--changes" && i + 1 < argc) {
            changesFile = argv[++i];
        } else if (a == "--draw-every" && i + 1 < argc) {
            drawEvery = std::max(1, std::atoi(argv[++i]));
        } else {
            scripts.push_back(a);
        }
    }
    if (resources.empty() || scripts.empty()) {
        std::fprintf(stderr, "usage: scenes --resources DIR [--seed N] [--draw-every K] [--let-go-mib M] [--changes FILE] SCRIPT...\n");
        return 2;
    }
    const bool underCallgrind = RUNNING_ON_VALGRIND != 0;
    // Under callgrind with --changes: the change frames only, one dump each.
    const bool profileChanges = underCallgrind && !changesFile.empty();

    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "scenes: SDL does not start: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    engine::setLogWriter(nullptr);

    std::error_code ec;
    const auto data = std::filesystem::temp_directory_path(ec) / ("lm-bench-scenes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data, ec);

    GameApp app;
    engine::ScriptDriver::Hooks hooks;
    hooks.app = &app;
    engine::ScriptDriver driver(hooks);
    if (!driver.loadText("tour", tourText(scripts))) {
        std::fprintf(stderr, "scenes: %s\n", driver.error().c_str());
        return 2;
    }

    auto renderer = engine::SdlRenderer::createOffscreen(1280, 768);
    engine::EngineConfig config;
    config.frameSize = {1280.f, 768.f};
    config.resourcePaths.push_back(resources);
    config.settingsFile = (data / "settings.plist").string();
    config.seed = seed;
    config.fixedStep = true;
    config.text = std::make_unique<engine::SdlTextRasterizer>(*renderer);
    config.renderer = std::move(renderer);
    engine::fillHeadless(config);  // virtual audio, no services: the frames are what is timed

    std::map<std::string, SceneFigures> figures;
    std::vector<std::string> order;
    std::vector<Change> changeList;
    int status = 0;
    {
        engine::Engine eng(std::move(config));
        engine::Director& director = eng.director();
        if (letGoMib >= 0) setLetGoBudget(eng.textures(), static_cast<size_t>(letGoMib) << 20);
        decodeAheadOn(eng.textures());
        if (!app.applicationDidFinishLaunching()) {
            std::fprintf(stderr, "scenes: the application did not launch\n");
            return 1;
        }
        std::string current;
        long frame = 0;
        int drawAfterChange = 0;
        auto figuresOf = [&](const std::string& scene) -> SceneFigures& {
            if (!figures.count(scene)) order.push_back(scene);
            return figures[scene];
        };
        for (;;) {
            engine::Scene* shown = director.getActiveScene();
            const std::string name = shown ? engine::sceneClassName(*shown) : std::string("(none)");
            if (name != current) {
                if (underCallgrind && !profileChanges && !current.empty()) CALLGRIND_DUMP_STATS_AT(current.c_str());
                current = name;
            }
            if (profileChanges) CALLGRIND_ZERO_STATS;
            engine::Scene* runningBefore = director.getRunningScene();
            // The scene a running transition brings in, taken now: its end lets go of it.
            auto* leavingTransition = dynamic_cast<engine::TransitionScene*>(runningBefore);
            const engine::Scene* comingIn = leavingTransition ? leavingTransition->inScene().get() : nullptr;
            // A tap's handler may build the next scene here, before the frame's own logic.
            CALLGRIND_TOGGLE_COLLECT;
            const double t0 = nowUs();
            const auto st = driver.runDue(true);
            const double tInput = nowUs();
            CALLGRIND_TOGGLE_COLLECT;
            if (st == engine::ScriptDriver::Status::Failed) {
                std::fprintf(stderr, "scenes: %s\n", driver.error().c_str());
                status = 3;
                break;
            }
            if (st != engine::ScriptDriver::Status::Running || eng.exitRequested()) break;
            SceneFigures& f = figuresOf(name);
            const double step = director.getAnimationInterval();
            CALLGRIND_TOGGLE_COLLECT;
            const double t1 = nowUs();
            director.mainLoop(step, false);
            const double t2 = nowUs();
            CALLGRIND_TOGGLE_COLLECT;
            const double logic = (tInput - t0) + (t2 - t1);
            ++f.frames;
            f.logicUs += logic;
            f.worstLogicUs = std::max(f.worstLogicUs, logic);
            f.samples.push_back(logic);
            f.textures = std::max(f.textures, eng.textures().count());
            // A change: another running scene that is not the end of a transition.
            engine::Scene* runningAfter = director.getRunningScene();
            const bool changed = runningAfter != runningBefore &&
                                 !(comingIn && comingIn == runningAfter);
            if (changed) drawAfterChange = 3;  // the new scene's first frames are drawn too
            double drawn = 0;
            const bool draw = underCallgrind ? profileChanges && changed
                                             : drawAfterChange > 0 || frame % drawEvery == 0;
            if (draw) {
                if (profileChanges) CALLGRIND_TOGGLE_COLLECT;
                const double d0 = nowUs();
                director.drawScene();
                drawn = nowUs() - d0;
                if (profileChanges) CALLGRIND_TOGGLE_COLLECT;
                SceneFigures& d = changed ? figuresOf(engine::sceneClassName(*director.getActiveScene())) : f;
                d.drawUs += drawn;
                ++d.drawn;
            }
            if (drawAfterChange > 0) --drawAfterChange;
            if (changed && director.getActiveScene()) {
                const std::string to = engine::sceneClassName(*director.getActiveScene());
                figuresOf(to).changes.push_back(logic + drawn);
                changeList.push_back({name, to, tInput - t0, t2 - t1, drawn});
                if (profileChanges) {
                    const std::string dump = "change-" + std::to_string(changeList.size()) + "-" + to;
                    CALLGRIND_DUMP_STATS_AT(dump.c_str());
                }
            } else {
                f.heaviestUs = std::max(f.heaviestUs, logic + drawn);
            }
            driver.frameDone(step);
            ++frame;
            if (profileChanges) {
                finishDecodingAhead(eng.textures());
            } else if (!underCallgrind) {
                idleRestOfFrame(eng.textures(), t0);
            }
        }
        if (underCallgrind && !profileChanges && !current.empty()) CALLGRIND_DUMP_STATS_AT(current.c_str());
    }
    std::filesystem::remove_all(data, ec);
    if (!changesFile.empty()) {
        if (std::FILE* out = std::fopen(changesFile.c_str(), "w")) {
            std::fprintf(out, "change,from,to,input_ms,logic_ms,draw_ms,whole_ms\n");
            for (size_t i = 0; i < changeList.size(); ++i) {
                const Change& c = changeList[i];
                std::fprintf(out, "%zu,%s,%s,%.2f,%.2f,%.2f,%.2f\n", i + 1, c.from.c_str(), c.to.c_str(),
                             c.inputUs / 1000.0, c.logicUs / 1000.0, c.drawUs / 1000.0,
                             (c.inputUs + c.logicUs + c.drawUs) / 1000.0);
            }
            std::fclose(out);
        } else {
            std::fprintf(stderr, "scenes: cannot write %s\n", changesFile.c_str());
        }
    }

    const double frameUs = 1e6 / 60.0;
    // The median is the scene running; the mean and the worst frame carry the
    // building of the scenes it opens, unless a tap built them; the change
    // columns are the frames that brought the scene in, whole.
    std::printf("scene,frames,logic_median_us,logic_median_pct_of_60hz,logic_mean_us,logic_worst_us,"
                "draw_ms_software,pictures_held,changes,change_median_ms,change_p99_ms,change_worst_ms,"
                "changes_over_60hz,heaviest_frame_ms\n");
    std::vector<double> every;
    double heaviest = 0;
    long frames = 0;
    for (const auto& name : order) {
        SceneFigures& f = figures[name];
        if (f.frames == 0 && f.changes.empty()) continue;
        every.insert(every.end(), f.changes.begin(), f.changes.end());
        heaviest = std::max(heaviest, f.heaviestUs);
        frames += f.frames;
        std::sort(f.samples.begin(), f.samples.end());
        const double median = f.samples.empty() ? 0 : f.samples[f.samples.size() / 2];
        const long over = std::count_if(f.changes.begin(), f.changes.end(), [&](double c) { return c > frameUs; });
        std::printf("%s,%d,%.1f,%.3f,%.1f,%.0f,%.2f,%zu,%zu,%.2f,%.2f,%.2f,%ld,%.2f\n", name.c_str(), f.frames,
                    median, 100.0 * median / frameUs, f.frames ? f.logicUs / f.frames : 0.0, f.worstLogicUs,
                    f.drawn ? f.drawUs / f.drawn / 1000.0 : 0.0, f.textures, f.changes.size(),
                    percentile(f.changes, 0.5) / 1000.0, percentile(f.changes, 0.99) / 1000.0,
                    percentile(f.changes, 1.0) / 1000.0, over, f.heaviestUs / 1000.0);
    }
    const long over = std::count_if(every.begin(), every.end(), [&](double c) { return c > frameUs; });
    std::printf("(every change),%ld,,,,,,,%zu,%.2f,%.2f,%.2f,%ld,%.2f\n", frames, every.size(),
                percentile(every, 0.5) / 1000.0, percentile(every, 0.99) / 1000.0, percentile(every, 1.0) / 1000.0,
                over, heaviest / 1000.0);
    IMG_Quit();
    SDL_Quit();
    return status;
}
