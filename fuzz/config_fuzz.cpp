// The app's configuration file: anything read leaves a configuration whose
// every value is text, the defaults wherever the file had nothing usable.
#include "fuzz_support.h"
#include "shell/AppConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = fuzzsupport::World::get();
    world.put("config.plist", data, size);
    AppConfig::current() = AppConfig{};
    AppConfig::load(world.engine().files(), "config.plist");
    return 0;
}
