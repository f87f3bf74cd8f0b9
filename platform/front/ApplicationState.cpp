#include "platform/front/ApplicationState.h"

#include "platform/hosted/Ads.h"

namespace platform {

void ApplicationState::On(WindowChange change) {
    switch (change) {
        case WindowChange::FocusLost:
            if (!focused_) return;
            focused_ = false;
            engine_.SetApplicationFocus(false);
            return;
        case WindowChange::FocusGained:
            // Window managers send the focus before or after the restore.
            if (paused_) return ToForeground();
            if (focused_) return;
            focused_ = true;
            engine_.SetApplicationFocus(true);
            return;
        case WindowChange::Minimized: return ToBackground();
        case WindowChange::Restored:
            if (paused_) ToForeground();
            return;
    }
}

void ApplicationState::ToBackground() {
    if (paused_) return;
    if (focused_) {
        focused_ = false;
        engine_.SetApplicationFocus(false);
    }
    paused_ = true;
    engine_.SetApplicationPaused(true);
    Ads::Embedded().SetForeground(false);
}

void ApplicationState::ToForeground() {
    if (!paused_) return;
    // The focus comes back before the resume, so whoever listens for it still
    // knows the application was away (the hub asks the server time again then).
    focused_ = true;
    engine_.SetApplicationFocus(true);
    paused_ = false;
    engine_.SetApplicationPaused(false);
    Ads::Embedded().SetForeground(true);
}

}  // namespace platform
