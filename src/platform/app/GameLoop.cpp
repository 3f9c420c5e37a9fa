/*
 * Runs one frame as a fixed sequence, and repeats it for headless runs. The hook and the recorder
 * come before input is read, the stores are flushed after the scene has run, and afterFrame comes
 * last.
 */
#include "platform/app/GameLoop.h"

#include "platform/app/Replay.h"
#include "platform/core/DeviceClock.h"
#include "platform/core/FrameStats.h"
#include "platform/input/Input.h"
#include "platform/services/LocalNotifications.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/SaveFileStore.h"

namespace Engine {

void GameLoop::Frame(float realDelta) {
    int64_t frame = _scene.FrameCount() + 1;
    FrameStats::BeginFrame(frame);
    if (beforeFrame) beforeFrame(frame);
    if (recorder) recorder->OnFrame(frame, realDelta);
    Input::BeginFrame();
    _scene.RunFrame(realDelta);
    // At most one write per frame, only when something changed.
    PreferenceStore::Current().Flush();
    SaveFileStore::Current().Flush();
    LocalNotifications::Current().Update();
    if (afterFrame) afterFrame(frame);
}

void RunHeadless(GameLoop& loop, int frames, const std::function<bool()>& keepGoing) {
    // A clock that is already manual keeps its date; otherwise it is pinned to the present one,
    // and Advance moves it from there.
    if (!DeviceClock::IsManual()) DeviceClock::SetNow(DeviceClock::Now());
    for (int i = 0; frames < 0 || i < frames; ++i) {
        if (keepGoing && !keepGoing()) break;
        DeviceClock::Advance(FixedStep);
        loop.Frame(FixedStep);
    }
}

} // namespace Engine
