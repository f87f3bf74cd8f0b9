#include "content/scenes/SongAudioTrack.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMixer.h"
#include "platform/engine/Time.h"

namespace game {

namespace {
// A source this far from the timeline is put back in step (a rewind, a jump).
constexpr double kDesfaseMaximo = 0.03;
// Below a sample apart: the time the audio clock itself gave.
constexpr double kMismoInstante = 1e-6;
}  // namespace

void SongAudioTrack::Conectar() {
    platform::Timeline* tl = timeline.Get();
    if (!tl) return;
    platform::Ref<SongAudioTrack> self(this);
    tl->audioClock = [self] {
        SongAudioTrack* t = self.Get();
        return t ? t->Reloj() : 0.0;
    };
    playedListener_ = tl->played.AddListener([self] {
        if (SongAudioTrack* t = self.Get()) t->Arrancar();
    });
    tl->AddTimeControlTarget(this);
}

void SongAudioTrack::OnDestroy() {
    if (platform::Timeline* tl = timeline.Get()) {
        tl->audioClock = nullptr;
        tl->played.RemoveListener(playedListener_);
    }
}

bool SongAudioTrack::SigueAlAudio() const {
    platform::AudioSource* s = source.Get();
    return s && s->clip() && s->isPlaying() && platform::AudioMixer::Instance().deviceAttached();
}

double SongAudioTrack::Reloj() const {
    platform::Timeline* tl = timeline.Get();
    if (!tl) return 0;
    double t = tl->time() + platform::Time::deltaTime() * tl->speed();
    if (SigueAlAudio()) {
        // What is heard now; the device's timing jitters by a little, and the
        // song never steps back for it.
        t = std::max(source.Get()->HeardTime(), entregado_);
    }
    entregado_ = t;
    return t;
}

void SongAudioTrack::Arrancar() {
    platform::AudioSource* s = source.Get();
    platform::Timeline* tl = timeline.Get();
    if (!s || !tl || !s->clip()) return;
    if (tl->time() >= s->clip()->length()) return;
    s->SetPitch(static_cast<float>(std::max(tl->speed(), 0.0)));
    Buscar(tl->time());
    if (!s->isPlaying()) s->Play();
}

void SongAudioTrack::Buscar(double time) {
    platform::AudioSource* s = source.Get();
    // What the device already holds plays first, so the music starts that far
    // on and is heard at `time` from now.
    s->SetTime(static_cast<float>(time + s->HeardLead()));
    entregado_ = time;
}

void SongAudioTrack::SetTime(double time) {
    platform::AudioSource* s = source.Get();
    platform::Timeline* tl = timeline.Get();
    if (!s || !tl || !s->clip()) return;
    s->SetPitch(static_cast<float>(std::max(tl->speed(), 0.0)));
    bool tocando = tl->state() == platform::PlayState::Playing;
    if (!tocando) {
        if (s->isPlaying()) s->Pause();
        if (std::fabs(s->DspTime() - time) > kDesfaseMaximo) s->SetTime(static_cast<float>(time));
        entregado_ = time;
        return;
    }
    if (time >= s->clip()->length()) return;
    if (!s->isPlaying()) {
        Arrancar();
    } else if (SigueAlAudio()) {
        // The clock gave the audio's time; any other time was set on purpose (a
        // jump, the song slider, a clear), and the music goes there with it.
        if (std::fabs(entregado_ - time) > kMismoInstante) Buscar(time);
    } else if (std::fabs(s->DspTime() - time) > kDesfaseMaximo) {
        // On game time the two drift by rounding; kept in step here.
        s->SetTime(static_cast<float>(time));
    }
}

void SongAudioTrack::OnControlTimeStop() {
    if (platform::AudioSource* s = source.Get()) s->Stop();
}

}  // namespace game
