#pragma once
// Sizes its own rectangle as a fraction of its parent on either axis, by anchors.
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"

namespace game {

class LayoutTamPorcentualRapida : public platform::Component, public platform::ILayoutController {
public:
    enum class VerticalAlignment { Bottom = 0, Center = 1, Top = 2 };
    enum class HorizontalAlignment { Left = 0, Center = 1, Right = 2 };

    LayoutTamPorcentualRapida() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    bool controlaVertical = false;
    float proporcionVertical = 1;
    VerticalAlignment alineacionVertical = VerticalAlignment::Center;
    bool controlaHorizontal = false;
    float proporcionHorizontal = 1;
    HorizontalAlignment alineacionHorizontal = HorizontalAlignment::Center;

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    // `align`: 0 start (left, bottom), 1 centre, 2 end.
    static void ProporcionAnchor(platform::RectTransform* rectT, int eje, float proporcion, int align);

    // Called by whoever resizes the rectangle or animates these fields.
    void OnRectTransformDimensionsChange() { Mark(); }
    void OnDidApplyAnimationProperties() { Mark(); }

protected:
    void OnEnable() override { Mark(); }
    void OnDisable() override { Mark(); }

private:
    void Mark();
};

}  // namespace game
