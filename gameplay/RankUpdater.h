#pragma once
// The online rank widget: a rank's icon, name and progress bar. A change of
// rank points is set and saved at once; the widget then counts its display
// toward the new total one point a frame, changing name and icon as each
// boundary is crossed, so leaving early never changes the points.
#include <functional>

#include "core/content/RanksList.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace game {

class RankUpdater : public platform::Component {
public:
    RankUpdater() { wantsUpdate_ = wantsLateUpdate_ = false; }

    platform::Ref<platform::Text> _rankName;
    platform::Ref<platform::Image> _rankIcon;
    platform::Ref<platform::Image> _rankProgressBar;
    const RankData* currentRank = nullptr;
    int _corrutine = 0;
    std::function<void()> _afterUpdate = [] {};

    // Shows the rank of the player's points.
    void CheckRank();
    // Sets the points to `progressValue` (never below 0), saves, and counts the
    // display there; `afterUpdate` runs when the count ends. `delay` waits
    // 2.5 s before counting.
    void UpdateProgress(int progressValue, std::function<void()> afterUpdate, bool delay);
    // Counts the display from `desde` to `hasta` without touching the points.
    void Animar(int desde, int hasta, std::function<void()> afterUpdate, bool delay);
    // The points the widget shows now.
    int PuntosMostrados() const { return mostrados_; }
    // The bar's fill for `points` in its rank: 1 at the top rank.
    static float Relleno(const RanksList& ranks, int points);
    // "<rank name> I|II|III".
    static std::string Nombre(const RankData& rank);

private:
    void Mostrar(int points);
    platform::Routine UpdateBar(int progressValue, bool delay);
    int mostrados_ = 0;
};

}  // namespace game
