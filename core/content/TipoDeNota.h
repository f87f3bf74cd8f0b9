#pragma once
// The kind of a note as the scoring tables see it; LevelData::TipoDeNota names it.
// Kept apart so the scoring rules need not include the chart.

namespace game {

enum class TipoDeNota {
    SinNota = 0,      // a press where no note is: a wrong tap
    Simple = 1,       // tap note
    Larga = 2,        // long note
    ColaDeLarga = 3,  // the held part of a long note, counted per held second
};

constexpr int kCantidadTiposDeNota = 4;

}  // namespace game
