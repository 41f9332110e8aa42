// The desktop runner's flags, its choice of backends by name, the start of
// SDL and the engine, and the windowed and headless frame loops.
// Limitations: a windowed frame is at most 0.25 s, so a stalled window does
// not leap the game ahead; headless runs end with their script (or after one
// frame without one).
// Dependencies: SDL2, SDL2_image, the SDL, desktop and headless backends.
#include "sdl/desktop_runner.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "desktop/data_folder_lock.h"
#include "desktop/helper_web_view.h"
#include "desktop/xdg_link_opener.h"
#include "engine/log.h"
#include "engine/script_driver.h"
#include "engine/trace_writer.h"
#include "headless/null_backends.h"
#include "headless/virtual_audio.h"
#include "sdl/notice_window.h"
#include "sdl/sdl_audio.h"
#include "sdl/sdl_input.h"
#include "sdl/sdl_renderer.h"
#include "sdl/sdl_text.h"
#include "sdl/test_scene.h"
#include "sdl/x11_window.h"

namespace engine {

namespace {

// An empty string gives false, so callers need no empty check of their own. Comparing with '0' and
// '9' rules out signs, spaces and a decimal point, which atoi and strtoull would partly let
// through.
bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "1280x768" splits at the first x into 1280 and 768; "640x480x2" leaves "480x2" as the second
// part and is refused. w and h are written before the range check, so after "0x600" they hold 0
// and 600 although the result is false: use them only when it returns true.
bool parseSize(const std::string& s, int& w, int& h) {
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    const std::string a = s.substr(0, x), b = s.substr(x + 1);
    // At most five digits each keeps atoi within int: the largest value it can meet is 99999,
    // which the range check then refuses.
    if (!allDigits(a) || !allDigits(b) || a.size() > 5 || b.size() > 5) return false;
    w = std::atoi(a.c_str());
    h = std::atoi(b.c_str());
    return w >= 1 && h >= 1 && w <= 16384 && h <= 16384;
}

// Ends the run from inside the app (the exit box): the loop sees it next frame.
class SdlAppExit : public AppExit {
public:
    // SDL copies the event into its queue, so the local one may go out of scope. The windowed loop
    // picks it up when it next polls; the headless loop polls no events and ends on the engine's
    // exitRequested() instead.
    void requestExit() override {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }
};

}  // namespace

// A name given by flag wins and an empty field means the default for the mode. Use this and
// audioName rather than the raw fields, which stay empty when no flag was given.
std::string rendererName(const DesktopOptions& o) {
    if (!o.renderer.empty()) return o.renderer;
    return o.headless ? "software" : "accelerated";
}

std::string audioName(const DesktopOptions& o) {
    if (!o.audio.empty()) return o.audio;
    return o.headless ? "virtual" : "sdl";
}

std::string defaultDataDir(const std::string& appName) {
    const char* home = std::getenv("HOME");
    return dataFolderFrom(std::getenv("XDG_DATA_HOME"), home,
                          home && home[0] == '/' ? std::string() : passwordDatabaseHome(), appName);
}

std::string desktopUsage(const std::string& program) {
    return "Usage: " + program +
           " [flags]\n"
           "  --help                 this text\n"
           "  --version              the version\n"
           "  --window-size WxH      device frame in pixels (default 1280x768)\n"
           "  --fullscreen           fill the screen (F11 toggles)\n"
           "  --seed N               seed of the random generator (default: 1 headless, else the clock)\n"
           "  --data-dir DIR         stored settings (default $XDG_DATA_HOME or ~/.local/share, under " +
           program +
           ")\n"
           "  --resources DIR        resource tree (default: share/" + program +
           " beside the executable's bin folder)\n"
           "  --headless             no window, no sound device; frames of exactly 1/60 s\n"
           "  --renderer NAME        software or accelerated (default: accelerated; headless: software only)\n"
           "  --audio NAME           sdl (the sound device) or virtual (timed, silent); default: sdl, or virtual\n"
           "                         when there is no sound device; headless: virtual only\n"
           "  --script FILE|-        commands to play (- = standard input, as lines arrive)\n"
           "  --trace FILE|-         engine events as JSON lines\n"
           "  --engine-test-scene    the engine's own test scene instead of the app\n";
}

// Reads the arguments from left to right and stops at the first error, --help or --version, so
// what follows those is not looked at. A flag given twice keeps its last value. On Error, `o` may
// already hold the values of earlier flags.
ParseOutcome parseDesktopArgs(const std::vector<std::string>& args, DesktopOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool inlineValue = false;
        // Splits "--seed=7" into flag "--seed" and value "7". Only the first '=' counts, so
        // "--data-dir=/a=b" gives "/a=b". Single-dash arguments are not split.
        if (flag.rfind("--", 0) == 0) {
            const size_t eq = flag.find('=');
            if (eq != std::string::npos) {
                value = flag.substr(eq + 1);
                flag.resize(eq);
                inlineValue = true;
            }
        }
        // Takes the inline value, or else the next argument, moving the loop's own index so that
        // it is not read again as a flag. A next argument starting with "--" counts as a missing
        // value, while a lone "-" passes, as --script and --trace need. A value that starts with
        // "--" must use the "=" form.
        auto takeValue = [&]() {
            if (inlineValue) return true;
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = flag + ": needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        // Refuses "--headless=0" outright; dropping the value would switch on what the user meant
        // to switch off.
        auto noValue = [&]() {
            if (inlineValue) error = flag + ": takes no value";
            return !inlineValue;
        };
        // The field is written only once the value is known to be non-empty. An empty path stands
        // for "not given" in the options, so "--script=" must be an error, not a run without a
        // script.
        auto nonEmpty = [&](std::string& field) {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = flag + ": needs a value";
                return false;
            }
            field = value;
            return true;
        };
        // A backend is named, one of two; anything else is refused, never guessed.
        auto takeChoice = [&](const char* what, const char* a, const char* b, std::string& field) {
            if (!takeValue()) return false;
            if (value != a && value != b) {
                error = flag + ": unknown " + what + " '" + value + "' (" + a + " or " + b + ")";
                return false;
            }
            field = value;
            return true;
        };
        if (flag == "--help" || flag == "-h") {
            if (!noValue()) return ParseOutcome::Error;
            return ParseOutcome::Help;
        } else if (flag == "--version") {
            if (!noValue()) return ParseOutcome::Error;
            return ParseOutcome::Version;
        } else if (flag == "--window-size") {
            if (!takeValue()) return ParseOutcome::Error;
            if (!parseSize(value, o.width, o.height)) {
                error = flag + ": '" + value + "' is not WxH with sizes from 1 to 16384";
                return ParseOutcome::Error;
            }
        } else if (flag == "--fullscreen") {
            if (!noValue()) return ParseOutcome::Error;
            o.fullscreen = true;
        } else if (flag == "--headless") {
            if (!noValue()) return ParseOutcome::Error;
            o.headless = true;
        } else if (flag == "--engine-test-scene") {
            if (!noValue()) return ParseOutcome::Error;
            o.engineTestScene = true;
        } else if (flag == "--seed") {
            if (!takeValue()) return ParseOutcome::Error;
            // strtoull sets errno on overflow but does not clear it on success, so a stale ERANGE
            // would refuse a good seed.
            errno = 0;
            char* end = nullptr;
            const unsigned long long v = std::strtoull(value.c_str(), &end, 10);
            // strtoull alone would take "-1" and wrap it to 2^64-1, or skip leading blanks;
            // allDigits refuses both. 18446744073709551616, one past the largest seed, is all
            // digits and is caught by ERANGE.
            if (!allDigits(value) || errno == ERANGE || end != value.c_str() + value.size()) {
                error = flag + ": '" + value + "' is not a whole number from 0 to 2^64-1";
                return ParseOutcome::Error;
            }
            o.seed = v;
            // Kept apart from the value, so that --seed 0 is a real seed and not taken for "none
            // given".
            o.seedGiven = true;
        } else if (flag == "--data-dir") {
            if (!nonEmpty(o.dataDir)) return ParseOutcome::Error;
        } else if (flag == "--resources") {
            if (!nonEmpty(o.resources)) return ParseOutcome::Error;
        } else if (flag == "--script") {
            if (!nonEmpty(o.script)) return ParseOutcome::Error;
        } else if (flag == "--trace") {
            if (!nonEmpty(o.trace)) return ParseOutcome::Error;
        } else if (flag == "--renderer") {
            if (!takeChoice("renderer", "software", "accelerated", o.renderer)) return ParseOutcome::Error;
        } else if (flag == "--audio") {
            if (!takeChoice("audio backend", "sdl", "virtual", o.audio)) return ParseOutcome::Error;
        } else if (flag.rfind("-", 0) == 0) {
            error = "unknown flag " + flag;
            return ParseOutcome::Error;
        } else {
            error = "unexpected argument '" + flag + "'";
            return ParseOutcome::Error;
        }
    }
    // A headless run has no window to accelerate and no sound device.
    if (o.headless && rendererName(o) != "software") {
        // Checked after the loop, so the order of --headless and --renderer does not matter. An
        // unnamed renderer resolves to "software" here, so this is reached only with a name in
        // o.renderer to show.
        error = "--renderer " + o.renderer + ": a headless run draws with the software renderer only";
        return ParseOutcome::Error;
    }
    if (o.headless && audioName(o) != "virtual") {
        error = "--audio " + o.audio + ": a headless run plays on the virtual clock only";
        return ParseOutcome::Error;
    }
    return ParseOutcome::Run;
}

