#include "web/web_downloads.h"

#include <emscripten.h>

// The bytes are copied out of the heap into a Blob at once; its address
// lives a minute, long enough for the browser to start the download.
EM_JS(int, lm_download, (const char* name, const char* bytes, int size, const char* type), {
    try {
        var blob = new Blob([HEAPU8.slice(bytes, bytes + size)], { type: UTF8ToString(type) });
        var a = document.createElement("a");
        a.href = URL.createObjectURL(blob);
        a.download = UTF8ToString(name);
        a.style.display = "none";
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
        return 1;
    } catch (e) {
        console.warn("lenteramengaji: download refused: " + e);
        return 0;
    }
});

namespace engine {

bool WebDownloads::offer(const std::string& name, const std::string& bytes, const std::string& mimeType) {
    return lm_download(name.c_str(), bytes.data(), static_cast<int>(bytes.size()), mimeType.c_str()) != 0;
}

}  // namespace engine
