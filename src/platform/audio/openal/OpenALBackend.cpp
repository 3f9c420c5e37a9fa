/*
 * Plays clips as voices, each tying one OpenAL source to a clip under an id that callers keep.
 * Play takes a source from the pool and either attaches the clip's shared buffer or hands a
 * streamed clip to PlayStream, which gives the voice its own buffer queue. Update has to run
 * regularly: it refills those queues through Feed, returns the sources of ended voices to the pool
 * through Release, and deletes buffers whose clip is gone. Voice ids start at 1 and 0 means
 * nothing was started; calls with an id that has already been released do nothing.
 */
#include "platform/audio/openal/OpenALBackend.h"

#include "platform/core/FrameStats.h"
#include "platform/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <chrono>

namespace Engine {

// The device and its context, closed in reverse order of opening.
struct OpenALBackend::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ~Device() {
        // A context must not be current when it is destroyed, and a device can only be closed once
        // its contexts are gone. Either pointer may be null here, because Create drops a
        // half-opened Device on its failure paths.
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
    // The context has to be current before the constructor runs, since every al call acts on the
    // current context.
    if (!device->context || !alcMakeContextCurrent(device->context)) {
        Log::Info("Audio: the sound device cannot be used; running silent");
        return std::make_shared<NullAudioBackend>();
    }
    const ALCchar* name = alcGetString(device->device, ALC_DEVICE_SPECIFIER);
    Log::Info(std::string("Audio: OpenAL on ") + (name ? name : "the default device"));
    // The constructor is private, so make_shared could not reach it.
    return std::shared_ptr<AudioBackend>(new OpenALBackend(std::move(device)));
}

OpenALBackend::OpenALBackend(std::unique_ptr<Device> device) : _device(std::move(device)) {
    alListenerf(AL_GAIN, 1.0f);
    // Reading the error also clears it, so nothing left from setup is blamed on a later call.
    alGetError();
}

// Runs while the context is still current, because _device is destroyed only after this body.
// Sources are stopped and detached first, since OpenAL refuses to delete a buffer that is still
// attached to a source.
OpenALBackend::~OpenALBackend() {
    for (auto& [id, voice] : _voices) {
        alSourceStop(voice.source);
        alSourcei(voice.source, AL_BUFFER, 0);
        if (voice.stream)
            alDeleteBuffers(static_cast<ALsizei>(voice.stream->buffers.size()), voice.stream->buffers.data());
        _freeSources.push_back(voice.source);
    }
    _voices.clear();
    if (!_freeSources.empty())
        alDeleteSources(static_cast<ALsizei>(_freeSources.size()), _freeSources.data());
    for (auto& [clipId, buffer] : _buffers)
        alDeleteBuffers(1, &buffer.id);
    _buffers.clear();
}

// Returns the clip's buffer, uploading it on first use and sharing it between all voices of that
// clip. Returns 0 when the upload fails; a failure is not cached, so the next play tries again,
// but only the first one is logged.
unsigned OpenALBackend::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = _buffers.find(clip->Id());
    if (it != _buffers.end()) return it->second.id;
    // Clears any older error, so the check after the upload speaks for this upload alone.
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
    ALuint buffer = clip->IsStreamed() ? 0 : BufferFor(clip);
    if (buffer == 0 && !clip->IsStreamed()) return 0;

    // Sources are reclaimed only by Update, so a voice that ended since the last call may still
    // hold one. The caller's clip pointer keeps the buffer found above from being swept away here.
    if (_freeSources.empty()) Update();
    // The pool grows on demand, one source at a time. _sourceCount counts sources created, not
    // those in use, and never goes down because sources are recycled until shutdown.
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
    if (clip->IsStreamed()) return PlayStream(source, clip, params);

    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(source, AL_GAIN, std::clamp(params.gain, 0.0f, 1.0f));
    // OpenAL requires a pitch above zero, so a request of 0 plays at 0.01.
    alSourcef(source, AL_PITCH, std::clamp(params.pitch, 0.01f, 4.0f));
    alSourcei(source, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
    // Sounds are not placed in space: relative to the listener, at its position.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    // Keeps the offset inside the clip: 5 seconds into a 2 second clip becomes 2.
    alSourcef(source, AL_SEC_OFFSET, std::clamp(params.offset, 0.0f, clip->Length()));
    alSourcePlay(source);

    VoiceId id = _next++;
    _voices[id] = Voice{source, clip, nullptr};
    return id;
}

// Takes over a source already removed from the pool, so the failure path has to put it back or it
// would be lost.
AudioBackend::VoiceId OpenALBackend::PlayStream(unsigned source, const std::shared_ptr<const AudioClip>& clip,
                                                const VoiceParams& params) {
    auto stream = std::make_unique<Stream>(AudioStreamFeed(*clip, params.offset, params.loop));
    stream->buffers.resize(AudioStreamFeed::kQueueLength);
    alGetError();
    alGenBuffers(static_cast<ALsizei>(stream->buffers.size()), stream->buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        _freeSources.push_back(source);
        return 0;
    }
    // At first every buffer is free, so Queued() is 0.
    stream->free = stream->buffers;
    // A queued source must not loop on its own: the feed loops the music.
    alSourcei(source, AL_BUFFER, 0);
    alSourcef(source, AL_GAIN, std::clamp(params.gain, 0.0f, 1.0f));
    alSourcef(source, AL_PITCH, std::clamp(params.pitch, 0.01f, 4.0f));
    alSourcei(source, AL_LOOPING, AL_FALSE);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);

