// One running engine: every service, made from one definition with defaults.
// The desktop runner, the headless driver and the tests each make one; the
// engine's free functions and Director::getInstance() reach the current one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/action_manager.h"
#include "engine/audio_engine.h"
#include "engine/capture_backend.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/file_utils.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "engine/scheduler.h"
#include "engine/sprite_frame_cache.h"
#include "engine/stored_settings.h"
#include "engine/texture_cache.h"
#include "engine/trace.h"

namespace engine {

// The calendar date of scripted and headless runs, so that their traces are the same on every day.
inline constexpr int kHeadlessDate = 20260101;

struct EngineConfig {
    Size frameSize{1280.f, 768.f};          // device frame, pixels
    std::vector<std::string> resourcePaths;  // search paths, in order
    std::string settingsFile;                // "" = in memory only
    uint64_t seed = 1;
    bool fixedStep = false;                  // headless: every frame exactly 1/60 s
    // Pictures of the next scenes decoded ahead (texture_cache.h): on a
    // worker where there are threads; the web runner takes slices. Off in
    // fixed-step runs (TextureCache::setDecodeAhead turns it on there).
    DecodeAhead decodeAhead = DecodeAhead::Thread;
    // The sound device did not open and the runner went on silent: the
    // application may tell the user so.
    bool soundUnavailable = false;
    int today = 0;                           // calendar date as YYYYMMDD; 0 = the machine's local date
    // Backends and services, every one required: the engine refuses a
    // definition that leaves one empty. Headless runs and tests name the
    // headless ones (engine/platform/headless).
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<TextRasterizer> text;
    std::unique_ptr<AudioBackend> audio;
    std::unique_ptr<LinkOpener> links;
    std::unique_ptr<AppExit> exit;
    std::unique_ptr<HostBridge> host;
    std::unique_ptr<WebViewFactory> webViews;
    // Optional: none means every resource is in from the start.
    std::unique_ptr<ResourcePacks> packs;
    // Optional: none means no microphone.
    std::unique_ptr<CaptureBackend> capture;
    // Optional: none means no chooser of the platform's own (UserFiles::available is false).
    std::unique_ptr<UserFiles> userFiles;
};

class Engine {
public:
    // Throws std::invalid_argument (after a log line) when `config` lacks a
    // backend or service.
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine made last and not yet destroyed. Undefined when there is none.
    static Engine& get();
    static bool exists();

    Trace& trace() { return trace_; }
    Random& random() { return random_; }
    // Today's date as YYYYMMDD (the definition's, else the machine's local date).
    int today() const;
    FileUtils& files() { return files_; }
    StoredSettings& settings() { return *settings_; }
    Renderer& renderer() { return *renderer_; }
    TextRasterizer& text() { return *text_; }
    TextureCache& textures() { return *textures_; }
    SpriteFrameCache& spriteFrames() { return *frames_; }
    AudioEngine& audio() { return *audio_; }
    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actions() { return actions_; }
    EventDispatcher& events() { return events_; }
    Director& director() { return director_; }
    LinkOpener& links() { return *links_; }
    HostBridge& host() { return *host_; }
    WebViewFactory& webViews() { return *webViews_; }
    ResourcePacks& packs() { return *packs_; }
    CaptureBackend& capture() { return *capture_; }
    UserFiles& userFiles() { return *userFiles_; }

    // Opens a link through the platform, with a "link" trace event.
    bool openURL(const std::string& url);
    // Calls the host activity, with a "host" trace event.
    void callHost(const std::string& method, const std::string& signature, const std::vector<std::string>& args);
    // Asks the platform to end the application, with an "exit" trace event.
    void requestExit();
    bool exitRequested() const { return exitRequested_; }
    // The run is silent because no sound device could be opened.
    bool soundUnavailable() const { return soundUnavailable_; }

    // The app wrote files of its own into its data folder (beside the stored
    // settings): a runner that keeps that folder elsewhere (the browser's
    // IndexedDB) copies it there after the frame.
    void noteDataWritten() { dataWritten_ = true; }
    bool takeDataWritten() {
        const bool written = dataWritten_;
        dataWritten_ = false;
        return written;
    }

    // Reports the renderer, text and audio backends by name: a "backends"
    // trace event and a log line. The runners call it once at start, after
    // their trace writer is listening.
    void reportBackends();

    // After a scene has left: lets go of the pictures and sounds that nothing
    // shown or playing uses any more. The director calls it.
    void releaseUnusedResources();

private:
    Engine(EngineConfig config, int);

    Trace trace_;
    Random random_;
    int today_ = 0;
    FileUtils files_;
    std::unique_ptr<StoredSettings> settings_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<TextRasterizer> text_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SpriteFrameCache> frames_;
    std::unique_ptr<AudioEngine> audio_;
    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher events_;
    Director director_;
    std::unique_ptr<LinkOpener> links_;
    std::unique_ptr<AppExit> exit_;
    std::unique_ptr<HostBridge> host_;
    std::unique_ptr<WebViewFactory> webViews_;
    std::unique_ptr<ResourcePacks> packs_;
    std::unique_ptr<CaptureBackend> capture_;
    std::unique_ptr<UserFiles> userFiles_;
    bool exitRequested_ = false;
    bool soundUnavailable_ = false;
    bool dataWritten_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace engine
