// Platform log with printf-style debug lines. Every line also reaches the
// trace as a "log" event.
#pragma once

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Same, prefixed "warning: ", for bad or missing files and refused requests.
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where lines go besides the trace; stderr by default. Null = nowhere.
using LogWriter = void (*)(const char* line);
void setLogWriter(LogWriter writer);

}  // namespace engine
