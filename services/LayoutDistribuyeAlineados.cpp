/*
 * Places the children that take part in layout along one axis, as a run with a gap between
 * neighbours or with evenly spaced centres. Repartir gathers them afresh on each call and writes
 * only their inset and size on that axis, keeping the size it measured.
 */
#include "services/LayoutDistribuyeAlineados.h"

namespace game {

using platform::RectTransform;

std::vector<RectTransform*> LayoutDistribuyeAlineados::JuntarHijosValidos() const {
    std::vector<RectTransform*> out;
    for (platform::GameObject* child : gameObject()->children()) {
        if (!child->activeSelf()) continue;
        auto* rt = child->GetComponent<RectTransform>();
        if (!rt) continue;
        auto* le = child->GetComponent<platform::LayoutElement>();
        // A disabled LayoutElement does not take its child out, even with ignoreLayout set.
        if (le && le->enabled() && le->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

void LayoutDistribuyeAlineados::Repartir() {
    auto* self = GetComponent<RectTransform>();
    if (!self) return;
    std::vector<RectTransform*> hijos = JuntarHijosValidos();
    if (hijos.empty()) return;

    const int eje = EjeInt();
    const platform::Vector2 tam = self->rect().size();
    const float D = platform::AxisOf(tam, eje);
    const float F = FactorOffsetInicialSobreEje();
    // Insets count from the left or the bottom, so in a column the first child is the lowest.
    const auto edge = eje == 0 ? platform::RectEdge::Left : platform::RectEdge::Bottom;
    const int n = static_cast<int>(hijos.size());
    auto size = [&](int i) { return platform::AxisOf(hijos[static_cast<size_t>(i)]->rect().size(), eje); };

    if (tipoDeSeparacion == Relacion::DistribucionAutomatica) {
        // A lone child is centred whatever F is, and n - 1 below is never zero.
        if (n == 1) {
            hijos[0]->SetInsetAndSizeFromParentEdge(edge, (D - size(0)) / 2, size(0));
            return;
        }
        // With D 300, sizes 60, 40 and 100, and F 1, gap is (300 - 80) / 2 = 110: centres fall at
        // 30, 140 and 250, and the outer children touch the edges. F 0 puts the outer centres on
        // the edges instead.
        const float gap = (D - F * (size(0) + size(n - 1)) / 2) / static_cast<float>(n - 1);
        float centro = F * size(0) / 2;
        for (int i = 0; i < n; ++i, centro += gap)
            hijos[static_cast<size_t>(i)]->SetInsetAndSizeFromParentEdge(edge, centro - size(i) / 2, size(i));
        return;
    }

    float g = 0;
    if (tipoDeSeparacion == Relacion::Proporcional)
        g = platform::AxisOf(tam, 1 - eje) * separacionProporcional;
    else if (tipoDeSeparacion == Relacion::ValorAbsoluto)
        g = separacionValorAbsoluto;
    float total = g * static_cast<float>(n - 1);
    for (int i = 0; i < n; ++i) total += size(i);
    // F shares out the free space: D 300, two children of 100 and g 20 leave 80, so F 0.5 starts
    // them at 40 and 160. Children longer than D make p negative for a positive F.
    float p = F * (D - total);
    for (int i = 0; i < n; ++i) {
        const float s = size(i);
        hijos[static_cast<size_t>(i)]->SetInsetAndSizeFromParentEdge(edge, p, s);
        p += s + g;
    }
}

void LayoutDistribuyeAlineados::SpreadAndMark() {
    Repartir();
    Mark();
}

void LayoutDistribuyeAlineados::Mark() {
    if (auto* rt = GetComponent<RectTransform>()) platform::LayoutRebuilder::MarkLayoutForRebuild(rt);
}

}  // namespace game
