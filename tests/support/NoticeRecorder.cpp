/*
 * Keeps a list of the notices shown, each stored with the layer it appeared on. Look finds the
 * current layer's message object, puts a NoticeWatch on it if it has none, and reads it; the watch
 * reads it again whenever the object is enabled. Both paths end in State::Read, which drops
 * repeats of an opening already recorded. The recorder owns the state and the watches hold it
 * weakly.
 */
#include "tests/support/NoticeRecorder.h"

#include "platform/anim/Animator.h"
#include "platform/ui/Text.h"
#include "services/PopupMessage.h"
#include "services/PopupsManager.h"

namespace testsupport {

struct NoticeRecorder::State {
    struct Entry {
        platform::Ref<game::PopupsManager> layer;
        Notice notice;
    };
    std::vector<Entry> notices;
    // Together these name the opening recorded last. Clear leaves them alone, so a notice still on
    // show is not recorded a second time after it.
    platform::Ref<game::PopupMessage> last;
    int lastOpening = 0;

    // Takes the notice once per opening, while it is on show.
    void Read(game::PopupMessage& m) {
        if (!m.isOpened) return;
        // If opening 3 was recorded, further looks at 3 stop here, while 4 on the same object is
        // taken as a new notice.
        if (last.Get() == &m && lastOpening == m.Openings()) return;
        last = platform::Ref<game::PopupMessage>(&m);
        lastOpening = m.Openings();
        Notice n;
        if (platform::Text* t = m.menuText.Get()) n.text = t->text;
        n.canClose = m.canBeClosed;
        // The layer's show trigger still pending is the one this notice set.
        if (game::PopupsManager* layer = game::PopupsManager::Instance())
            if (platform::Animator* anim = layer->gameObject()->GetComponent<platform::Animator>())
                for (const platform::AnimatorParameter& p : anim->parameters())
                    if (p.type == platform::AnimatorParameterType::Trigger && anim->GetBool(p.name)) n.anim = p.name;
        notices.push_back({platform::Ref<game::PopupsManager>(game::PopupsManager::Instance()), std::move(n)});
    }
};

namespace {

// Sits on the notice's object: enabled each time the notice shows.
class NoticeWatch : public platform::Component {
public:
    // The watch lives on a game object and may outlast the recorder; the lock then yields null and
    // OnEnable does nothing.
    NoticeWatch(std::weak_ptr<NoticeRecorder::State> state, game::PopupMessage* notice)
        : state_(std::move(state)), notice_(notice) {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

protected:
    void OnEnable() override {
        auto state = state_.lock();
        if (game::PopupMessage* m = notice_.Get(); state && m) state->Read(*m);
    }

private:
    std::weak_ptr<NoticeRecorder::State> state_;
    platform::Ref<game::PopupMessage> notice_;
};

}  // namespace

NoticeRecorder::NoticeRecorder(platform::Engine& engine) : engine_(engine), state_(std::make_shared<State>()) {
    // Both callbacks capture this, so the destructor has to remove them.
    hook_ = engine_.AddHook(platform::FramePhase::Tweens, [this] { Look(); });
    loaded_ = engine_.SceneLoaded().AddListener([this](const std::string&) { Look(); });
    // Catches a layer that is already there, without waiting for a frame or a scene load.
    Look();
}

NoticeRecorder::~NoticeRecorder() {
    engine_.RemoveHook(hook_);
    engine_.SceneLoaded().RemoveListener(loaded_);
}

std::vector<Notice> NoticeRecorder::All() const {
    std::vector<Notice> out;
    game::PopupsManager* layer = game::PopupsManager::Instance();
    if (!layer) return out;
    // Entries from other layers stay stored but are left out here.
    for (const State::Entry& e : state_->notices)
        if (e.layer.Get() == layer) out.push_back(e.notice);
    return out;
}

void NoticeRecorder::Clear() { state_->notices.clear(); }

void NoticeRecorder::Look() {
    game::PopupsManager* layer = game::PopupsManager::Instance();
    game::PopupMessage* m = layer ? layer->Get<game::PopupMessage>(game::PopupName::MESSAGE) : nullptr;
    if (!m) return;
    // The check keeps repeated looks from stacking watches on one object.
    if (!m->gameObject()->GetComponent<NoticeWatch>()) m->gameObject()->AddComponent<NoticeWatch>(state_, m);
    state_->Read(*m);
}

}  // namespace testsupport
