/*
 * Sends each log line to the registered sinks in the order they were added, or to stderr when
 * there are none and echo is on. The Log functions share one function-local state object.
 * LogCapture registers a sink in its constructor and removes it by id in its destructor, so it
 * records what is written between the two.
 */
#include "platform/base/log.h"

#include <cstdio>
#include <utility>

namespace eng {
namespace {
struct SinkEntry {
    int id;
    Log::Sink sink;
};
struct LogState {
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool echo = true;
};
// Built on the first call, so a static initializer in another source file can already log.
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Message:
            return "message";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "message";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    if (s.sinks.empty()) {
        // The explicit length is needed because a string_view need not end in a null character.
        if (s.echo) std::fprintf(stderr, "%s: %.*s\n", LogLevelName(level), int(text.size()), text.data());
        return;
    }
    // Index loop: a sink may add another sink while we iterate.
    for (size_t i = 0; i < s.sinks.size(); ++i) s.sinks[i].sink(level, text);
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    int id = s.nextId++;
    s.sinks.push_back({id, std::move(sink)});
    return id;
}

// An id that is not in the list changes nothing.
void Log::RemoveSink(int id) {
    auto& sinks = State().sinks;
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->id == id) {
            sinks.erase(it);
            return;
        }
    }
}

void Log::SetEcho(bool on) {
    State().echo = on;
}

LogCapture::LogCapture() {
    // The text is copied because the view may not outlive the call.
    sink_ = Log::AddSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sink_);
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const auto& line : lines_)
        if (line.level == level && line.text == text) return true;
    return false;
}

}  // namespace eng
