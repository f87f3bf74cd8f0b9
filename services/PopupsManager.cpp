/*
 * Routes dialog requests through one private opener: the public open methods differ in the dialog
 * name, the animator trigger and the callback that fills the dialog's fields. The opener looks the
 * name up in a table built in Awake, so a request made before that finds no dialog. It then
 * records the opening order, from which the back key and the close methods pick their target. The
 * close methods end by rechecking whether a dialog is still open, which decides if the dimmer
 * goes.
 */
#include "services/PopupsManager.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "services/LanguageManager.h"
#include "services/PopupAgreement.h"
#include "services/PopupComfirmAd.h"
#include "services/PopupConfirm.h"
#include "services/PopupMessage.h"
#include "services/PopupPaymethod.h"
#include "services/PopupShop.h"

namespace game {

using platform::Log;

void PopupsManager::Awake() {
    if (!platform::ClaimSingleton(instance_, this)) return;
    for (const PopupData& row : _popups) {
        // The lookup runs on the table built so far, so a name that already leads to a live dialog
        // keeps its first row and the later one is dropped.
        if (GetPopup(row.myName)) {
            Log::Error("PopupsManager: el popup {0} esta dos veces en la lista", PopupNameText(row.myName));
            continue;
        }
        _popupsDictionary.push_back({row.myName, row.popup});
    }
    _anim = GetComponent<platform::Animator>();
    PopUpOpened(false);
}

void PopupsManager::OnDestroy() { platform::ReleaseSingleton(instance_, this); }

void PopupsManager::Update() {
    // The flag is tested first, so with no popup up the back key is not taken here. During the
    // close lock the press is taken but closes nothing.
    if (_popUpOpened && platform::Input::TakeBackKeyDown()) CloseLastPopUp();
}

void PopupsManager::PopUpOpened(bool value) {
    _popUpOpened = value;
    if (platform::Image* dim = _closePopUpImage.Get()) dim->SetEnabled(value);
}

// Null covers both a name that is not in the table and a dialog object that is gone, so callers
// need a single test.
PopupBase* PopupsManager::GetPopup(PopupName name) const {
    for (const Row& row : _popupsDictionary)
        if (row.name == name) return row.popup.Get();
    return nullptr;
}

// Closing does not remove a dialog from openOrder_, hence the isOpened test. With options then
// login recorded and login closed, the walk from the back skips login and returns options if it is
// still open.
PopupBase* PopupsManager::LastOpenPopup() const {
    for (auto it = openOrder_.rbegin(); it != openOrder_.rend(); ++it)
        if (PopupBase* p = it->Get(); p && p->isOpened) return p;
    // Dialogs shown by other means still count, in list order.
    PopupBase* last = nullptr;
    for (const Row& row : _popupsDictionary)
        if (PopupBase* p = row.popup.Get(); p && p->isOpened) last = p;
    return last;
}

void PopupsManager::SetTrigger(const std::string& trigger) {
    platform::Animator* anim = _anim.Get();
    // An empty trigger returns before the reset loop, so triggers still pending are left alone.
    if (!anim || trigger.empty()) return;
    // Dialogs opened in one frame (a search's waiting notice, then its refusal)
    // take the look of the last one: an earlier trigger still pending would
    // otherwise win, and a notice could show without its button.
    for (const platform::AnimatorParameter& p : anim->parameters())
        if (p.type == platform::AnimatorParameterType::Trigger && p.name != trigger) anim->ResetTrigger(p.name);
    anim->SetTrigger(trigger);
}

// False means the scene lacks the dialog and nothing was touched, the fill callback included.
// `closable` only sets what the lock leaves behind; a dialog's own refusal to close has to be set
// by `fill`.
bool PopupsManager::Open(PopupName name, const char* trigger, bool closable,
                         const std::function<void(PopupBase&)>& fill) {
    PopupBase* popup = GetPopup(name);
    if (!popup) {
        // Nothing changes: the dimmer would otherwise block the screen with no dialog.
        Log::Error("PopupsManager: la escena no tiene el popup {0}", PopupNameText(name));
        return false;
    }
    // The dialog on show gives way first, with its own closing behaviour: a
    // closable notice runs its action now, before this dialog is filled, so
    // the dialog the caller asked for is the one that ends up on top.
    if (PopupBase* last = LastOpenPopup()) last->ClosePopup();
    if (trigger) SetTrigger(trigger);
    PopUpOpened(true);
    // Filling comes before OpenPopup because a dialog may read its fields there: PopupPaymethod
    // turns price and currency into label and sprite at that point.
    if (fill) fill(*popup);
    popup->OpenPopup();
    // Drops dead references and the dialog's older entry, so a reopened dialog moves to the end:
    // [A, B] becomes [B, A] when A opens again.
    std::erase_if(openOrder_, [&](const platform::Ref<PopupBase>& r) { return !r || r.Get() == popup; });
    openOrder_.emplace_back(popup);
    // Earlier lock routines run on: each writes its own value when it ends.
    setClosable = StartCoroutine(SetClosable(closable, kCloseLockSeconds));
    return true;
}

// Locks CloseLastPopUp for `delay` seconds, then leaves canClose at `closable`; with false the
// lock stays on until something else writes it.
platform::Routine PopupsManager::SetClosable(bool closable, float delay) {
    canClose = false;
    co_await platform::WaitForSeconds{delay};
    canClose = closable;
}

void PopupsManager::OpenPopUpOptions() { Open(PopupName::OPTIONS, "activar_bg", true, {}); }
void PopupsManager::OpenPopupLogin(PopupLoginAccion accion) {
    Open(PopupName::LOGIN, accion == PopupLoginAccion::REGISTER ? "activar_register" : "activar_login", true,
         [accion](PopupBase& p) {
             if (auto* form = dynamic_cast<IPopupLogin*>(&p)) form->SetAccion(accion);
         });
}
void PopupsManager::OpenPopUpOnline() { Open(PopupName::ONLINE, nullptr, true, {}); }
void PopupsManager::OpenPopUpPlayerData() { Open(PopupName::PLAYERDATA, nullptr, true, {}); }

// `canBeClosed` is used twice: Open passes it to the lock, and the dialog keeps it for its own
// ClosePopup. The callback may capture by reference because Open runs it before returning.
void PopupsManager::OpenPopUpMessage(const std::string& text, std::function<void()> doSomething,
                                     bool canBeClosed, const std::string& anim) {
    Open(PopupName::MESSAGE, anim.c_str(), canBeClosed, [&](PopupBase& p) {
        // Set only after Open has asked the previous dialog to close, so a notice that is being
        // reused answers that request by its old flag.
        p.canBeClosed = canBeClosed;
        if (auto* m = dynamic_cast<PopupMessage*>(&p)) {
            if (platform::Text* t = m->menuText.Get()) t->text = text;
            m->doSomething = std::move(doSomething);
        }
    });
}

namespace {

// Serves both question dialogs, which share member names but are separate types. The handlers are
// moved out of the caller's variables, and an empty `no` still overwrites the one left by an
// earlier question.
template <class Question>
void FillQuestion(PopupBase& p, const std::string& text, std::function<void()>& yes, std::function<void()>& no) {
    if (auto* q = dynamic_cast<Question*>(&p)) {
        if (platform::Text* t = q->menuText.Get()) t->text = text;
        q->confirme = std::move(yes);
        q->denegate = std::move(no);
    }
}

}  // namespace

void PopupsManager::OpenPopUpConfirm(const std::string& text, std::function<void()> confirme,
                                     std::function<void()> denegate) {
    Open(PopupName::CONFIRMATION, "activar_confirmacion", true,
         [&](PopupBase& p) { FillQuestion<PopupConfirm>(p, text, confirme, denegate); });
}

void PopupsManager::OpenPopUpConfirmAd(const std::string& text, std::function<void()> confirme,
                                       std::function<void()> denegate) {
    Open(PopupName::CONFIRMATION_AD, "activar_comfirmacion_ad", true,
         [&](PopupBase& p) { FillQuestion<PopupComfirmAd>(p, text, confirme, denegate); });
}

void PopupsManager::OpenPopUpShop(CurrencyType currency) {
    Open(PopupName::SHOP, "activar_shop", true, [&](PopupBase& p) {
        auto* shop = dynamic_cast<PopupShop*>(&p);
        if (!shop) return;
        // Gold and gems have their own text; any other currency value gets the one that names
        // both.
        const char* key = currency == CurrencyType::Oro     ? "shop_not_gold"
                          : currency == CurrencyType::Gemas ? "shop_not_gems"
                                                            : "shop_not_gold_gems";
        if (platform::Text* t = shop->text.Get()) t->text = LanguageManager::Trad(key);
        if (platform::Text* t = shop->buttonText.Get()) t->text = LanguageManager::Trad("get_more");
    });
}

void PopupsManager::OpenPopupPaymethod(const std::string& buttonText, std::function<void()> action,
                                       std::function<void()> actionVideo, CurrencyType currency, int price,
                                       bool notPay) {
    Open(PopupName::PAYMETHOD, nullptr, true, [&](PopupBase& p) {
        auto* pay = dynamic_cast<PopupPaymethod*>(&p);
        if (!pay) return;
        // Each field is overwritten on every opening, so no action, price or notPay carries over
        // from the previous offer.
        pay->actionToDo = std::move(action);
        pay->actionToDoAfterVideo = std::move(actionVideo);
        pay->price = price;
        for (auto& label : pay->buttonText)
            if (platform::Text* t = label.Get()) t->text = buttonText;
        pay->notPay = notPay;
        pay->currencyToUse = currency;
    });
}

void PopupsManager::OpenPopUpAgreement(const std::string& /*text*/, std::function<void()> action) {
    Open(PopupName::AGREEMENT, nullptr, true, [&](PopupBase& p) {
        if (auto* a = dynamic_cast<PopupAgreement*>(&p)) a->confirmed = std::move(action);
    });
}

// The dimmer stays while any dialog is open, which covers a dialog that refused to close and one
// lying underneath.
void PopupsManager::AfterClose() {
    if (!AnyOpen()) PopUpOpened(false);
}

// With the lock off, AfterClose runs even when no dialog was found, so a dimmer left on without a
// dialog is cleared too.
void PopupsManager::CloseLastPopUp() {
    if (!canClose) return;
    if (PopupBase* last = LastOpenPopup()) last->ClosePopup();
    AfterClose();
}

void PopupsManager::ForceCloseLastPopUp() {
    if (PopupBase* last = LastOpenPopup()) last->ForceClosePopup();
    AfterClose();
}

void PopupsManager::ClosePopUp(PopupBase* popup) {
    // The isOpened test keeps a second press from running the closing behaviour again on a dialog
    // already closed.
    if (popup && popup->isOpened) popup->ClosePopup();
    AfterClose();
}

// Lifts the lock at once. The newest routine is stopped first, since its late write would
// otherwise replace the true set here.
void PopupsManager::CancelClosableCoroutine() {
    if (setClosable) platform::Engine::Current().StopRoutine(setClosable);
    setClosable = 0;
    canClose = true;
}

}  // namespace game
