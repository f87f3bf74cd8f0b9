#pragma once
// What the window's changes mean to the game: a minimised window sends the
// application to the background (pause), restoring it brings it back (resume);
// losing and regaining the keyboard focus is the focus change. The
// window front end feeds its events here; tests feed them the same way.
#include "platform/engine/Engine.h"

namespace platform {

enum class WindowChange { FocusGained, FocusLost, Minimized, Restored };

class ApplicationState {
public:
    explicit ApplicationState(Engine& engine) : engine_(engine) {}

    void On(WindowChange change);
    bool paused() const { return paused_; }
    bool focused() const { return focused_; }

private:
    void ToBackground();
    void ToForeground();
    Engine& engine_;
    bool paused_ = false;
    bool focused_ = true;
};

}  // namespace platform
