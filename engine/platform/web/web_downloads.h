// The browser's downloads: a file made for the user (a teacher's CSV) saved
// through the page, as a link with a download name clicked once.
// Limitations: the browser decides where the file goes and may ask first;
// a refusal there is not seen here.
// Dependencies: Emscripten (EM_JS) and the engine core.
#pragma once

#include <string>

#include "engine/platform.h"

namespace engine {

class WebDownloads final : public FileDownloads {
public:
    bool offer(const std::string& name, const std::string& bytes, const std::string& mimeType) override;
};

}  // namespace engine
