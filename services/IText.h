#pragma once
// A widget that shows texts: it translates them when it starts, again on every
// language change, and stops listening when it is destroyed.
#include "platform/engine/Event.h"

namespace game {

class IText {
public:
    virtual ~IText() = default;
    // Sets every text of the widget from its keys.
    virtual void ChangeText() = 0;

protected:
    // Subscribes ChangeText to the language change and runs it once.
    void StartTexts();
    // The teardown hook: the widget no longer hears language changes.
    void StopTexts() { listener_.Reset(); }

private:
    platform::ScopedListener<> listener_;
};

}  // namespace game
