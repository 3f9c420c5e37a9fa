// FrameStats: what each frame cost, one record per frame. The scene times its phases, the host
// times drawing and presenting and copies the renderer's counts in; the record of frame N is
// complete when frame N+1 begins (its frame time is the wall time between the two starts), and
// is then handed to the sink (the `--stats FILE` writer, the browser's hook) and kept as Last()
// for the debug console's overlay.
//
// Timing a phase costs two clock reads; nothing here allocates per frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace Engine {

struct FrameStats {
    enum class Phase {
        Input,      // pointer dispatch to widgets
        Starts,     // pending first-frame steps
        Contacts,   // trigger contacts
        Update,     // per-frame steps
        Timed,      // tweens, delayed calls, routines
        LateUpdate, // after-update steps (cameras)
        EndOfFrame, // end-of-frame waits
        Destroy,    // deferred destruction
        Layout,     // UI layout
        Render,     // collecting and submitting the 3D frame
        Ui,         // building and submitting the UI
        Present,    // waiting for the frame to reach the screen
        Count
    };
    static constexpr int PhaseCount = static_cast<int>(Phase::Count);
    static const char* PhaseName(Phase phase);

    int64_t frame = 0;
    double frameMs = 0; // wall time from this frame's start to the next one's
    double phaseMs[PhaseCount] = {};
    // Of the end-of-frame phase: rendering streamed music into its queued buffers.
    double audioMs = 0;

    // Drawing (zero where nothing draws).
    int drawCalls = 0;            // every draw call: 3D, shadows, UI
    int shadowDrawCalls = 0;      // of which in shadow passes
    int uiDrawCalls = 0;          // of which for the UI
    int transparentDrawCalls = 0; // of which for see-through parts
    int transparentParts = 0;     // see-through mesh parts drawn
    int shadowPasses = 0;         // shadow maps drawn this frame (a cached map counts 0)
    int postPasses = 0;           // full-screen passes over the 3D picture (one draw each)
    int triangles = 0;
    int instances = 0;
    int visibleRenderers = 0;
    int culledRenderers = 0;

    // CPU time of the game's own work: every phase but Present.
    double WorkMs() const;
    double SimulationMs() const; // the scene's phases, Input to Layout
    // One JSON object on one line: {"frame":..,"frameMs":..,"phases":{..},"drawCalls":..,...}.
    std::string ToJson() const;
    // One short line for the overlay.
    std::string Summary() const;

    // --- the recorder (one per program; the game runs one loop)
    // Starts frame `frame`: finishes the record of the one before and hands it to the sink.
    static void BeginFrame(int64_t frame);
    // Finishes the frame in progress now (at exit), so the last record is not lost.
    static void Flush();
    static FrameStats& Current();
    static const FrameStats& Last();
    // Receives every finished record; empty: none.
    static void SetSink(std::function<void(const FrameStats&)> sink);
    static bool HasSink();
};

// Adds the time of its own lifetime to a phase of the current record.
class PhaseTimer {
public:
    explicit PhaseTimer(FrameStats::Phase phase) : _phase(phase), _timing(_enabled) {
        if (_timing) _start = std::chrono::steady_clock::now();
    }
    ~PhaseTimer() {
        if (_timing) Add();
    }
    PhaseTimer(const PhaseTimer&) = delete;
    PhaseTimer& operator=(const PhaseTimer&) = delete;

    // Off, timers read no clock and add nothing: for runs whose phase times nobody reads (headless,
    // without statistics), where the clock reads are a measurable part of a frame.
    static void SetEnabled(bool enabled) { _enabled = enabled; }

private:
    void Add();

    static inline bool _enabled = true;
    FrameStats::Phase _phase;
    bool _timing;
    std::chrono::steady_clock::time_point _start;
};

} // namespace Engine
