/*
 * Shows a leaderboard position, with a medal for the podium, and closes on a tap. Show fills the
 * texts and activates the object; Touch goes through Hide, which deactivates it and notifies the
 * results screen.
 */
#include "gameplay/PopRanking.h"

#include "gameplay/UIPuntajeFinal.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"

namespace game {

void PopRanking::Awake() {
    wantsUpdate_ = wantsLateUpdate_ = false;
    // An animator assigned beforehand is kept; the object's own is the fallback.
    if (!anim.Get()) anim = GetComponent<platform::Animator>();
}

void PopRanking::Show(int position) {
    rankMostrado = position;
    if (platform::Text* t = textTitle.Get()) t->text = LanguageManager::Trad("score_new_highscore");
    static const char* const kTextos[] = {"score_first", "score_second", "score_third"};
    const std::string* medallas[] = {&spriteFirst, &spriteSecond, &spriteThird};
    // Guards both table look-ups: position 2 reads index 1 of each, while position 7 hides the
    // medal and takes the top-ten text.
    bool podio = position >= 1 && position <= 3;
    if (platform::Image* m = thumbMedal.Get()) {
        if (podio) m->sprite = *medallas[position - 1];
        m->gameObject()->SetActive(podio);
    }
    if (platform::Text* t = textRanking.Get())
        t->text = LanguageManager::Trad(podio ? kTextos[position - 1] : "score_top10");
    gameObject()->SetActive(true);
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(AudioId::CofreStart);
}

// Touch and Hide share the close; `hidden` makes it run once.
void PopRanking::Touch() { Hide(); }

void PopRanking::Hide() {
    if (hidden) return;
    hidden = true;
    EndHiding();
}

void PopRanking::Open() {
    if (!open && !hidden) open = true;
}

void PopRanking::EndHiding() {
    gameObject()->SetActive(false);
    if (UIPuntajeFinal* u = uiPuntajeFinal.Get()) u->RewardClosed(false);
}

}  // namespace game