    VoiceId id = _next++;
    Voice& voice = _voices[id];
    voice.source = source;
    voice.clip = clip;
    voice.stream = std::move(stream);
    // The first chunks now, so it starts at once; the rest from Update.
    double spent = 0;
    Feed(voice, spent);
    // A source that has never played is in its initial state, which Feed does not restart, so it
    // is started here.
    alSourcePlay(source);
    return id;
}

// Takes back the buffers already heard, then queues new chunks while AudioStreamFeed::ShouldFeed
// allows it. spentMs carries the time used by the streams handled earlier, so they all draw on one
// running total.
void OpenALBackend::Feed(Voice& voice, double& spentMs) {
    Stream& s = *voice.stream;
    ALint processed = 0;
    alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint done = 0;
        alSourceUnqueueBuffers(voice.source, 1, &done);
        s.free.push_back(done);
    }
    // Leaving here also skips the restart at the end, so a paused voice stays silent.
    if (s.paused) return;
    const auto start = std::chrono::steady_clock::now();
    const double before = spentMs;
    while (!s.free.empty() && !s.feed.Ended() && AudioStreamFeed::ShouldFeed(s.Queued(), spentMs)) {
        const std::vector<int16_t>& chunk = s.feed.Next();
        if (!chunk.empty()) {
            // The buffer leaves the free list only once it is queued, so an empty chunk uses none
            // up. alBufferData copies the samples, so the chunk need not outlive the call.
            ALuint buffer = s.free.back();
            alBufferData(buffer, AL_FORMAT_MONO16, chunk.data(),
                         static_cast<ALsizei>(chunk.size() * sizeof(int16_t)), s.feed.SampleRate());
            alSourceQueueBuffers(voice.source, 1, &buffer);
            s.free.pop_back();
        }
        // Measured from this call's start and added to the earlier total: 2 ms before and 1.5 ms
        // here give 3.5, of which only 1.5 goes to audioMs.
        spentMs = before +
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    FrameStats::Current().audioMs += spentMs - before;
    // Ran dry (a long frame, the page away): start again with what is queued now.
    ALint state = 0;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED && s.Queued() > 0) alSourcePlay(voice.source);
}

bool OpenALBackend::StreamFinished(Voice& voice) {
    ALint state = 0;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    // Both tests are needed: a stopped source may only have run dry, and an ended feed may still
    // have chunks waiting to be heard.
    return voice.stream->feed.Ended() && state == AL_STOPPED;
}

void OpenALBackend::SetVoice(VoiceId voice, float gain, float pitch, bool loop) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    alSourcef(it->second.source, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
    alSourcef(it->second.source, AL_PITCH, std::clamp(pitch, 0.01f, 4.0f));
    // Looping the source itself would repeat just the queued chunks, so a stream's loop flag goes
    // to its feed.
    if (it->second.stream)
        it->second.stream->feed.SetLoop(loop);
    else
        alSourcei(it->second.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenALBackend::Pause(VoiceId voice) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    alSourcePause(it->second.source);
    if (it->second.stream) it->second.stream->paused = true;
}

void OpenALBackend::Resume(VoiceId voice) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    if (it->second.stream) it->second.stream->paused = false;
    ALint state = 0;
    alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    // Only a paused source is started, so resuming a playing voice does not rewind it. A stream
    // that had stopped is picked up by the next Feed instead.
    if (state == AL_PAUSED) alSourcePlay(it->second.source);
}

void OpenALBackend::Stop(VoiceId voice) {
    Release(voice);
}

void OpenALBackend::Release(VoiceId voice) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    alSourceStop(it->second.source);
    alSourcei(it->second.source, AL_BUFFER, 0); // also unqueues a stream's buffers
    // A stream's buffers belong to its voice alone and go with it; a plain clip's buffer stays in
    // _buffers for the next play.
    if (const auto& stream = it->second.stream)
        alDeleteBuffers(static_cast<ALsizei>(stream->buffers.size()), stream->buffers.data());
    _freeSources.push_back(it->second.source);
    _voices.erase(it);
}

void OpenALBackend::SetMasterGain(float gain) {
    alListenerf(AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
}

void OpenALBackend::Update() {
    // Ids are collected first because Release erases from _voices, which would break the loop over
    // it.
    std::vector<VoiceId> finished;
    double spentMs = 0; // shared by every stream this frame
    for (auto& [id, voice] : _voices) {
        if (voice.stream) {
            Feed(voice, spentMs);
            if (StreamFinished(voice)) finished.push_back(id);
            continue;
        }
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
