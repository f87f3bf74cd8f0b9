#pragma once
// The results screen's reward popups: the chest, the top-ten position and the
// online winner's chest, laid over the results and wired to them.

namespace game {

class UIPuntajeFinal;

void ConstruirPopupsDePremio(UIPuntajeFinal* results);

}  // namespace game
