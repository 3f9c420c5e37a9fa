/*
 * Sends each message to stderr if its level is high enough, and to every registered sink whatever
 * its level. The print level and the sink list are shared by the whole process. LogCapture is
 * built on top: it registers a sink for its lifetime and can silence printing meanwhile.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <utility>

namespace Engine {

namespace {

struct LogState {
    Log::Level printLevel = Log::Level::Info;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
};

LogState& State() {
    static LogState state;
    return state;
}

} // namespace

const char* Log::LevelName(Level level) {
    switch (level) {
    case Level::Debug:
        return "debug";
    case Level::Info:
        return "info";
    case Level::Warning:
        return "warning";
    case Level::Error:
        return "error";
    }
    return "?";
}

void Log::Write(Level level, std::string_view message) {
    LogState& state = State();
    if (level >= state.printLevel) {
        // A string_view need not end in a zero, so the length is passed explicitly.
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()),
                     message.data());
    }
    // A sink may add or remove sinks; iterate over a snapshot.
    auto sinks = state.sinks;
    // A sink removed during this loop still gets the current message; one added gets only later
    // messages.
    for (auto& [id, sink] : sinks)
        sink(level, message);
}

void Log::SetPrintLevel(Level level) {
    State().printLevel = level;
}
Log::Level Log::PrintLevel() {
    return State().printLevel;
}

int Log::AddSink(Sink sink) {
    LogState& state = State();
    // Ids are not reused after removal, so an outdated id cannot remove someone else's sink.
    int id = state.nextId++;
    state.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& sinks = State().sinks;
    std::erase_if(sinks, [id](const auto& entry) { return entry.first == id; });
}

LogCapture::LogCapture(bool silence) : _previousPrintLevel(Log::PrintLevel()), _silence(silence) {
    // The sink holds `this`, so the capture must stay at its address; the deleted copy operations
    // ensure that.
    _sinkId = Log::AddSink([this](Log::Level level, std::string_view text) {
        _lines.push_back({level, std::string(text)});
    });
    // 99 lies above every level, so no line passes the print check.
    if (_silence) Log::SetPrintLevel(static_cast<Log::Level>(99));
}

// Puts back the level found at construction, so nested captures must end in reverse order.
LogCapture::~LogCapture() {
    Log::RemoveSink(_sinkId);
    if (_silence) Log::SetPrintLevel(_previousPrintLevel);
}

int LogCapture::Count(Log::Level level) const {
    int n = 0;
    for (const auto& line : _lines)
        n += line.level == level;
    return n;
}

int LogCapture::Count(Log::Level level, std::string_view contains) const {
    int n = 0;
    for (const auto& line : _lines)
        n += line.level == level && line.text.find(contains) != std::string::npos;
    return n;
}

bool LogCapture::Contains(std::string_view text) const {
    for (const auto& line : _lines)
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

} // namespace Engine