namespace {

// SDL and SDL_image, started with the mode's hints; stopped when it goes.
class SdlSession {
public:
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    ~SdlSession() {
        if (!started_) return;
        IMG_Quit();
        SDL_Quit();
    }
    static std::unique_ptr<SdlSession> start(const DesktopOptions& o) {
        if (o.headless) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
            SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
            // Nothing polls SDL's events here: let Ctrl+C end the run as usual.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        } else {
            // The class docks match with the desktop entry's StartupWMClass,
            // whatever the executable's file is called; the user's own wins.
            setenv("SDL_VIDEO_X11_WMCLASS", o.appName.c_str(), 0);
            setenv("SDL_VIDEO_WAYLAND_WMCLASS", o.appName.c_str(), 0);
            SDL_SetHint(SDL_HINT_APP_NAME, (o.title.empty() ? o.appName : o.title).c_str());
        }
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        std::unique_ptr<SdlSession> s(new SdlSession);
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            std::fprintf(stderr, "%s: SDL does not start: %s\n", o.appName.c_str(), SDL_GetError());
            return nullptr;
        }
        s->started_ = true;
        IMG_Init(IMG_INIT_PNG);
        return s;
    }

private:
    SdlSession() = default;
    bool started_ = false;
};

struct WindowCloser {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowCloser>;

// Fails before anything starts when the trace cannot be written.
bool traceWritable(const DesktopOptions& o) {
    if (o.trace.empty() || o.trace == "-") return true;
    std::FILE* probe = std::fopen(o.trace.c_str(), "w");
    if (!probe) {
        std::fprintf(stderr, "%s: --trace: cannot write %s\n", o.appName.c_str(), o.trace.c_str());
        return false;
    }
    std::fclose(probe);
    return true;
}

void setWindowIcon(SDL_Window* window, const DesktopOptions& o) {
    if (o.icon.empty() || o.resources.empty()) return;
    const std::string path = o.resources + "/" + o.icon;
    SDL_Surface* icon = IMG_Load(path.c_str());
    if (!icon) {
        logWarning("runner: no window icon %s: %s", path.c_str(), IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// The window and the renderer drawing into it, on the surface the app asks
// for; frameW and frameH become the drawing size when full screen.
std::unique_ptr<SdlRenderer> openWindow(const DesktopOptions& o, Application& app, WindowPtr& window, int& frameW,
                                        int& frameH) {
    const SurfaceAttributes a = app.surfaceAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.multisamples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.multisamples);
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const std::string title = o.title.empty() ? o.appName : o.title;
    window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, frameW, frameH,
                                  flags));
    if (!window) {
        std::fprintf(stderr, "%s: no window: %s\n", o.appName.c_str(), SDL_GetError());
        return nullptr;
    }
    setWindowIcon(window.get(), o);
    const bool software = rendererName(o) == "software";
    auto renderer = SdlRenderer::createForWindow(window.get(), software, false);
    if (!renderer) {
        // The surface the app asked for may not exist here; the same renderer on the plain one.
        SDL_GL_ResetAttributes();
        renderer = SdlRenderer::createForWindow(window.get(), software, false);
    }
    if (!renderer) return nullptr;
    if (o.fullscreen) SDL_GetRendererOutputSize(renderer->handle(), &frameW, &frameH);
    // A resized window shows the same frame, scaled to fit.
    renderer->setLogicalSize(frameW, frameH);
    return renderer;
}

// The sound device, or the virtual clock: named on the command line, a
// backend that cannot start ends the run (null); by default a window without
// a sound device runs silent and says so.
std::unique_ptr<AudioBackend> openAudio(const DesktopOptions& o, bool& fellBack) {
    fellBack = false;
    if (audioName(o) != "sdl") return std::make_unique<VirtualAudioBackend>();
    auto audio = std::make_unique<SdlAudioBackend>();
    if (audio->isOpen()) return audio;
    if (!o.audio.empty()) {
        std::fprintf(stderr, "%s: --audio sdl: no sound device (%s); --audio virtual runs without sound\n",
                     o.appName.c_str(), SDL_GetError());
        return nullptr;
    }
    logWarning("runner: no sound device (%s): running silent on the virtual audio", SDL_GetError());
    fellBack = true;
    return std::make_unique<VirtualAudioBackend>();
}

// Pages in a browser helper whose window sits inside ours (X11 only);
// without it pages show as the widget's plain panel. Returns the helper's
// factory, which the frame loop polls, or null.
HelperWebViewFactory* attachWebViews(EngineConfig& config, SDL_Window* window, SDL_Renderer* sdl,
                                     const std::string& appName) {
    const unsigned long xid = window ? x11WindowOf(window) : 0;
    const std::string helper = window ? HelperWebViewFactory::findHelper(appName) : std::string();
    if (window && helper.empty()) {
        log("web view: no browser helper installed with the executable; pages show as a plain panel");
    } else if (window && xid == 0) {
        log("web view: the window is not an X11 one; pages show as a plain panel");
    } else if (window) {
        HelperWebViewFactory::Config web;
        web.helperPath = helper;
        web.parentWindow = xid;
        web.toWindowPixels = [sdl](const Rect& r) {
            const Director& d = Engine::get().director();
            const float scale = d.getContentScale();
            const float frameHeight = d.getFrameSize().height;
            float sx = 1.f, sy = 1.f;
            SDL_RenderGetScale(sdl, &sx, &sy);
            SDL_Rect vp{0, 0, 0, 0};
            SDL_RenderGetViewport(sdl, &vp);
            const float x = r.origin.x * scale, y = frameHeight - (r.origin.y + r.size.height) * scale;
            return Rect{(static_cast<float>(vp.x) + x) * sx, (static_cast<float>(vp.y) + y) * sy,
                        r.size.width * scale * sx, r.size.height * scale * sy};
        };
        web.pixelsPerPoint = [sdl] {
            float sx = 1.f, sy = 1.f;
            SDL_RenderGetScale(sdl, &sx, &sy);
            return Engine::get().director().getContentScale() * sx;
        };
        web.onBackKey = [] {
            Engine::get().events().dispatchKey(KeyCode::Back, true);
            Engine::get().events().dispatchKey(KeyCode::Back, false);
        };
        auto factory = std::make_unique<HelperWebViewFactory>(std::move(web));
        HelperWebViewFactory* polled = factory.get();
        config.webViews = std::move(factory);
        return polled;
    }
    config.webViews = std::make_unique<NullWebViewFactory>();
    return nullptr;
}

// Exactly one interval a frame, as fast as the machine goes; without a
// script: launch, one frame, done.
void runHeadless(Engine& eng, ScriptDriver& driver, bool scripted) {
    Director& director = eng.director();
    int frames = 0;
    while (!eng.exitRequested()) {
        if (scripted) {
            if (driver.runDue(true) != ScriptDriver::Status::Running) break;
        } else if (frames >= 1) {
            break;
        }
        const double step = director.getAnimationInterval();
        director.mainLoop(step, false);
        driver.frameDone(step);
        ++frames;
    }
}

// Real time, at most the animation interval a frame; the script (if any)
// plays alongside the user until it ends.
void runWindowed(Engine& eng, Application& app, SDL_Window* window, ScriptDriver& driver, bool scripted,
                 HelperWebViewFactory* webViews) {
    Director& director = eng.director();
    bool quit = false;
    SdlInput input({[&] { app.applicationDidEnterBackground(); }, [&] { app.applicationWillEnterForeground(); },
                    [&] {
                        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    },
                    [&] { quit = true; }});
    bool scriptRunning = scripted;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (!quit && !eng.exitRequested()) {
        SDL_Event e;
        // Hidden: nothing to draw, so sleep on the event queue.
        if (input.inBackground() && SDL_WaitEventTimeout(&e, 50)) input.handle(e);
        while (SDL_PollEvent(&e)) input.handle(e);
        if (quit || eng.exitRequested()) break;
        if (scriptRunning) {
            const auto st = driver.runDue(false);
            if (st == ScriptDriver::Status::Failed) break;
            if (st == ScriptDriver::Status::Done) {
                if (driver.quitRequested()) break;
                scriptRunning = false;  // the script is over; the user goes on
            }
        }
        const Uint64 start = SDL_GetPerformanceCounter();
        // A frame held up by the system (a dragged window) does not leap the game ahead.
        const double dt = std::min(0.25, static_cast<double>(start - last) / freq);
        last = start;
        director.mainLoop(dt, true);
        if (webViews) webViews->poll();
        if (scriptRunning) driver.frameDone(dt);
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
        const double rest = director.getAnimationInterval() - spent;
        if (rest > 0.001) SDL_Delay(static_cast<Uint32>(rest * 1000.0));
    }
}

}  // namespace

