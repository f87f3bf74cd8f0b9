#pragma once
// The notices the popup layer in use opened, in order, read from the layer's own
// notice: its text, whether it could be closed and the show trigger it was
// opened with. A watcher on the notice's object reads it as the notice shows;
// once a frame the layer in use is looked at again (a new scene's layer gets
// its watcher, a notice replaced while it stayed on screen is read).
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace game {
class PopupMessage;
}

namespace testsupport {

struct Notice {
    std::string text;
    bool canClose = true;
    std::string anim;
};

class NoticeRecorder {
public:
    explicit NoticeRecorder(platform::Engine& engine);
    ~NoticeRecorder();
    NoticeRecorder(const NoticeRecorder&) = delete;
    NoticeRecorder& operator=(const NoticeRecorder&) = delete;

    // Those of the layer in use now, as each scene's layer has its own.
    std::vector<Notice> All() const;
    void Clear();
    // Looks at the layer in use now (done every frame and on each scene load).
    void Look();

    struct State;

private:
    platform::Engine& engine_;
    std::shared_ptr<State> state_;
    int hook_ = 0;
    int loaded_ = 0;
};

}  // namespace testsupport
