#pragma once
// The song timeline's audio track: the song's source follows the timeline
// (play, pause, seeks of a rewind and of the editor, the slow-down of a loss),
// and while a sound device mixes it the timeline takes its time from the audio
// being heard (mixed, less what the device still holds), so notes and music
// cannot drift apart. Without a device, or without audio,
// the timeline keeps game time.
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/timeline/ITimeControl.h"
#include "platform/timeline/Timeline.h"

namespace game {

class SongAudioTrack : public platform::Component, public platform::ITimeControl {
public:
    platform::Ref<platform::Timeline> timeline;
    platform::Ref<platform::AudioSource> source;

    // Hooks the timeline's clock and this track into the timeline.
    void Conectar();
    // The time the timeline moves to this frame while playing.
    double Reloj() const;
    // True while the mixed audio is the clock.
    bool SigueAlAudio() const;

    void OnControlTimeStart() override {}
    void OnControlTimeStop() override;
    void SetTime(double time) override;

protected:
    void Awake() override { wantsUpdate_ = wantsLateUpdate_ = false; }
    void OnDestroy() override;

private:
    void Arrancar();
    // Puts the music where it is heard at `time`.
    void Buscar(double time);
    int playedListener_ = 0;
    // The time the clock last gave the timeline.
    mutable double entregado_ = -1;
};

}  // namespace game
