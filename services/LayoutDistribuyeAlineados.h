#pragma once
// Spreads its direct children along one axis of its rectangle, with a fixed or
// proportional gap, or with their centres evenly spaced; the cross axis is left alone.
#include <vector>

#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"

namespace game {

class LayoutDistribuyeAlineados : public platform::Component, public platform::ILayoutController {
public:
    enum class Relacion { Proporcional = 0, ValorAbsoluto = 1, DistribucionAutomatica = 2 };

    LayoutDistribuyeAlineados() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    platform::RectAxis ejeDeDistribucion = platform::RectAxis::Horizontal;
    float alineacionHorizontal = 0.5f;
    float alineacionVertical = 0.5f;
    Relacion tipoDeSeparacion = Relacion::Proporcional;
    float separacionValorAbsoluto = 0;
    float separacionProporcional = 0;

    // Any axis but vertical counts as horizontal.
    int EjeInt() const { return ejeDeDistribucion == platform::RectAxis::Vertical ? 1 : 0; }
    int AntiEjeInt() const { return 1 - EjeInt(); }
    float FactorOffsetInicialSobreEje() const {
        return alineacionVertical * EjeInt() + alineacionHorizontal * AntiEjeInt();
    }
    float FactorOffsetInicialSobreAntiEje() const {
        return alineacionVertical * AntiEjeInt() + alineacionHorizontal * EjeInt();
    }

    void SetLayoutHorizontal() override {
        if (EjeInt() == 0) Repartir();
    }
    void SetLayoutVertical() override {
        if (EjeInt() == 1) Repartir();
    }
    void Repartir();
    std::vector<platform::RectTransform*> JuntarHijosValidos() const;

    // The platform sends no size or animation notices yet; whoever resizes the
    // rectangle or animates these fields calls these.
    void OnRectTransformDimensionsChange() { SpreadAndMark(); }
    void OnDidApplyAnimationProperties() { SpreadAndMark(); }

protected:
    void OnEnable() override { Mark(); }
    void OnDisable() override { Mark(); }

private:
    void SpreadAndMark();
    void Mark();
};

}  // namespace game
