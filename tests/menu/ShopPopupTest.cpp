// The not-enough-currency notice on the menu: its button takes the player to
// the hub's shop screen and the notice goes.
#include "services/PopupShop.h"

#include "tests/menu/MenuFixture.h"

namespace menutest {
namespace {

using game::CurrencyType;
using game::MainMenuManager;
using game::PopupName;

class ShopPopupTest : public MenuFixture {};

TEST_F(ShopPopupTest, ItsButtonSwitchesTheHubToTheShopScreenAndCloses) {
    for (CurrencyType currency : {CurrencyType::Oro, CurrencyType::Gemas}) {
        SCOPED_TRACE(static_cast<int>(currency));
        Open();
        ASSERT_EQ(menu->ActualScreenIndex(), MainMenuManager::kHomeScreen);
        popups->OpenPopUpShop(currency);
        h->Frames(1);
        ASSERT_TRUE(platform::EventSystem::current()->ClickObject(
            popups->gameObject()->FindChild("PopupShop/Tienda")));
        h->Frames(1);
        EXPECT_EQ(menu->ActualScreenIndex(), game::PopupShop::kShopScreen);
        EXPECT_EQ(menu->ActivoActual()->gameObject()->name(), "PantallaTienda");
        EXPECT_FALSE(popups->GetPopup(PopupName::SHOP)->isOpened);
        EXPECT_FALSE(popups->PopUpOpened());
        ASSERT_TRUE(h->RunUntil([&] { return menu->CanSwipe(); }, 120));
        EXPECT_EQ(menu->ActualScreenIndex(), 0);
    }
}

}  // namespace
}  // namespace menutest
