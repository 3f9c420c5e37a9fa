// AudioInfoData: the sound effects by kind ("Data/AudioInfoData"), stored as two parallel lists
// (keyData, valueData). A kind without an entry is silent.
#pragma once

#include "game/flow/SerializedDictionary.h"
#include "game/services/AudioRequest.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"

namespace Game {

struct AudioClipInfo {
    Engine::AssetRef<Engine::AudioClip> audioClip;
    // Volume of the kind's source and scale of each play, so a play is heard at volume².
    float volume = 1;
    float pitch = 1;
    // Seconds that must pass between two plays of the kind; 0 or less is no limit.
    float window = 0;

    static void Reflect(Engine::TypeBuilder<AudioClipInfo>& t) {
        t.Field("audioClip", &AudioClipInfo::audioClip)
            .Field("volume", &AudioClipInfo::volume)
            .Field("pitch", &AudioClipInfo::pitch)
            .Field("window", &AudioClipInfo::window);
    }
};

class AudioDictionary : public SerializedDictionary<AudioType, AudioClipInfo> {
public:
    static void Reflect(Engine::TypeBuilder<AudioDictionary>& t) { ReflectDictionary(t); }
};

class AudioInfoData : public Engine::DataAsset {
public:
    AudioDictionary audioInfos;

    static void Reflect(Engine::TypeBuilder<AudioInfoData>& t) {
        t.Field("audioInfos", &AudioInfoData::audioInfos);
    }
};

} // namespace Game
