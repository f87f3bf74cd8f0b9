/*
 * One pointer shared process-wide picks the service; while it is null, callers get a static object
 * whose request does nothing.
 */
#include "platform/hosted/StoreReview.h"

namespace platform {

namespace {
IStoreReview*& Installed() {
    static IStoreReview* service = nullptr;
    return service;
}
}  // namespace

IStoreReview& StoreReview::Current() {
    static NoStoreReview none;
    return Installed() ? *Installed() : none;
}

void StoreReview::Install(IStoreReview* service) { Installed() = service; }

}  // namespace platform
