// Fills an engine definition with the headless backends and services.
// Limitations: those of the backends it names (null_backends.h,
// virtual_audio.h). Depends on the engine core and the other headless files.
#include "headless/headless_engine.h"

#include "headless/null_backends.h"
#include "headless/virtual_audio.h"

namespace engine {

void fillHeadless(EngineConfig& config) {
    if (!config.renderer) config.renderer = std::make_unique<NullRenderer>(config.frameSize);
    if (!config.text) config.text = std::make_unique<NullTextRasterizer>();
    if (!config.audio) config.audio = std::make_unique<VirtualAudioBackend>();
    if (!config.links) config.links = std::make_unique<NullLinkOpener>();
    if (!config.exit) config.exit = std::make_unique<NullAppExit>();
    if (!config.host) config.host = std::make_unique<NullHostBridge>();
    if (!config.webViews) config.webViews = std::make_unique<NullWebViewFactory>();
}

}  // namespace engine