int runDesktop(const DesktopOptions& o, const DesktopHooks& hooks) {
    // Declared in the order of their start, so that each goes before what
    // it needs: the app before the engine (its destructor may still reach
    // it), the engine before the trace writer (which hears the shut-down),
    // the data folder's lock (the engine and the app write the folder up to
    // their end) and the window, the window before SDL.
    std::unique_ptr<SdlSession> sdl;
    WindowPtr window;
    std::unique_ptr<DataFolderLock> folderLock;
    TraceWriter traceWriter;
    std::unique_ptr<Engine> eng;
    const bool testScene = !hooks.makeApp || o.engineTestScene;
    std::unique_ptr<Application> app = testScene ? std::make_unique<EngineTestApp>() : hooks.makeApp();

    // The script is checked before anything starts.
    ScriptDriver::Hooks driverHooks;
    driverHooks.app = app.get();
    driverHooks.savePng = &saveOpaquePng;
    ScriptDriver driver(driverHooks);
    const bool scripted = !o.script.empty();
    if (o.script == "-") {
        driver.readStream(0, "-");
    } else if (scripted && !driver.loadFile(o.script)) {
        std::fprintf(stderr, "%s\n", driver.error().c_str());
        return driver.exitCode();
    }
    if (!traceWritable(o)) return 2;

    sdl = SdlSession::start(o);
    if (!sdl) return 1;
    const std::string dataDir = o.dataDir.empty() ? defaultDataDir(o.appName) : o.dataDir;
    if (dataDir.empty()) {
        std::fprintf(stderr, "%s: no data folder: HOME is not set and the password database has no home "
                     "for this user (--data-dir DIR names one)\n", o.appName.c_str());
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) logWarning("runner: cannot make the data folder %s: %s", dataDir.c_str(), ec.message().c_str());
    // One writer per data folder: a second instance on it writes nothing, says so and ends.
    folderLock = std::make_unique<DataFolderLock>(dataDir);
    if (folderLock->state() == DataFolderLock::State::Busy) {
        std::fprintf(stderr, "%s: already open: the data folder %s is in use by process %ld; this one ends\n",
                     o.appName.c_str(), dataDir.c_str(), static_cast<long>(folderLock->holder()));
        if (!o.headless && !hooks.alreadyOpenText.empty()) {
            NoticeWindow notice;
            notice.title = hooks.alreadyOpenTitle;
            notice.text = hooks.alreadyOpenText;
            if (!o.resources.empty() && !hooks.alreadyOpenFont.empty())
                notice.fontPath = o.resources + "/" + hooks.alreadyOpenFont;
            if (!showNoticeWindow(notice))
                std::fprintf(stderr, "%s: no window for the notice: %s\n", o.appName.c_str(), SDL_GetError());
        }
        return kStatusAlreadyOpen;
    }
    if (folderLock->state() == DataFolderLock::State::Unusable)
        logWarning("runner: the data folder cannot be locked (%s); another instance could write there too",
                   folderLock->error().c_str());

    int frameW = o.width, frameH = o.height;
    std::unique_ptr<SdlRenderer> renderer = o.headless ? SdlRenderer::createOffscreen(frameW, frameH)
                                                       : openWindow(o, *app, window, frameW, frameH);
    if (!renderer) {
        if (o.headless || window)
            std::fprintf(stderr, "%s: no %s renderer: %s\n", o.appName.c_str(), rendererName(o).c_str(),
                         SDL_GetError());
        return 1;
    }
    SDL_Renderer* sdlRenderer = renderer->handle();

    EngineConfig config;
    config.frameSize = {static_cast<float>(frameW), static_cast<float>(frameH)};
    if (!o.resources.empty()) config.resourcePaths.push_back(o.resources);
    if (testScene) config.resourcePaths.push_back(engineTestSceneResources());
    config.settingsFile = dataDir + "/settings.plist";
    config.seed = o.seedGiven ? o.seed
                  : o.headless
                      ? 1
                      : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    config.fixedStep = o.headless;
    // A headless run is the same on every day, as it is with every clock.
    if (o.headless) config.today = kHeadlessDate;
    config.text = std::make_unique<SdlTextRasterizer>(*renderer);
    config.renderer = std::move(renderer);
    config.audio = openAudio(o, config.soundUnavailable);
    if (!config.audio) return 1;
    // Headless runs open nothing: the link is only traced.
    if (o.headless) {
        config.links = std::make_unique<NullLinkOpener>();
    } else {
        config.links = std::make_unique<XdgLinkOpener>();
    }
    config.exit = std::make_unique<SdlAppExit>();
    // The engine's test scene has no host activity; the app's hook brings its own.
    config.host = std::make_unique<NullHostBridge>();
    HelperWebViewFactory* webViews = attachWebViews(config, window.get(), sdlRenderer, o.appName);
    if (hooks.configure) hooks.configure(config, o);

    try {
        eng = std::make_unique<Engine>(std::move(config));
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "%s: %s\n", o.appName.c_str(), e.what());
        return 1;
    }
    std::string traceError;
    if (!o.trace.empty() && !traceWriter.open(eng->trace(), o.trace, traceError))
        std::fprintf(stderr, "%s: --trace: %s\n", o.appName.c_str(), traceError.c_str());
    eng->reportBackends();

    int status = 0;
    if (!app->applicationDidFinishLaunching()) {
        std::fprintf(stderr, "%s: the application did not launch\n", o.appName.c_str());
        status = 1;
    } else if (o.headless) {
        runHeadless(*eng, driver, scripted);
    } else {
        runWindowed(*eng, *app, window.get(), driver, scripted, webViews);
    }
    if (driver.status() == ScriptDriver::Status::Failed) {
        std::fprintf(stderr, "%s\n", driver.error().c_str());
        status = driver.exitCode();
    }
    eng->settings().flush();
    return status;
}

}  // namespace engine
