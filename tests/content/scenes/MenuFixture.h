#pragma once
// A run from the first scene to the menu, with what a player does there: the
// popup layer's dialogs looked at as shown, the settings dialog opened by its
// button, fields typed, notices read, the game closed and started again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/state/MngCurrency.h"
#include "menu/PopupOptions.h"
#include "platform/store/Preferences.h"
#include "platform/ui/InputField.h"
#include "services/LanguageManager.h"
#include "services/PopupMessage.h"
#include "services/PopupsManager.h"
#include "tests/content/scenes/RoadFixture.h"
#include "tests/support/SaveOnDisk.h"

namespace boottest {

class MenuFixture : public RoadFixture {
protected:
    game::PopupsManager* Popups() { return game::PopupsManager::Instance(); }
    // The dialog of a kind when it is on the screen, else null.
    game::PopupBase* Shown(game::PopupName name) {
        game::PopupBase* p = Popups() ? Popups()->GetPopup(name) : nullptr;
        return p && p->isOpened ? p : nullptr;
    }
    game::PopupOptions* Options() { return Popups()->Get<game::PopupOptions>(game::PopupName::OPTIONS); }
    platform::GameObject* Find(const std::string& name) { return h->engine().FindObject(name, true); }
    void OpenSettings() {
        Tap(Find("BtnSettings"));
        ASSERT_NE(Shown(game::PopupName::OPTIONS), nullptr) << "the settings dialog did not open";
    }
    // Taps the field and types, as the keyboard does.
    void Type(platform::InputField* field, const std::string& text) {
        ASSERT_NE(field, nullptr);
        Tap(field->gameObject());
        field->TypeText(text);
    }
    // The notice on the screen: its text, or "" when none shows.
    std::string NoticeText() {
        auto* msg = Popups()->Get<game::PopupMessage>(game::PopupName::MESSAGE);
        return msg && msg->isOpened ? msg->menuText->text : "";
    }
    // The look the last notice asked for.
    std::string LastNoticeStyle() { return h->Notices().empty() ? "" : h->Notices().back().anim; }
    game::SaveData OnDisk() { return testsupport::SaveOnDisk(h->dataDir()); }
    // The game closed and started again on the same files, up to the menu;
    // `alsoBetween` resets more of what a new process would not keep.
    game::ControlSliderNiveles* RestartToMenu(const std::function<void()>& alsoBetween = {}) {
        RestartOnSameFiles([&] {
            game::MngCurrency::monedas = game::MngCurrency::gemas = 0;
            if (alsoBetween) alsoBetween();
        });
        platform::Preferences::Reload();  // the new run reads the copied store
        return Boot();
    }
};

}  // namespace boottest
