// Writes an engine's trace as JSON lines: one TraceEvent::toJson() object a
// line, flushed at once so that a reader (a test, another program) sees each
// event as it happens and a crash loses nothing already reported.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace engine {

class Trace;

class TraceWriter {
public:
    TraceWriter() = default;
    // Closes the file but leaves the trace alone, so the writer may outlive
    // the engine (and catch what the engine reports while it shuts down).
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Starts writing `trace` to `path` ("-" = standard output), replacing the
    // file. False (with the reason in `error`) when it cannot be opened.
    bool open(Trace& trace, const std::string& path, std::string& error);
    // Stops listening (the trace must still exist) and closes the file.
    void close();
    bool isOpen() const { return sink_ && sink_->file; }

private:
    struct Sink {
        std::FILE* file = nullptr;
        bool owned = false;
        void shut();
    };
    Trace* trace_ = nullptr;
    int listener_ = 0;
    std::shared_ptr<Sink> sink_;
};

}  // namespace engine
