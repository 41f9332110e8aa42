#include "engine/engine.h"

#include <ctime>
#include <limits>
#include <stdexcept>

#include "engine/layer.h"
#include "engine/log.h"
#include "engine/scene_dump.h"

namespace engine {

namespace {

// The engine made last; each one remembers the one before it.
Engine* g_current = nullptr;

// Names the first backend or service the definition leaves empty; "" when none.
const char* firstMissing(const EngineConfig& c) {
    if (!c.renderer) return "renderer";
    if (!c.text) return "text";
    if (!c.audio) return "audio";
    if (!c.links) return "link opener";
    if (!c.exit) return "exit";
    if (!c.host) return "host bridge";
    if (!c.webViews) return "web views";
    return "";
}

EngineConfig checked(EngineConfig config) {
    if (const char* missing = firstMissing(config); *missing) {
        const std::string what = std::string("engine: the definition has no ") + missing + " backend";
        logWarning("%s", what.c_str());
        throw std::invalid_argument(what);
    }
    return config;
}

// Where no platform brings parts in later.
class AllResourcesIn final : public ResourcePacks {
public:
    State request(const std::string&) override { return State::Ready; }
};

}  // namespace

// checked() runs while the argument is being built, before the other constructor starts, so a
// throw leaves g_current untouched. The unused int only tells the two overloads apart.
Engine::Engine(EngineConfig definition) : Engine(checked(std::move(definition)), 0) {}

Engine::Engine(EngineConfig config, int)
    : random_(config.seed), today_(config.today), soundUnavailable_(config.soundUnavailable) {
    previous_ = g_current;
    g_current = this;
    trace_.setClock([this] { return director_.getTotalTime(); });
    files_.setSearchPaths(config.resourcePaths);

    // Services that may already log need the engine reachable first.
    settings_ = std::make_unique<StoredSettings>(config.settingsFile, trace_);
    renderer_ = std::move(config.renderer);
    text_ = std::move(config.text);
    textures_ = std::make_unique<TextureCache>(*renderer_, files_);
    // A fixed-step run goes as fast as the machine: there is no idle time to
    // decode in, and a worker would make its memory depend on the scheduler.
    textures_->setDecodeAhead(config.fixedStep ? DecodeAhead::Off : config.decodeAhead);
    frames_ = std::make_unique<SpriteFrameCache>(*textures_, files_);
    audio_ = std::make_unique<AudioEngine>(std::move(config.audio), files_, trace_);
    links_ = std::move(config.links);
    exit_ = std::move(config.exit);
    host_ = std::move(config.host);
    webViews_ = std::move(config.webViews);
    packs_ = config.packs ? std::move(config.packs) : std::make_unique<AllResourcesIn>();
    capture_ = config.capture ? std::move(config.capture) : std::make_unique<NoCaptureBackend>();
    userFiles_ = config.userFiles ? std::move(config.userFiles) : std::make_unique<UserFiles>();

    // Actions step first in every frame, before the nodes' own updates.
    scheduler_.scheduleUpdate([this](float dt) { actions_.update(dt); }, &actions_,
                              std::numeric_limits<int>::min(), false);
    director_.setFrameSize(config.frameSize);
    director_.setFixedStep(config.fixedStep);
}

Engine::~Engine() {
    // Scenes first: their nodes' exit and clean-up still reach every service.
    director_.shutdownScenes();
    audio_->shutdown();
    scheduler_.unscheduleUpdate(&actions_);
    packs_.reset();
    webViews_.reset();
    host_.reset();
    exit_.reset();
    links_.reset();
    audio_.reset();
    frames_.reset();
    textures_.reset();
    text_.reset();
    renderer_.reset();
    settings_.reset();

    if (g_current == this) {
        g_current = previous_;
    } else {
        // Destroyed out of order: unlink from the engines made after it.
        for (Engine* e = g_current; e; e = e->previous_) {
            if (e->previous_ == this) {
                e->previous_ = previous_;
                break;
            }
        }
    }
}

// Needs a living engine, as nothing is checked here; code that may run without one asks exists()
// first.
Engine& Engine::get() { return *g_current; }

bool Engine::exists() { return g_current != nullptr; }

bool Engine::openURL(const std::string& url) {
    trace_.emit("link", {{"url", url}});
    return links_->open(url);
}

void Engine::callHost(const std::string& method, const std::string& signature, const std::vector<std::string>& args) {
    trace_.emit("host", {{"method", method}, {"signature", signature}, {"args", args}});
    host_->callStaticVoid(method, signature, args);
}

// Runs after a scene change, once the old scene has been let go, so its textures can count as
// unused. Audio is told the active scene's name only if there is one.
void Engine::releaseUnusedResources() {
    textures_->removeUnusedTextures();
    if (const Scene* shown = director_.getActiveScene()) audio_->sceneShown(sceneClassName(*shown));
}

void Engine::reportBackends() {
    const std::string renderer = renderer_->name(), text = text_->name(), audio = audio_->backend().name();
    trace_.emit("backends", {{"renderer", renderer}, {"text", text}, {"audio", audio}});
    log("engine: renderer %s, text %s, audio %s", renderer.c_str(), text.c_str(), audio.c_str());
}

void Engine::requestExit() {
    // Set before the backend is called, so whatever that call triggers already sees the request.
    exitRequested_ = true;
    trace_.emit("exit");
    exit_->requestExit();
}

int Engine::today() const {
    if (today_ != 0) return today_;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

}  // namespace engine
