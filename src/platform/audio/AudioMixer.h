// AudioMixer: the listener side of the audio module: which backend sounds are played on, the
// master volume and the global mute. Muting silences every voice at once (they keep running, so
// unmuting resumes them where they are).
#pragma once

#include "platform/audio/AudioBackend.h"

#include <memory>

namespace Engine {

class AudioMixer {
public:
    // The installed backend; the null backend until the app installs another.
    static AudioBackend& Backend();
    static void Install(std::shared_ptr<AudioBackend> backend);
    // Changes with every Install: voices started on an earlier backend are gone.
    static uint32_t Generation();

    static void SetMuted(bool muted);
    static bool IsMuted();
    // 0..1 (clamped).
    static void SetMasterVolume(float volume);
    static float MasterVolume();
    // What the backend's master gain is: 0 when muted, else the master volume.
    static float EffectiveGain();
};

} // namespace Engine
