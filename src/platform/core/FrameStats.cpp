/*
 * Collects the cost of the frame in progress in one shared recorder and keeps a copy of the last
 * finished one. BeginFrame closes the running record before it opens the next, phase timers add to
 * the current record in between, and Flush closes the final one. Both ways of closing go through
 * Finish, which also calls the sink. The text methods only read the record they are called on.
 */
#include "platform/core/FrameStats.h"

#include "platform/core/Statics.h"

#include <cstdio>

namespace Engine {

namespace {

using Clock = std::chrono::steady_clock;

struct Recorder {
    FrameStats current;
    FrameStats last;
    bool running = false;
    Clock::time_point start;
    std::function<void(const FrameStats&)> sink;
};

Recorder& TheRecorder() {
    static Recorder r;
    return r;
}

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Without a running frame this does nothing, so a second Flush hands out no duplicate. `running`
// is cleared before the sink is called, so a sink that calls Flush does not come back in here.
void Finish(Recorder& r) {
    if (!r.running) return;
    r.current.frameMs = MsSince(r.start);
    r.last = r.current;
    r.running = false;
    if (r.sink) r.sink(r.last);
}

} // namespace

// Replacing the recorder also drops the sink and any unfinished frame, without reporting it. The
// timer switch lives outside the recorder and needs its own reset.
TR_STATIC_RESET([] {
    TheRecorder() = Recorder{};
    PhaseTimer::SetEnabled(true);
});

const char* FrameStats::PhaseName(Phase phase) {
    // The order must follow the Phase enum, as the value is the index. A phase added without a
    // name would leave a null pointer at the end.
    static const char* names[PhaseCount] = {"input",  "starts",     "contacts",   "update",
                                            "timed",  "lateUpdate", "endOfFrame", "destroy",
                                            "layout", "render",     "ui",         "present"};
    int i = static_cast<int>(phase);
    return i >= 0 && i < PhaseCount ? names[i] : "";
}

double FrameStats::SimulationMs() const {
    double sum = 0;
    // Relies on the enum order: a phase inserted anywhere before Layout is counted as simulation.
    for (int i = 0; i <= static_cast<int>(Phase::Layout); ++i)
        sum += phaseMs[i];
    return sum;
}

double FrameStats::WorkMs() const {
    return SimulationMs() + phaseMs[static_cast<int>(Phase::Render)] + phaseMs[static_cast<int>(Phase::Ui)];
}

std::string FrameStats::ToJson() const {
    std::string out;
    // The object is built in pieces through this buffer. snprintf cuts what does not fit, so a new
    // field must leave its piece within the size.
    char buf[160];
    std::snprintf(buf, sizeof buf, "{\"frame\":%lld,\"frameMs\":%.3f,\"workMs\":%.3f,\"simulationMs\":%.3f,",
                  static_cast<long long>(frame), frameMs, WorkMs(), SimulationMs());
    out += buf;
    out += "\"phasesMs\":{";
    for (int i = 0; i < PhaseCount; ++i) {
        std::snprintf(buf, sizeof buf, "%s\"%s\":%.3f", i ? "," : "", PhaseName(static_cast<Phase>(i)),
                      phaseMs[i]);
        out += buf;
    }
    std::snprintf(buf, sizeof buf,
                  "},\"drawCalls\":%d,\"shadowDrawCalls\":%d,\"uiDrawCalls\":%d,\"transparentDrawCalls\":%d,",
                  drawCalls, shadowDrawCalls, uiDrawCalls, transparentDrawCalls);
    out += buf;
    std::snprintf(buf, sizeof buf,
                  "\"transparentParts\":%d,\"shadowPasses\":%d,\"postPasses\":%d,\"triangles\":%d,"
                  "\"instances\":%d,",
                  transparentParts, shadowPasses, postPasses, triangles, instances);
    out += buf;
    std::snprintf(buf, sizeof buf, "\"visibleRenderers\":%d,\"culledRenderers\":%d,\"audioMs\":%.3f}",
                  visibleRenderers, culledRenderers, audioMs);
    out += buf;
    return out;
}

std::string FrameStats::Summary() const {
    char buf[200];
    std::snprintf(
        buf, sizeof buf,
        "%.1f ms frame, %.2f ms game, %.2f ms draw | %d draws (%d see-through, %d shadow, %d UI), %d tris",
        frameMs, SimulationMs(),
        phaseMs[static_cast<int>(Phase::Render)] + phaseMs[static_cast<int>(Phase::Ui)], drawCalls,
        transparentDrawCalls, shadowDrawCalls, uiDrawCalls, triangles);
    return buf;
}

// The old record must be finished before `current` and `start` are overwritten. The sink runs
// before the new start is read, so its time counts in neither frame.
void FrameStats::BeginFrame(int64_t frame) {
    Recorder& r = TheRecorder();
    Finish(r);
    r.current = FrameStats{};
    r.current.frame = frame;
    r.start = Clock::now();
    r.running = true;
}

void FrameStats::Flush() {
    Finish(TheRecorder());
}

FrameStats& FrameStats::Current() {
    return TheRecorder().current;
}

// The reference stays valid, but its contents change when the next frame finishes; copy the record
// to keep it.
const FrameStats& FrameStats::Last() {
    return TheRecorder().last;
}

void FrameStats::SetSink(std::function<void(const FrameStats&)> sink) {
    TheRecorder().sink = std::move(sink);
}

bool FrameStats::HasSink() {
    return static_cast<bool>(TheRecorder().sink);
}

// Adds rather than assigns, so several timers of one phase sum up within a frame: 2 ms and 3 ms
// give 5. The time goes to the record that is current when the timer ends.
void PhaseTimer::Add() {
    FrameStats::Current().phaseMs[static_cast<int>(_phase)] +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - _start).count();
}

} // namespace Engine
