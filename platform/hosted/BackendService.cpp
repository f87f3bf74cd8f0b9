/*
 * Carries answers of the back end from worker threads to the engine, so that each request's
 * callback runs once. BackendAnswers::Arm gives a request a Pending that its time-out timer and
 * its completion share; whichever runs first marks it done and takes the callback. Completions
 * post through one EngineLink per engine generation, whose pointer is cleared under its mutex when
 * that engine shuts down. The installed service, the code names for reports and the wiping of
 * secrets live here too.
 */
#include "platform/hosted/BackendService.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

#include "platform/engine/Engine.h"

namespace platform {

const char* BackendCodeName(int code) {
    switch (code) {
        case BackendCode::Ok:
            return "Ok";
        case BackendCode::InvalidRequest:
            return "InvalidRequest";
        case BackendCode::NotLoggedIn:
            return "NotLoggedIn";
        case BackendCode::SessionRejected:
            return "SessionRejected";
        case BackendCode::InvalidCredentials:
            return "InvalidCredentials";
        case BackendCode::EmailTaken:
            return "EmailTaken";
        case BackendCode::InvalidEmail:
            return "InvalidEmail";
        case BackendCode::InvalidPassword:
            return "InvalidPassword";
        case BackendCode::TooManyAttempts:
            return "TooManyAttempts";
        case BackendCode::Busy:
            return "Busy";
        case BackendCode::NameTaken:
            return "NameTaken";
        case BackendCode::InvalidName:
            return "InvalidName";
        case BackendCode::InvalidStatistic:
            return "InvalidStatistic";
        case BackendCode::NotFound:
            return "NotFound";
        case BackendCode::NoUsesLeft:
            return "NoUsesLeft";
        case BackendCode::NoPendingUpload:
            return "NoPendingUpload";
        case BackendCode::MailNotAvailable:
            return "MailNotAvailable";
        case BackendCode::InternalError:
            return "InternalError";
        case BackendCode::NameNeeded:
            return "NameNeeded";
        case BackendCode::TooManyRequests:
            return "TooManyRequests";
        case BackendCode::QuotaExceeded:
            return "QuotaExceeded";
        case BackendCode::Timeout:
            return "Timeout";
        case BackendCode::UploadPending:
            return "UploadPending";
        default:
            return "UnknownError";
    }
}

// sodium_memzero is not optimised away, as a plain fill before freeing could be. It has to run
// before clear(), after which size() is 0. Only this buffer is wiped, not copies made earlier.
void WipeSecret(std::string& secret) {
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
    secret.shrink_to_fit();
}

namespace {
IBackendService*& Installed() {
    static IBackendService* service = nullptr;
    return service;
}

// The engine answers are posted to, cut off when that engine shuts down, so a
// worker that finishes late never posts into a dead engine.
struct EngineLink {
    std::mutex mutex;
    Engine* engine = nullptr;
};

// A new engine generation gets a new link, while completions armed earlier keep the old one, whose
// engine is null by then. Throws when no engine is running.
std::shared_ptr<EngineLink> LinkForCurrentEngine() {
    static std::shared_ptr<EngineLink> link;
    static int generation = -1;
    Engine* e = Engine::CurrentOrNull();
    if (!e) throw std::logic_error("a back-end request needs a running engine");
    if (!link || generation != e->Generation()) {
        link = std::make_shared<EngineLink>();
        link->engine = e;
        generation = e->Generation();
        e->AddShutdownHook([l = link] {
            // The same lock a completion holds while posting, so shutdown waits for a Post in
            // progress.
            std::lock_guard<std::mutex> lock(l->mutex);
            l->engine = nullptr;
        });
    }
    return link;
}

// `done` is read and set only in the timer's call and in the posted call, both run by the engine.
struct Pending {
    bool done = false;
    int timer = 0;
    std::function<void(bool, void*)> deliver;
};
}  // namespace

IBackendService* Backend::Current() {
    return Installed();
}
void Backend::Install(IBackendService* service) {
    Installed() = service;
}

std::function<void(std::shared_ptr<void>)> BackendAnswers::Arm(Deliver deliver) {
    auto link = LinkForCurrentEngine();
    auto pending = std::make_shared<Pending>();
    pending->deliver = std::move(deliver);
    pending->timer = link->engine->DelayedCall(
        nullptr,
        [pending] {
            if (pending->done) return;
            pending->done = true;
            // Moved out first, so what the callback captured is released after the call even if a
            // completion still holds `pending`.
            auto d = std::move(pending->deliver);
            d(true, nullptr);
        },
        timeout_, true);
    return [pending, link](std::shared_ptr<void> result) {
        // Held across Post, so the shutdown hook cannot clear the pointer between the check and
        // the call.
        std::lock_guard<std::mutex> lock(link->mutex);
        if (!link->engine) return;
        link->engine->Post([pending, link, result] {
            if (pending->done) return;
            pending->done = true;
            if (link->engine) link->engine->CancelDelayedCall(pending->timer);
            auto d = std::move(pending->deliver);
            d(false, result.get());
        });
    };
}

}  // namespace platform
