// AnalyticsClient: progression and design events. Events sent before Initialize() are queued
// and delivered, in order, when it runs; none is lost. Backends only deliver: the queueing rule
// lives here so every backend (desktop log file, browser, recording fake) keeps it.
#pragma once

#include "platform/core/DeviceClock.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AnalyticsClient {
public:
    // The analytics client's own numbering.
    enum class ProgressionStatus { Start = 1, Complete = 2, Fail = 3 };

    struct Event {
        enum class Kind { Progression, Design };
        Kind kind = Kind::Design;
        ProgressionStatus status = ProgressionStatus::Start; // progression events only
        std::string name;                                    // progression text or design event name
        std::optional<float> value;                          // design events only
        DateTime time;                                       // device time when the event was sent

        bool operator==(const Event&) const = default;
    };

    virtual ~AnalyticsClient() = default;

    // Delivers the queued events; later events go straight through. A second call does nothing.
    void Initialize();
    bool IsInitialized() const { return _initialized; }
    void ProgressionEvent(ProgressionStatus status, std::string_view progression);
    void DesignEvent(std::string_view name);
    void DesignEvent(std::string_view name, float value);
    // Events waiting for Initialize().
    const std::vector<Event>& Pending() const { return _pending; }

    static const char* StatusName(ProgressionStatus status);

    // The installed client; one that discards events (after logging them at debug level) until
    // the app installs another.
    static AnalyticsClient& Current();
    static void Install(std::shared_ptr<AnalyticsClient> client);

protected:
    virtual void OnInitialize() {}
    virtual void Deliver(const Event& event) = 0;

private:
    void Send(Event event);
    bool _initialized = false;
    std::vector<Event> _pending;
};

// Logs every event at debug level; the default client.
class LoggingAnalyticsClient : public AnalyticsClient {
protected:
    void Deliver(const Event& event) override;
};

// Keeps every delivered event, for tests.
class RecordingAnalyticsClient : public AnalyticsClient {
public:
    const std::vector<Event>& Delivered() const { return _delivered; }
    void Clear() { _delivered.clear(); }
    int InitializeCount() const { return _initializeCount; }

protected:
    void OnInitialize() override { ++_initializeCount; }
    void Deliver(const Event& event) override { _delivered.push_back(event); }

private:
    std::vector<Event> _delivered;
    int _initializeCount = 0;
};

// Appends one JSON object per line to a file (desktop: analytics.jsonl in the data folder):
//   {"time":"2026-12-23 05:37:00","type":"progression","status":"Complete","progression":"7"}
//   {"time":"2026-12-23 05:37:02","type":"design","name":"HighStarRated"}
class JsonLinesAnalyticsClient : public AnalyticsClient {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    // A log that reaches this size is moved to "<file>.1" (replacing the one before) and a new
    // one is started, so it never grows without limit.
    static constexpr int64_t kDefaultMaxBytes = 4 << 20;
    explicit JsonLinesAnalyticsClient(std::string path, int64_t maxBytes = kDefaultMaxBytes)
        : _path(std::move(path)), _maxBytes(maxBytes) {}
    static std::shared_ptr<AnalyticsClient> OpenInDataDirectory();
    const std::string& Path() const { return _path; }
    static std::string ToJsonLine(const Event& event);

protected:
    void Deliver(const Event& event) override;

private:
    std::string _path;
    int64_t _maxBytes;
    bool _errorReported = false;
};

} // namespace Engine
