// Log: one process-wide log with levels. Tests capture it with LogCapture; several behaviours
// of the game report fixed error texts that tests assert, so messages are passed through as is.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Log {
public:
    enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3 };
    using Sink = std::function<void(Level, std::string_view)>;

    static void Debug(std::string_view message) { Write(Level::Debug, message); }
    static void Info(std::string_view message) { Write(Level::Info, message); }
    static void Warning(std::string_view message) { Write(Level::Warning, message); }
    static void Error(std::string_view message) { Write(Level::Error, message); }
    static void Write(Level level, std::string_view message);

    // Lines below this level are not printed to stderr (captures still see every line).
    static void SetPrintLevel(Level level);
    static Level PrintLevel();

    // Adds a sink; returns an id for RemoveSink. Sinks see every line, printed or not.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    static const char* LevelName(Level level);
};

// Collects every log line written while it lives; prints nothing itself.
class LogCapture {
public:
    struct Line {
        Log::Level level;
        std::string text;
    };

    explicit LogCapture(bool silence = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return _lines; }
    int Count(Log::Level level) const;
    // Lines of the level that contain the text.
    int Count(Log::Level level, std::string_view contains) const;
    bool Contains(std::string_view text) const;
    void Clear() { _lines.clear(); }

private:
    std::vector<Line> _lines;
    int _sinkId = -1;
    Log::Level _previousPrintLevel;
    bool _silence;
};

} // namespace Engine
