/*
 * Formats each message into one line, then passes it to the replaceable writer and, while an
 * engine exists, to its trace as a "log" event.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/engine.h"

namespace engine {

namespace {

void writeStderr(const char* line) { std::fprintf(stderr, "%s\n", line); }
LogWriter g_writer = &writeStderr;

__attribute__((format(printf, 2, 0))) void emitLine(const char* prefix, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    // This pass only measures, and it uses up its argument list, hence the copy. For "%d" with 42
    // it returns 2; the buffer gets 3 bytes for the terminator and is then cut back to 2.
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line = prefix;
    if (n > 0) {
        std::string body(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(body.data(), body.size(), format, args);
        body.resize(static_cast<size_t>(n));
        line += body;
    }
    if (g_writer) g_writer(line.c_str());
    if (Engine::exists()) Engine::get().trace().emit("log", {{"text", line}});
}

}  // namespace

void setLogWriter(LogWriter writer) { g_writer = writer; }

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emitLine("", format, args);
    va_end(args);
}

void logWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emitLine("warning: ", format, args);
    va_end(args);
}

}  // namespace engine
