/*
 * Keeps one process-wide pointer to the installed haptic service and hands out a static recorder
 * whenever that pointer is null.
 */
#include "platform/hosted/Haptics.h"

namespace platform {

namespace {
IHaptics*& Installed() {
    static IHaptics* service = nullptr;
    return service;
}
}  // namespace

RecordingHaptics& Haptics::Embedded() {
    static RecordingHaptics recorder;
    return recorder;
}

IHaptics& Haptics::Current() { return Installed() ? *Installed() : Embedded(); }

void Haptics::Install(IHaptics* service) { Installed() = service; }

}  // namespace platform
