// OpenALBackend: plays voices on OpenAL sources (desktop OpenAL Soft, and the browser's built-in
// OpenAL in the web build). Clips are uploaded to a buffer on first play and released once the
// clip is gone. Streamed clips (music) play through a short queue of buffers that Update()
// refills a chunk at a time (AudioStreamFeed), so no whole track is ever uploaded. Sources come
// from a fixed pool; when every source is busy a new voice is dropped (with a debug line) rather
// than cutting one that plays.
#pragma once

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioStreamFeed.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Engine {

class OpenALBackend : public AudioBackend {
public:
    // Opens the default device. Machines without sound (no device, or no context) get the null
    // backend and one info line; the game then runs silent.
    static std::shared_ptr<AudioBackend> Create();
    ~OpenALBackend() override;

    const char* Name() const override { return "OpenAL"; }
    bool PlaysSamples() const override { return true; }
    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params) override;
    void SetVoice(VoiceId voice, float gain, float pitch, bool loop) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void Stop(VoiceId voice) override;
    void SetMasterGain(float gain) override;
    void Update() override;

    int ActiveVoices() const { return static_cast<int>(_voices.size()); }
    int BufferCount() const { return static_cast<int>(_buffers.size()); }

    static constexpr int kMaxSources = 32;

private:
    struct Device;
    explicit OpenALBackend(std::unique_ptr<Device> device);
    unsigned BufferFor(const std::shared_ptr<const AudioClip>& clip);
    void Release(VoiceId voice);

    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        unsigned id = 0;
    };
    // A streamed voice's queue: its buffers, those not queued now, and where the music comes from.
    struct Stream {
        explicit Stream(AudioStreamFeed f) : feed(std::move(f)) {}
        AudioStreamFeed feed;
        std::vector<unsigned> buffers;
        std::vector<unsigned> free;
        bool paused = false;
        int Queued() const { return static_cast<int>(buffers.size() - free.size()); }
    };
    struct Voice {
        unsigned source = 0;
        std::shared_ptr<const AudioClip> clip; // keeps the buffer alive while it plays
        std::unique_ptr<Stream> stream;        // streamed clips only
    };
    VoiceId PlayStream(unsigned source, const std::shared_ptr<const AudioClip>& clip,
                       const VoiceParams& params);
    // Queues chunks while the voice should get them; false once its stream has ended.
    void Feed(Voice& voice, double& spentMs);
    // A streamed voice has ended once its stream ran out and everything queued was heard.
    bool StreamFinished(Voice& voice);

    std::unique_ptr<Device> _device;
    std::unordered_map<uint64_t, Buffer> _buffers;
    std::unordered_map<VoiceId, Voice> _voices;
    std::vector<unsigned> _freeSources;
    int _sourceCount = 0;
    VoiceId _next = 1;
    bool _errorReported = false;
};

} // namespace Engine
