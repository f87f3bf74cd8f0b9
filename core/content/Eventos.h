#pragma once
// Events that carry notes and combo tiers.
#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/LevelData.h"
#include "platform/engine/Event.h"

namespace game {

using EventoInt = platform::Event<int>;
using EventoFloat = platform::Event<float>;

using EventoNota = platform::Event<LevelData::Nota*>;
// A long note being held and the seconds it had been held before this frame.
using EventoNotaDouble = platform::Event<LevelData::Nota*, double>;
// The previous tier and the new one; either may be null.
using EventoBonusBonus = platform::Event<const DefinicionDePuntajesCombosEtc::ComboBonus*,
                                         const DefinicionDePuntajesCombosEtc::ComboBonus*>;

}  // namespace game
