// The browser runner: the page's arguments, the canvas and its backends, the
// frame function the browser calls, and the end of the run told to the page.
// Limitations: the frame is chosen once, landscape, at the page's pixel
// ratio (at most 2, library_lm_web.js); settings reach IndexedDB only after
// the frame that wrote them.
// Dependencies: Emscripten (html5, EM_JS), its SDL2 stack, the SDL and
// headless backends.
#include "web/web_runner.h"

#include <SDL.h>
#include <SDL_image.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/log.h"
#include "engine/scene_dump.h"
#include "engine/script_driver.h"
#include "engine/trace_writer.h"
#include "headless/virtual_audio.h"
#include "headless/virtual_capture.h"
#include "sdl/sdl_audio.h"
#include "sdl/sdl_input.h"
#include "sdl/sdl_renderer.h"
#include "sdl/sdl_text.h"
#include "web/web_capture.h"
#include "web/web_services.h"

// The page's side (index.html): log lines on the console by their weight,
// settings written through to IndexedDB, and the end of the run.
EM_JS(void, lm_console, (int warning, const char* line), {
    var text = UTF8ToString(line);
    if (warning) console.warn(text); else console.log(text);
});
EM_JS(void, lm_sync_data, (), {
    if (Module.lmSyncData) Module.lmSyncData();
});
EM_JS(void, lm_finished, (int status, int exitRequested), {
    if (Module.lmFinished) Module.lmFinished(status, !!exitRequested);
});

namespace engine {

namespace {

// Everything of the run lives here for the life of the page: the browser
// calls the frame function long after runWeb has returned.
struct WebRun {
    WebOptions options;
    std::unique_ptr<Application> app;
    std::unique_ptr<ScriptDriver> driver;
    TraceWriter traceWriter;  // before the engine: it also hears the shut-down
    std::unique_ptr<Engine> engine;
    std::unique_ptr<SdlInput> input;
    SDL_Window* window = nullptr;
    bool scripted = false;
    bool finished = false;
    bool storesPending = false;
    double lastTime = 0;

    void frame();
    void finish(int status);
};

WebRun* g_run = nullptr;

void consoleWriter(const char* line) { lm_console(std::strncmp(line, "warning: ", 9) == 0 ? 1 : 0, line); }

void WebRun::finish(int status) {
    if (finished) return;
    finished = true;
    emscripten_cancel_main_loop();
    const bool exitRequested = engine->exitRequested();
    engine->settings().flush();
    lm_sync_data();
    std::fflush(stdout);
    lm_finished(status, exitRequested ? 1 : 0);
}

void WebRun::frame() {
    if (finished) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) input->handle(e);
    Director& director = engine->director();
    int status = 0;
    bool end = false;
    if (scripted) {
        // As many fixed frames as fit in a share of the animation frame; only
        // the last is drawn (a shot draws its own).
        const double start = emscripten_get_now();
        for (int i = 0; i < 240 && !end; ++i) {
            const auto st = driver->runDue(false);
            if (st == ScriptDriver::Status::Failed) {
                std::fprintf(stderr, "%s\n", driver->error().c_str());
                status = driver->exitCode();
                end = true;
                break;
            }
            if (st == ScriptDriver::Status::Done) {
                end = true;
                break;
            }
            const bool last = emscripten_get_now() - start > 12.0;
            const double step = director.getAnimationInterval();
            director.mainLoop(step, last);
            driver->frameDone(step);
            if (engine->exitRequested() || last) break;
        }
    } else {
        const double now = emscripten_get_now() / 1000.0;
        // A frame held up by the browser (a tab come back) does not leap the game ahead.
        const double dt = lastTime > 0 ? std::min(0.25, now - lastTime) : director.getAnimationInterval();
        lastTime = now;
        director.mainLoop(dt, true);
    }
    if (engine->takeDataWritten() || storesPending) {
        storesPending = false;
        engine->settings().flush();
        lm_sync_data();
    }
    if (end || engine->exitRequested()) finish(status);
}

// One picture decoded ahead, after the frame has gone to the screen.
void decodeAheadCallback(void* arg) {
    auto* run = static_cast<WebRun*>(arg);
    if (!run->finished && run->engine) run->engine->textures().decodeAheadSlice();
}

void frameCallback(void* arg) {
    auto* run = static_cast<WebRun*>(arg);
    run->frame();
    if (!run->finished && run->engine && run->engine->textures().decodeAheadPending())
        emscripten_async_call(&decodeAheadCallback, run, 0);
}

}  // namespace

