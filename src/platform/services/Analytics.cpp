/*
 * Queues analytics events until Initialize() runs, then passes them to the backend's Deliver.
 * ProgressionEvent and DesignEvent build an Event and hand it to Send, which stamps the time and
 * either queues or delivers it. One backend writes events to the debug log and another appends
 * them to a file; both take their text from ToJsonLine. The client in use sits in one process-wide
 * slot shared by Current and Install.
 */
#include "platform/services/Analytics.h"

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Statics.h"
#include "platform/services/DataDirectory.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

namespace {
std::shared_ptr<AnalyticsClient>& Installed() {
    static std::shared_ptr<AnalyticsClient> client;
    return client;
}
} // namespace

TR_STATIC_RESET([] { Installed().reset(); })

AnalyticsClient& AnalyticsClient::Current() {
    auto& client = Installed();
    // An empty slot, also after a reset or Install(nullptr), gets a fresh logging client, so there
    // is always an object to return.
    if (!client) client = std::make_shared<LoggingAnalyticsClient>();
    return *client;
}

void AnalyticsClient::Install(std::shared_ptr<AnalyticsClient> client) {
    Installed() = std::move(client);
}

const char* AnalyticsClient::StatusName(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start:
        return "Start";
    case ProgressionStatus::Complete:
        return "Complete";
    case ProgressionStatus::Fail:
        return "Fail";
    }
    return "Unknown";
}

void AnalyticsClient::Initialize() {
    if (_initialized) return;
    // Set before the hook and the queue run, so a nested Initialize() returns at once instead of
    // delivering twice.
    _initialized = true;
    OnInitialize();
    // Deliver may send further events; those go straight through now that the flag is set.
    std::vector<Event> queued = std::move(_pending);
    // A moved-from vector has no guaranteed content; clearing it makes Pending() report nothing.
    _pending.clear();
    for (const Event& event : queued)
        Deliver(event);
}

void AnalyticsClient::ProgressionEvent(ProgressionStatus status, std::string_view progression) {
    Event event;
    event.kind = Event::Kind::Progression;
    event.status = status;
    event.name = std::string(progression);
    Send(std::move(event));
}

void AnalyticsClient::DesignEvent(std::string_view name) {
    Event event;
    event.kind = Event::Kind::Design;
    event.name = std::string(name);
    Send(std::move(event));
}

void AnalyticsClient::DesignEvent(std::string_view name, float value) {
    Event event;
    event.kind = Event::Kind::Design;
    event.name = std::string(name);
    event.value = value;
    Send(std::move(event));
}

void AnalyticsClient::Send(Event event) {
    // Stamped before the queue decision, so a queued event keeps the time it was sent, not the
    // time it was delivered.
    event.time = DeviceClock::Now();
    if (!_initialized) {
        _pending.push_back(std::move(event));
        return;
    }
    Deliver(event);
}

void LoggingAnalyticsClient::Deliver(const Event& event) {
    Log::Debug("Analytics: " + JsonLinesAnalyticsClient::ToJsonLine(event));
}

std::string JsonLinesAnalyticsClient::ToJsonLine(const Event& event) {
    Json line = Json::object();
    line["time"] = event.time.ToIso();
    if (event.kind == Event::Kind::Progression) {
        line["type"] = "progression";
        line["status"] = StatusName(event.status);
        line["progression"] = event.name;
    } else {
        line["type"] = "design";
        line["name"] = event.name;
        // Tests presence, not the number: a value of 0 is still written.
        if (event.value) line["value"] = *event.value;
    }
    // Indent -1 keeps the object on one line, and `replace` substitutes invalid UTF-8 in a name
    // where the default handler would throw.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void JsonLinesAnalyticsClient::Deliver(const Event& event) {
    std::string line = ToJsonLine(event) + "\n";
    struct stat st {};
    if (::stat(_path.c_str(), &st) == 0 && st.st_size + static_cast<int64_t>(line.size()) > _maxBytes)
        ::rename(_path.c_str(), (_path + ".1").c_str()); // a failure only keeps the log growing
    // One write per line on an append-only descriptor: lines never interleave or tear apart.
    int fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    if (ok) {
        ssize_t n;
        do
            n = ::write(fd, line.data(), line.size());
        while (n < 0 && errno == EINTR);
        ok = n == static_cast<ssize_t>(line.size());
    }
    // Read errno before close, which may overwrite it.
    std::string error = ok ? "" : std::strerror(errno);
    if (fd >= 0) ::close(fd);
    // Events are not the player's progress: a failure is a warning, once until a write works.
    if (!ok && !_errorReported) Log::Warning(_path + ": cannot append an analytics event (" + error + ")");
    // Success rearms the warning: fail, fail, success, fail logs two warnings.
    _errorReported = !ok;
}

std::shared_ptr<AnalyticsClient> JsonLinesAnalyticsClient::OpenInDataDirectory() {
    // Only the game that owns the folder appends to its log.
    if (DataDirectory::Claim() != DataDirectory::Access::Owned)
        return std::make_shared<LoggingAnalyticsClient>();
    return std::make_shared<JsonLinesAnalyticsClient>(DataDirectory::File(kFileName));
}

} // namespace Engine
