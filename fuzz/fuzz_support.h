// What the file-reading fuzz targets share: one headless engine for the
// process, with a scratch resource folder holding a picture header to build
// on, and the fuzz input written where a loader will look for it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "headless/headless_engine.h"

namespace fuzzsupport {

inline void quiet(const char*) {}

// The first bytes of a PNG of w x h: enough for the headless renderer.
inline std::string pngHeader(uint32_t w, uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    return s + std::string("\x08\x06\0\0\0", 5);
}

class World {
public:
    static World& get() {
        static World w;
        return w;
    }
    engine::Engine& engine() { return *engine_; }
    // Writes `bytes` as the resource `name` (directly under the root).
    void put(const std::string& name, const uint8_t* data, size_t size) const {
        if (FILE* f = std::fopen((root_ + "/" + name).c_str(), "wb")) {
            std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
    }

    ~World() {
        engine_.reset();
        for (const char* name : {"sheet.png", "subtitle.png", "bintang.png", "dot.png", "atlas.plist", "anim.csb",
                                 "picture.png", "config.plist"})
            std::remove((root_ + "/" + name).c_str());
        ::rmdir(root_.c_str());
    }

private:
    World() {
        engine::setLogWriter(&quiet);
        std::error_code ec;
        std::string tmpl = std::filesystem::temp_directory_path(ec).string() + "/lm-fuzz-XXXXXX";
        root_ = ::mkdtemp(tmpl.data()) ? tmpl : ".";
        const std::string sheet = pngHeader(256, 128);
        for (const char* name : {"sheet.png", "subtitle.png", "bintang.png", "dot.png"})
            put(name, reinterpret_cast<const uint8_t*>(sheet.data()), sheet.size());
        engine::EngineConfig config;
        config.resourcePaths = {root_};
        config.fixedStep = true;
        engine::fillHeadless(config);
        engine_ = std::make_unique<engine::Engine>(std::move(config));
    }
    std::string root_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace fuzzsupport
