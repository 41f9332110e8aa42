/*
 * Writes each trace event as a line of JSON to a file or to standard output. The file handle sits
 * in a Sink shared by the writer and its listener, and shutting the Sink turns the listener into a
 * no-op even if it is still registered.
 */
#include "engine/trace_writer.h"

#include <cerrno>
#include <cstring>

#include "engine/trace.h"

namespace engine {

void TraceWriter::Sink::shut() {
    // Standard output isn't ours to close, so it is only flushed. The null below makes a second
    // shut harmless.
    if (file && owned) std::fclose(file);
    if (file && !owned) std::fflush(file);
    file = nullptr;
}

TraceWriter::~TraceWriter() {
    // The trace isn't touched here, since it may already be gone.
    if (sink_) sink_->shut();
}

bool TraceWriter::open(Trace& trace, const std::string& path, std::string& error) {
    // Closing first keeps one writer from listening twice. If the new file then can't be opened,
    // the writer stays closed.
    if (trace_) close();
    auto sink = std::make_shared<Sink>();
    if (path == "-") {
        sink->file = stdout;
    } else {
        sink->file = std::fopen(path.c_str(), "w");
        if (!sink->file) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        sink->owned = true;
    }
    sink_ = sink;
    trace_ = &trace;
    // The listener holds the sink, not the writer: it stays safe whichever goes first.
    listener_ = trace.addListener([sink](const TraceEvent& e) {
        if (!sink->file) return;
        const std::string line = e.toJson();
        std::fwrite(line.data(), 1, line.size(), sink->file);
        std::fputc('\n', sink->file);
        // Flushed line by line, so the events written so far survive a crash of the program.
        std::fflush(sink->file);
    });
    return true;
}

void TraceWriter::close() {
    // This uses the stored pointer, so the trace must still exist when close is called.
    if (trace_) trace_->removeListener(listener_);
    trace_ = nullptr;
    if (sink_) sink_->shut();
    sink_.reset();
}

}  // namespace engine
