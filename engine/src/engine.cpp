#include "engine/engine.h"

#include <limits>

#include "../platform/headless/null_backends.h"
#include "../platform/headless/virtual_audio.h"
#include "engine/layer.h"
#include "engine/scene_dump.h"

namespace engine {

namespace {

// The engine made last; each one remembers the one before it.
Engine* g_current = nullptr;

}  // namespace

Engine::Engine(EngineConfig config) : random_(config.seed) {
    previous_ = g_current;
    g_current = this;
    trace_.setClock([this] { return director_.getTotalTime(); });
    files_.setSearchPaths(config.resourcePaths);

    // Services that may already log need the engine reachable first.
    settings_ = std::make_unique<StoredSettings>(config.settingsFile, trace_);
    renderer_ = config.renderer ? std::move(config.renderer) : std::make_unique<NullRenderer>(config.frameSize);
    text_ = config.text ? std::move(config.text) : std::make_unique<NullTextRasterizer>();
    textures_ = std::make_unique<TextureCache>(*renderer_, files_);
    frames_ = std::make_unique<SpriteFrameCache>(*textures_, files_);
    audio_ = std::make_unique<AudioEngine>(config.audio ? std::move(config.audio) : std::make_unique<VirtualAudioBackend>(),
                                           files_, trace_);
    links_ = config.links ? std::move(config.links) : std::make_unique<NullLinkOpener>();
    exit_ = config.exit ? std::move(config.exit) : std::make_unique<NullAppExit>();
    host_ = config.host ? std::move(config.host) : std::make_unique<NullHostBridge>();
    webViews_ = config.webViews ? std::move(config.webViews) : std::make_unique<NullWebViewFactory>();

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

void Engine::releaseUnusedResources() {
    textures_->removeUnusedTextures();
    if (const Scene* shown = director_.getActiveScene()) audio_->sceneShown(sceneClassName(*shown));
}

void Engine::requestExit() {
    exitRequested_ = true;
    trace_.emit("exit");
    exit_->requestExit();
}

}  // namespace engine