void reportWebEnd(int status) {
    std::fflush(stdout);
    lm_finished(status, 0);
}

bool isPlainScriptName(const std::string& name) {
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

bool parseWebArgs(const std::vector<std::string>& args, WebOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        const bool hasValue = i + 1 < args.size();
        if (flag == "--trace") {
            o.trace = true;
        } else if (flag == "--script" && hasValue) {
            o.script = args[++i];
            if (!isPlainScriptName(o.script)) {
                error = "--script: '" + o.script + "' is not a plain script name";
                return false;
            }
        } else if (flag == "--seed" && hasValue) {
            const std::string& v = args[++i];
            char* end = nullptr;
            const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || v.size() > 20 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
                end != v.c_str() + v.size()) {
                error = "--seed: '" + v + "' is not a whole number";
                return false;
            }
            o.seed = n;
            o.seedGiven = true;
        } else {
            error = "unknown or incomplete argument " + flag;
            return false;
        }
    }
    return true;
}

int runWeb(const WebOptions& o, const WebHooks& hooks) {
    auto run = std::make_unique<WebRun>();
    run->options = o;
    run->app = hooks.makeApp();
    ScriptDriver::Hooks driverHooks;
    driverHooks.app = run->app.get();
    driverHooks.savePng = &saveOpaquePng;
    run->driver = std::make_unique<ScriptDriver>(driverHooks);
    run->scripted = !o.script.empty();
    if (run->scripted && !run->driver->loadFile(o.resources + "/scripts/" + o.script)) {
        std::fprintf(stderr, "%s\n", run->driver->error().c_str());
        reportWebEnd(run->driver->exitCode());
        return run->driver->exitCode();
    }

    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "%s: SDL does not start: %s\n", o.appName.c_str(), SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);

    const SurfaceAttributes a = run->app->surfaceAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
    // SDL sizes the canvas from its CSS size and the page's pixel ratio (the
    // one rule, library_lm_web.js); the frame is that drawable, the long side
    // across: the page starts a phone only when it is held that way, and any
    // other screen upright shows the landscape frame fitted in.
    run->window = SDL_CreateWindow(o.appName.c_str(), 0, 0, 1280, 768, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!run->window) {
        std::fprintf(stderr, "%s: no canvas: %s\n", o.appName.c_str(), SDL_GetError());
        return 1;
    }
    int drawW = 0, drawH = 0;
    SDL_GL_GetDrawableSize(run->window, &drawW, &drawH);
    const int frameW = std::max({drawW, drawH, 1}), frameH = std::max(1, std::min(drawW, drawH));
    // Scripted runs read pixels back for shots: keep the drawing buffer.
    auto renderer = SdlRenderer::createForWindow(run->window, false, false);
    if (!renderer) {
        SDL_GL_ResetAttributes();
        renderer = SdlRenderer::createForWindow(run->window, false, false);
    }
    if (!renderer) {
        std::fprintf(stderr, "%s: nothing to draw with: %s\n", o.appName.c_str(), SDL_GetError());
        return 1;
    }
    renderer->setLogicalSize(frameW, frameH);

    EngineConfig config;
    config.frameSize = {static_cast<float>(frameW), static_cast<float>(frameH)};
    config.resourcePaths.push_back(o.resources);
    config.settingsFile = o.dataDir + "/settings.plist";
    config.seed = o.seedGiven ? o.seed
                  : run->scripted ? 1
                                  : static_cast<uint64_t>(emscripten_get_now() * 1000.0) ^ 0x9e3779b97f4a7c15ull;
    config.fixedStep = run->scripted;
    if (run->scripted) config.today = kHeadlessDate;
    // No threads here: pictures are decoded ahead one at a time between frames.
    config.decodeAhead = DecodeAhead::Slices;
    config.text = std::make_unique<SdlTextRasterizer>(*renderer);
    config.renderer = std::move(renderer);
    if (run->scripted) {
        config.audio = std::make_unique<VirtualAudioBackend>();
    } else {
        auto audio = std::make_unique<SdlAudioBackend>();
        if (audio->isOpen()) {
            config.audio = std::move(audio);
        } else {
            // A page has no flag to choose by: say so, and keep the game's timing without sound.
            logWarning("audio: the browser gives no sound device (%s); sounds are timed on the virtual clock, unheard",
                       SDL_GetError());
            config.audio = std::make_unique<VirtualAudioBackend>();
        }
    }
    // A script's microphone says files, as a headless desktop run's does.
    if (run->scripted)
        config.capture = std::make_unique<VirtualCaptureBackend>();
    else
        config.capture = std::make_unique<WebCaptureBackend>();
    config.links = std::make_unique<WebLinkOpener>();
    config.exit = std::make_unique<WebAppExit>();
    config.webViews = std::make_unique<IframeWebViewFactory>();
    // A script's page brings every package in before it starts, as on the desktop.
    if (!run->scripted) config.packs = std::make_unique<WebResourcePacks>();
    // The page's file chooser is the user's; a script reads the data folder, as on the desktop.
    if (!run->scripted) config.userFiles = std::make_unique<WebUserFiles>();
    if (hooks.configure) hooks.configure(config);

    setLogWriter(&consoleWriter);
    run->engine = std::make_unique<Engine>(std::move(config));
    std::string traceError;
    if ((o.trace || run->scripted) && !run->traceWriter.open(run->engine->trace(), "-", traceError))
        std::fprintf(stderr, "%s: trace: %s\n", o.appName.c_str(), traceError.c_str());
    run->engine->reportBackends();
    // Each stored write goes on to IndexedDB after the frame that made it.
    WebRun* raw = run.get();
    run->engine->trace().addListener([raw](const TraceEvent& ev) {
        if (ev.ev == "store") raw->storesPending = true;
    });

    Application* app = run->app.get();
    run->input = std::make_unique<SdlInput>(SdlInput::Handlers{[app] { app->applicationDidEnterBackground(); },
                                                               [app] { app->applicationWillEnterForeground(); },
                                                               {}, {}});
    // The canvas's own coming into view is not a return from the background.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
    if (!run->app->applicationDidFinishLaunching()) {
        std::fprintf(stderr, "%s: the application did not launch\n", o.appName.c_str());
        return 1;
    }
    g_run = run.release();
    emscripten_set_main_loop_arg(&frameCallback, g_run, 0, false);
    return 0;
}

}  // namespace engine

// The page tells the app when it is hidden and shown again, at once: the
// browser stops animation frames for hidden pages, so SDL's own window
// events would only arrive on the way back.
extern "C" EMSCRIPTEN_KEEPALIVE void lm_web_visibility(int hidden) {
    using engine::g_run;
    if (!g_run || g_run->finished) return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = hidden ? SDL_WINDOWEVENT_HIDDEN : SDL_WINDOWEVENT_SHOWN;
    g_run->input->handle(e);
    if (!hidden) g_run->lastTime = 0;
}

// The browser's back (the page's one history entry): the device back key.
extern "C" EMSCRIPTEN_KEEPALIVE void lm_web_back() {
    using engine::g_run;
    if (!g_run || g_run->finished) return;
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_AC_BACK;
        SDL_PushEvent(&e);
    }
}

// The running scene's node tree, as the script's "dump" writes it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lm_web_dump() {
    static std::string json;
    json = engine::g_run ? engine::dumpRunningScene() : "null";
    return json.c_str();
}
