/*
 * Makes no sound: each Play is kept as a record under its own id, which SetVoice and SetState then
 * edit and the queries at the end read back.
 */
#include "platform/audio/AudioBackend.h"

namespace Engine {

AudioBackend::VoiceId RecordingAudioBackend::Play(const std::shared_ptr<const AudioClip>& clip,
                                                  const VoiceParams& params) {
    // Without a clip no id is used up and nothing is recorded, so PlayedClips can read every
    // clip's name unchecked.
    if (!clip) return 0;
    VoiceId id = _next++;
    _voices[id] = Voice{id, clip, params, State::Playing};
    return id;
}

void RecordingAudioBackend::SetVoice(VoiceId voice, float gain, float pitch, bool loop) {
    auto it = _voices.find(voice);
    // A stopped voice keeps the parameters it ended with.
    if (it == _voices.end() || it->second.state == State::Stopped) return;
    it->second.params.gain = gain;
    it->second.params.pitch = pitch;
    it->second.params.loop = loop;
}

void RecordingAudioBackend::SetState(VoiceId voice, State state) {
    auto it = _voices.find(voice);
    // A stopped voice is over: it neither pauses nor resumes again.
    if (it == _voices.end() || it->second.state == State::Stopped) return;
    // Stopping only marks the record; it stays in the map.
    it->second.state = state;
}

const RecordingAudioBackend::Voice* RecordingAudioBackend::Find(VoiceId voice) const {
    auto it = _voices.find(voice);
    return it == _voices.end() ? nullptr : &it->second;
}

// The pointers lead into _voices, so later changes show through them.
std::vector<const RecordingAudioBackend::Voice*> RecordingAudioBackend::Playing() const {
    std::vector<const Voice*> out;
    for (const auto& [id, voice] : _voices)
        if (voice.state == State::Playing) out.push_back(&voice);
    return out;
}

// Voices count whatever their state, and a clip played twice is named twice.
std::vector<std::string> RecordingAudioBackend::PlayedClips() const {
    std::vector<std::string> out;
    for (const auto& [id, voice] : _voices)
        out.push_back(voice.clip->Name());
    return out;
}

} // namespace Engine
