/*
 * Turns a proportion and an alignment into anchors, so the rectangle follows its parent's size
 * without being measured. Each layout setter handles one axis and leaves it alone unless its
 * control flag is set.
 */
#include "services/LayoutTamPorcentualRapida.h"

namespace game {

using platform::RectTransform;

void LayoutTamPorcentualRapida::ProporcionAnchor(RectTransform* rectT, int eje, float proporcion, int align) {
    if (!rectT) return;
    const float a = static_cast<float>(align);
    platform::Vector2 min = rectT->anchorMin, max = rectT->anchorMax;
    // The part not covered, 1 - proporcion, is split between both sides by the alignment.
    // Proportion 0.4 gives anchors 0.3 to 0.7 when centred, and 0.6 to 1 with align 2.
    platform::SetAxisOf(min, eje, (1 - proporcion) * a * 0.5f);
    platform::SetAxisOf(max, eje, 1 - (1 - proporcion) * (2 - a) * 0.5f);
    rectT->SetAnchors(min, max);
    platform::Vector2 offMin = rectT->offsetMin(), offMax = rectT->offsetMax();
    // Zero offsets make the rectangle match its anchors on this axis; the other axis gets back the
    // offsets just read.
    platform::SetAxisOf(offMin, eje, 0);
    platform::SetAxisOf(offMax, eje, 0);
    rectT->SetOffsetMin(offMin);
    rectT->SetOffsetMax(offMax);
}

void LayoutTamPorcentualRapida::SetLayoutHorizontal() {
    if (controlaHorizontal)
        ProporcionAnchor(GetComponent<RectTransform>(), 0, proporcionHorizontal,
                         static_cast<int>(alineacionHorizontal));
}

void LayoutTamPorcentualRapida::SetLayoutVertical() {
    if (controlaVertical)
        ProporcionAnchor(GetComponent<RectTransform>(), 1, proporcionVertical,
                         static_cast<int>(alineacionVertical));
}

void LayoutTamPorcentualRapida::Mark() {
    if (auto* rt = GetComponent<RectTransform>()) platform::LayoutRebuilder::MarkLayoutForRebuild(rt);
}

}  // namespace game
