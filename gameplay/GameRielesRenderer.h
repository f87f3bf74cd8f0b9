#pragma once
// The note highway. The highway work draws it; so far it keeps what the level
// and the editor ask of it: the layout of the rails along the highway, the
// progress of an instant and the window of notes in view, which follows the song
// time pushed in by the timeline. The level shows and hides it by enabling this
// component.
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/timeline/ITimeControl.h"

namespace game {

class MngGameplay;

class GameRielesRenderer : public platform::Component, public platform::ITimeControl {
public:
    platform::Ref<MngGameplay> gameplay;
    float longitudTotal = 12;
    float offsetPuntoCero = 1;
    float espacioProporcionalEntreRieles = 0.05f;
    float factorAnchoNotas = 0.95f;

    double t = 0;
    int indiceMenorVisible = 0;
    int indiceMayorVisible = 0;

    MngGameplay* Gameplay() const;
    bool Invertir() const;
    double TiempoFuturoMostrado() const;
    // Rail width and half the note width, from the controller's highway width.
    float AnchoRieles() const;
    float RadioNotas() const { return AnchoRieles() * factorAnchoNotas * 0.5f; }
    float ProgresoDeTiempo(double tiempoBuscado) const;
    // The point of rail `riel` at a progress, in the hit line's frame.
    platform::Vector3 Pos3DEnDestinoSpace(float progresoNota, int riel) const;

    void SetTime(double time) override;
    void OnControlTimeStart() override;
    void OnControlTimeStop() override {}

protected:
    void Awake() override { wantsUpdate_ = wantsLateUpdate_ = false; }

private:
    float ZDestinoNotas() const;
};

}  // namespace game
