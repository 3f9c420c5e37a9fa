#include "platform/audio/openal/OpenALBackend.h"

#include "platform/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

namespace Engine {

// The device and its context, closed in reverse order of opening.
struct OpenALBackend::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ~Device() {
        if (context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

std::shared_ptr<AudioBackend> OpenALBackend::Create() {
    auto device = std::make_unique<Device>();
    device->device = alcOpenDevice(nullptr);
    if (!device->device) {
        Log::Info("Audio: no sound device; running silent");
        return std::make_shared<NullAudioBackend>();
    }
    device->context = alcCreateContext(device->device, nullptr);
    if (!device->context || !alcMakeContextCurrent(device->context)) {
        Log::Info("Audio: the sound device cannot be used; running silent");
        return std::make_shared<NullAudioBackend>();
    }
    const ALCchar* name = alcGetString(device->device, ALC_DEVICE_SPECIFIER);
    Log::Info(std::string("Audio: OpenAL on ") + (name ? name : "the default device"));
    return std::shared_ptr<AudioBackend>(new OpenALBackend(std::move(device)));
}

OpenALBackend::OpenALBackend(std::unique_ptr<Device> device) : _device(std::move(device)) {
    alListenerf(AL_GAIN, 1.0f);
    alGetError();
}

OpenALBackend::~OpenALBackend() {
    for (auto& [id, voice] : _voices) {
        alSourceStop(voice.source);
        alSourcei(voice.source, AL_BUFFER, 0);
        _freeSources.push_back(voice.source);
    }
    _voices.clear();
    if (!_freeSources.empty())
        alDeleteSources(static_cast<ALsizei>(_freeSources.size()), _freeSources.data());
    for (auto& [clipId, buffer] : _buffers)
        alDeleteBuffers(1, &buffer.id);
    _buffers.clear();
}

unsigned OpenALBackend::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = _buffers.find(clip->Id());
    if (it != _buffers.end()) return it->second.id;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const auto& samples = clip->Samples();
    alBufferData(buffer, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(int16_t)), clip->SampleRate());
    if (ALenum error = alGetError(); error != AL_NO_ERROR) {
        if (!_errorReported)
            Log::Error("Audio: cannot upload clip '" + clip->Name() + "' (OpenAL error " +
                       std::to_string(error) + ")");
        _errorReported = true;
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    _buffers[clip->Id()] = Buffer{clip, buffer};
    return buffer;
}

AudioBackend::VoiceId OpenALBackend::Play(const std::shared_ptr<const AudioClip>& clip,
                                          const VoiceParams& params) {
    if (!clip || clip->FrameCount() == 0) return 0;
    ALuint buffer = BufferFor(clip);
    if (buffer == 0) return 0;

    if (_freeSources.empty()) Update();
    if (_freeSources.empty() && _sourceCount < kMaxSources) {
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() == AL_NO_ERROR) {
            _freeSources.push_back(source);
            ++_sourceCount;
        }
    }
    if (_freeSources.empty()) {
        Log::Debug("Audio: every source is busy; '" + clip->Name() + "' is dropped");
        return 0;
    }
    ALuint source = _freeSources.back();
    _freeSources.pop_back();

    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(source, AL_GAIN, std::clamp(params.gain, 0.0f, 1.0f));
    alSourcef(source, AL_PITCH, std::clamp(params.pitch, 0.01f, 4.0f));
    alSourcei(source, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
    // Sounds are not placed in space: relative to the listener, at its position.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_SEC_OFFSET, std::clamp(params.offset, 0.0f, clip->Length()));
    alSourcePlay(source);

    VoiceId id = _next++;
    _voices[id] = Voice{source, clip};
    return id;
}

void OpenALBackend::SetVoice(VoiceId voice, float gain, float pitch, bool loop) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    alSourcef(it->second.source, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
    alSourcef(it->second.source, AL_PITCH, std::clamp(pitch, 0.01f, 4.0f));
    alSourcei(it->second.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenALBackend::Pause(VoiceId voice) {
    auto it = _voices.find(voice);
    if (it != _voices.end()) alSourcePause(it->second.source);
}

void OpenALBackend::Resume(VoiceId voice) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    ALint state = 0;
    alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) alSourcePlay(it->second.source);
}

void OpenALBackend::Stop(VoiceId voice) {
    Release(voice);
}

void OpenALBackend::Release(VoiceId voice) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    alSourceStop(it->second.source);
    alSourcei(it->second.source, AL_BUFFER, 0);
    _freeSources.push_back(it->second.source);
    _voices.erase(it);
}

void OpenALBackend::SetMasterGain(float gain) {
    alListenerf(AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
}

void OpenALBackend::Update() {
    std::vector<VoiceId> finished;
    for (auto& [id, voice] : _voices) {
        ALint state = 0;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) finished.push_back(id);
    }
    for (VoiceId id : finished)
        Release(id);
    // Buffers of clips that are gone: no voice can use them (a voice holds its clip).
    for (auto it = _buffers.begin(); it != _buffers.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.id);
            it = _buffers.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Engine
