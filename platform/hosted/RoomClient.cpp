/*
 * Keeps the client's picture of a room service connection: its state, the room, players, networked
 * objects and the calls between them. A transport reports through Arrived and Ended, which just
 * queue under inboxMutex_; Pump later decodes the queue and runs callbacks and handlers on its
 * caller's thread. Requests such as JoinRoom or Instantiate send a message, and the room data
 * changes when the service's answer passes through Apply. Each connection has an epoch number, so
 * leftovers of an earlier one can be told apart. Connect comes first, and Pump must be called
 * regularly for anything to arrive.
 */
#include "platform/hosted/RoomClient.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace platform {

namespace {
// Carried in field a of a JoinFailed message, where Apply uses it to choose the callback.
constexpr int kKindRandom = 0, kKindCreate = 1, kKindJoin = 2;
}

RoomClientBase::RoomClientBase() = default;
RoomClientBase::~RoomClientBase() = default;

// Null and repeated registrations are ignored, so one object hears an event once. The pointer is
// not owned: it must be removed before its object dies.
void RoomClientBase::AddCallbacks(RoomCallbacks* callbacks) {
    if (callbacks && std::find(callbacks_.begin(), callbacks_.end(), callbacks) == callbacks_.end())
        callbacks_.push_back(callbacks);
}

void RoomClientBase::RemoveCallbacks(RoomCallbacks* callbacks) {
    std::erase(callbacks_, callbacks);
}

template <class F>
void RoomClientBase::Notify(F&& f) {
    // Iterates over a copy because a callback may add or remove callbacks. The second lookup skips
    // one that was removed meanwhile, whose object may be gone; one added meanwhile hears from the
    // next event on.
    auto list = callbacks_;
    for (RoomCallbacks* c : list)
        if (std::find(callbacks_.begin(), callbacks_.end(), c) != callbacks_.end()) f(*c);
}

void RoomClientBase::Queue(Incoming in) {
    std::lock_guard<std::mutex> lock(inboxMutex_);
    inbox_.push_back(std::move(in));
}

void RoomClientBase::Arrived(std::uint64_t epoch, std::string payload) {
    Incoming in;
    in.epoch = epoch;
    in.payload = std::move(payload);
    Queue(std::move(in));
}

void RoomClientBase::Ended(std::uint64_t epoch, RoomDisconnectCause cause) {
    Incoming in;
    in.epoch = epoch;
    in.ended = true;
    in.cause = cause;
    Queue(std::move(in));
}

void RoomClientBase::Send(const RoomMessage& m) { TransportSend(EncodeRoomMessage(m)); }

bool RoomClientBase::Connect() {
    if (state_ != RoomClientState::Disconnected) {
        Log::Warning("{0}: Connect while already connected or connecting", logPrefix_);
        return false;
    }
    // The transport gets this number and hands it back with what it delivers. After a Connect with
    // epoch 1 and a Disconnect that makes it 2, a late message tagged 1 no longer matches.
    std::uint64_t e = ++epoch_;
    state_ = RoomClientState::Connecting;
    refusedCause_ = RoomDisconnectCause::None;
    refusedWhy_.clear();
    warnings_ = 0;
    dropped_ = 0;
    TransportOpen(e);
    RoomMessage hello;
    hello.type = RoomMsg::Hello;
    hello.a = kRoomProtocolVersion;
    hello.text = nickname_;
    // The token goes out just over a transport that keeps secrets; otherwise the greeting is sent
    // without it and the connection goes on.
    if (!sessionToken_.empty() && TransportKeepsSecrets())
        hello.args.push_back(sessionToken_);
    else if (!sessionToken_.empty())
        Log::Warning("{0}: the connection is not encrypted, so the session is not sent", logPrefix_);
    Send(hello);
    return true;
}

void RoomClientBase::SetSessionToken(const std::string& token) {
    // A token is 64 hex digits; anything longer could never pass the service.
    sessionToken_ = token.substr(0, kMaxStringBytes);
}

// The state changes at once, but the room's contents and OnDisconnected wait for the next Pump.
// The end is queued even when already disconnected, so the callback comes in that case too.
void RoomClientBase::Disconnect() {
    if (state_ != RoomClientState::Disconnected) {
        RoomMessage bye;
        bye.type = RoomMsg::Bye;
        Send(bye);
        TransportClose();
    }
    state_ = RoomClientState::Disconnected;
    Incoming in;
    in.epoch = ++epoch_;
    in.ended = true;
    in.requested = true;
    in.cause = RoomDisconnectCause::ClientRequest;
    Queue(std::move(in));
}

void RoomClientBase::Pump() {
    BeforePump();
    std::deque<RoomCall> ready;
    // Released calls are older than anything in the inbox, so they go first. Swapping the queue
    // out means that calls released while these run wait for the next Pump.
    ready.swap(ready_);
    for (auto& call : ready) Dispatch(call);
    std::deque<Incoming> batch;
    {
        // The lock covers just the swap. Handlers run without it, since one that calls Disconnect
        // or a refused JoinRoom queues a message itself and would otherwise block on the same
        // mutex.
        std::lock_guard<std::mutex> lock(inboxMutex_);
        batch.swap(inbox_);
    }
    for (auto& in : batch) {
        if (in.ended) {
            ApplyEnd(in);
            continue;
        }
        // Tested for each message, because a handler earlier in this batch may have called
        // Disconnect and so changed the epoch.
        if (in.epoch != epoch_) continue;  // from a connection since ended
        auto m = DecodeRoomMessage(in.payload);
        if (!m) {
            if (LogDropped()) Log::Warning("{0}: dropped a malformed message of {1} bytes", logPrefix_, in.payload.size());
            continue;
        }
        Apply(*m);
    }
}

// An end the game asked for is reported whatever its epoch; one from the transport counts just for
// the current connection and while not yet disconnected.
void RoomClientBase::ApplyEnd(const Incoming& in) {
    if (!in.requested) {
        if (in.epoch != epoch_) return;  // a connection the game already ended
        if (state_ == RoomClientState::Disconnected) return;
    }
    RoomDisconnectCause cause = in.cause;
    // A Refused message comes before the close it explains, so its cause replaces the transport's
    // more general one.
    if (!in.requested && refusedCause_ != RoomDisconnectCause::None) cause = refusedCause_;
    ClearRoom();
    // If the game called Disconnect and then Connect before this Pump, the queued end has the
    // older epoch: the old room is cleared, but the new connection stays Connecting.
    if (in.epoch == epoch_) state_ = RoomClientState::Disconnected;
    if (dropped_ > kMaxLoggedWarnings)
        Log::Message("{0}: {1} messages dropped on this connection in all", logPrefix_, dropped_);
    if (!in.requested && !refusedWhy_.empty())
        Log::Message("{0}: disconnected ({1}: {2})", logPrefix_, RoomDisconnectCauseName(cause), refusedWhy_);
    else if (!in.requested)
        Log::Message("{0}: disconnected ({1})", logPrefix_, RoomDisconnectCauseName(cause));
    Notify([&](RoomCallbacks& c) { c.OnDisconnected(cause); });
}

void RoomClientBase::Apply(const RoomMessage& m) {
    switch (m.type) {
        case RoomMsg::Welcome:
            if (state_ != RoomClientState::Connecting) return;
            state_ = RoomClientState::Connected;
            // A service beside a back end names the player by its account.
            if (!m.text.empty()) nickname_ = CleanNickname(m.text);
            Notify([](RoomCallbacks& c) { c.OnConnectedToMaster(); });
            return;
        case RoomMsg::Refused:
            // Recorded for ApplyEnd; the state does not change until the connection ends.
            refusedCause_ = static_cast<RoomDisconnectCause>(m.a);
            refusedWhy_ = m.text.substr(0, kMaxStringBytes);
            return;
        case RoomMsg::Joined: {
            room_ = RoomInfo{m.text, m.a, m.flag, m.props};
            localActor_ = m.b;
            master_ = m.c;
            // View numbers start afresh with each room; 0 is left out.
            nextView_ = 1;
            players_.clear();
            for (const auto& p : m.players)
                players_.push_back({p.actor, p.nickname, p.actor == m.c, p.actor == m.b});
            std::sort(players_.begin(), players_.end(),
                      [](const RoomPlayer& x, const RoomPlayer& y) { return x.actor < y.actor; });
            state_ = RoomClientState::InRoom;
            // The room, the player list and the state are complete by now, so both callbacks can
            // use them. A creator hears OnCreatedRoom first, then OnJoinedRoom.
            if (m.d) Notify([](RoomCallbacks& c) { c.OnCreatedRoom(); });
            Notify([](RoomCallbacks& c) { c.OnJoinedRoom(); });
            return;
        }
        case RoomMsg::JoinFailed: {
            // Done before the callbacks, so OnJoinRandomFailed can call CreateRoom at once;
            // ReadyForRoom accepts the Connected state alone.
            if (state_ == RoomClientState::JoiningRoom) state_ = RoomClientState::Connected;
            short code = static_cast<short>(m.b);
            if (m.a == kKindRandom)
                Notify([&](RoomCallbacks& c) { c.OnJoinRandomFailed(code, m.text); });
            else if (m.a == kKindCreate)
                Notify([&](RoomCallbacks& c) { c.OnCreateRoomFailed(code, m.text); });
            else
                Notify([&](RoomCallbacks& c) { c.OnJoinRoomFailed(code, m.text); });
            return;
        }
        case RoomMsg::PlayerEntered: {
            if (state_ != RoomClientState::InRoom) return;
            RoomPlayer p{m.a, m.text, m.a == master_, false};
            players_.push_back(p);
            std::sort(players_.begin(), players_.end(),
                      [](const RoomPlayer& x, const RoomPlayer& y) { return x.actor < y.actor; });
            Notify([&](RoomCallbacks& c) { c.OnPlayerEnteredRoom(p); });
            return;
        }
        case RoomMsg::PlayerLeft: {
            auto it = std::find_if(players_.begin(), players_.end(),
                                   [&](const RoomPlayer& p) { return p.actor == m.a; });
            if (it == players_.end()) return;
            RoomPlayer gone = *it;
            // The ids are collected first because DestroyObject erases from objects_, which would
            // upset a loop over it. The objects go in reverse order while their owner is still
            // listed, and OnPlayerLeftRoom follows once the player is removed.
            std::vector<int> views;
            for (const auto& [id, o] : objects_)
                if (o.ownerActor == m.a) views.push_back(id);
            for (auto id = views.rbegin(); id != views.rend(); ++id) DestroyObject(*id);
            std::erase_if(players_, [&](const RoomPlayer& p) { return p.actor == m.a; });
            Notify([&](RoomCallbacks& c) { c.OnPlayerLeftRoom(gone); });
            return;
        }
        case RoomMsg::MasterChanged: {
            master_ = m.a;
            // Stays a default player if the new master is not in the list.
            RoomPlayer now;
            for (auto& p : players_) {
                p.isMaster = p.actor == m.a;
                if (p.isMaster) now = p;
            }
            Notify([&](RoomCallbacks& c) { c.OnMasterClientSwitched(now); });
            return;
        }
        case RoomMsg::NicknameChanged:
            for (auto& p : players_)
                if (p.actor == m.a) p.nickname = m.text;
            return;
        case RoomMsg::OpenChanged:
            room_.isOpen = m.flag;
            Notify([&](RoomCallbacks& c) { c.OnRoomOpenChanged(m.flag); });
            return;
        case RoomMsg::LeftRoom:
            ClearRoom();
            // Set before OnLeftRoom, so that callback can already ask for another room.
            if (state_ == RoomClientState::InRoom) state_ = RoomClientState::Connected;
            Notify([](RoomCallbacks& c) { c.OnLeftRoom(); });
            return;
        case RoomMsg::ObjectCreated: {
            RoomObject o{m.a, m.b, m.text, m.args, m.b == localActor_};
            // Stored before the template runs, so that create can look up the object or its owner
            // and register its view. Without a template the object stays listed, and calls to it
            // are held.
            objects_[o.viewId] = o;
            auto t = templates_.find(o.templateName);
            if (t == templates_.end() || !t->second.create) {
                if (LogDropped())
                    Log::Error("{0}: no template \"{1}\" for view {2}", logPrefix_, o.templateName, o.viewId);
                return;
            }
            // A copy, since the function may register the same template name again and so replace
            // the stored one while it runs.
            auto create = t->second.create;
            create(o);
            return;
        }
        case RoomMsg::ObjectDestroyed:
            DestroyObject(m.a);
            return;
        case RoomMsg::CallDelivered:
            Dispatch(RoomCall{m.a, m.text, m.args, m.b});
            return;
        case RoomMsg::Warning:
            // A service that refuses everything must not flood this log either.
            if (++warnings_ <= kMaxLoggedWarnings)
                Log::Warning("{0}: the room service refused: {1}", logPrefix_, m.text);
            if (warnings_ == kMaxLoggedWarnings)
                Log::Warning("{0}: further refusals of the room service on this connection are not logged",
                             logPrefix_);
            return;
        default:
            return;
    }
}

// Counts a dropped message and says whether the caller should log it. With a limit of 5, the first
// five are logged, the sixth brings the closing notice and later ones are just counted; Connect
// resets the count.
bool RoomClientBase::LogDropped() {
    if (++dropped_ <= kMaxLoggedWarnings) return true;
    if (dropped_ == kMaxLoggedWarnings + 1)
        Log::Warning("{0}: further messages dropped on this connection are counted, not logged", logPrefix_);
    return false;
}

// Delivers a call to its view's handler, or holds it until RegisterView supplies one. Calls to one
// view keep their order: if calls 1 and 2 were released to ready_ and call 3 arrives before they
// ran, it lines up behind them.
void RoomClientBase::Dispatch(const RoomCall& call) {
    bool releasedPending = std::any_of(ready_.begin(), ready_.end(),
                                       [&](const RoomCall& r) { return r.viewId == call.viewId; });
    auto v = views_.find(call.viewId);
    if (v != views_.end() && !releasedPending) {
        // Copied because the handler may unregister or replace its own view, which would destroy
        // the function while it runs.
        auto handler = v->second;
        handler(call);
        return;
    }
    if (releasedPending) {
        ready_.push_back(call);
        return;
    }
    // A scene view needs no entry in objects_, so its calls can be held before anything registers;
    // for other ids an unknown object means the call has no receiver.
    if (!IsSceneView(call.viewId) && !objects_.count(call.viewId)) {
        if (LogDropped()) Log::Message("{0}: call {1} for unknown view {2} dropped", logPrefix_, call.method, call.viewId);
        return;
    }
    auto& queue = held_[call.viewId];
    // Two limits apply, one for each view and one for all views together. heldCount_ is the sum of
    // the queue lengths, so whatever removes a queue must subtract its size.
    if (queue.size() >= kMaxHeldPerView || heldCount_ >= kMaxHeld) {
        if (LogDropped())
            Log::Warning("{0}: too many calls held for unregistered views; call {1} for view {2} dropped",
                         logPrefix_, call.method, call.viewId);
        return;
    }
    queue.push_back(call);
    ++heldCount_;
}

// Objects go first, through DestroyObject, so that their templates can clean up while the room and
// player data are still there. The queues are emptied afterwards, which also removes calls held
// for scene views.
void RoomClientBase::ClearRoom() {
    std::vector<int> views;
    for (const auto& [id, o] : objects_) views.push_back(id);
    for (auto id = views.rbegin(); id != views.rend(); ++id) DestroyObject(*id);
    held_.clear();
    heldCount_ = 0;
    ready_.clear();
    players_.clear();
    room_ = RoomInfo{};
    localActor_ = 0;
    master_ = 0;
}

// All traces of the object are removed before its template's destroy runs, so a lookup from there
// no longer finds it. A second request for the same id returns at once. The copy in o outlives the
// erased entry.
void RoomClientBase::DestroyObject(int viewId) {
    auto it = objects_.find(viewId);
    if (it == objects_.end()) return;
    RoomObject o = it->second;
    objects_.erase(it);
    views_.erase(viewId);
    if (auto h = held_.find(viewId); h != held_.end()) {
        heldCount_ -= h->second.size();
        held_.erase(h);
    }
    std::erase_if(ready_, [&](const RoomCall& c) { return c.viewId == viewId; });
    auto t = templates_.find(o.templateName);
    if (t != templates_.end() && t->second.destroy) {
        auto destroy = t->second.destroy;
        destroy(o);
    }
}

void RoomClientBase::SetNickname(const std::string& nickname) {
    // Kept while offline as well, since the next Connect sends it in its greeting.
    nickname_ = CleanNickname(nickname);
    if (Connected()) {
        RoomMessage m;
        m.type = RoomMsg::SetNickname;
        m.text = nickname_;
        Send(m);
    }
}

namespace {
// Has the same shape as the service's own refusal, so Apply handles both in one way.
RoomMessage LocalFailure(int kind, short code, std::string message) {
    RoomMessage f;
    f.type = RoomMsg::JoinFailed;
    f.a = kind;
    f.b = code;
    f.text = std::move(message);
    return f;
}
}  // namespace

bool RoomClientBase::ReadyForRoom(int kind) {
    if (state_ == RoomClientState::Connected) return true;
    // Queued instead of reported directly, so the failure callback runs from Pump and not inside
    // the game's own call to join or create.
    Arrived(epoch_, EncodeRoomMessage(LocalFailure(kind, RoomCode::NotConnected,
                                                   "not connected, or busy with a room")));
    return false;
}

void RoomClientBase::JoinRandomRoom(const RoomProperties& expected, int maxPlayers) {
    if (!ReadyForRoom(kKindRandom)) return;
    RoomMessage m;
    m.type = RoomMsg::JoinRandom;
    m.a = maxPlayers;
    m.props = expected;
    // Set before the answer comes, so a second request made meanwhile is turned down by
    // ReadyForRoom.
    state_ = RoomClientState::JoiningRoom;
    Send(m);
}

void RoomClientBase::CreateRoom(const std::string& name, const RoomOptions& options) {
    if (!ReadyForRoom(kKindCreate)) return;
    RoomMessage m;
    m.type = RoomMsg::CreateRoom;
    // Cut to one byte past the limit: the message stays small, yet an overlong name is still too
    // long on arrival and does not turn into a different, valid one.
    m.text = name.substr(0, kMaxStringBytes + 1);
    m.a = options.maxPlayers;
    m.flag = options.isOpen;
    m.b = options.isVisible ? 1 : 0;
    m.props = options.properties;
    m.keys = options.lobbyKeys;
    state_ = RoomClientState::JoiningRoom;
    Send(m);
}

void RoomClientBase::JoinRoom(const std::string& name) {
    if (!ReadyForRoom(kKindJoin)) return;
    RoomMessage m;
    m.type = RoomMsg::JoinRoom;
    m.text = name.substr(0, kMaxStringBytes + 1);
    state_ = RoomClientState::JoiningRoom;
    Send(m);
}

// A request alone: the client stays InRoom, and room messages are still handled, until the service
// answers with LeftRoom.
void RoomClientBase::LeaveRoom() {
    if (state_ != RoomClientState::InRoom) {
        Log::Warning("{0}: LeaveRoom outside a room", logPrefix_);
        return;
    }
    RoomMessage m;
    m.type = RoomMsg::LeaveRoom;
    Send(m);
}

void RoomClientBase::SetRoomOpen(bool open) {
    if (!IsMasterClient()) {
        Log::Warning("{0}: only the master client opens or closes the room", logPrefix_);
        return;
    }
    RoomMessage m;
    m.type = RoomMsg::SetRoomOpen;
    m.flag = open;
    Send(m);
}

void RoomClientBase::RegisterTemplate(const std::string& name, RoomTemplate make) {
    templates_[name] = std::move(make);
}

// Returns the new object's view id at once, or 0 if refused. The object itself appears, here too,
// when ObjectCreated comes back through Pump.
int RoomClientBase::Instantiate(const std::string& templateName, const RoomArgs& data) {
    if (state_ != RoomClientState::InRoom) {
        Log::Warning("{0}: Instantiate \"{1}\" outside a room", logPrefix_, templateName);
        return 0;
    }
    std::string why = CheckRoomArgs(data);
    if (templateName.empty() || templateName.size() > kMaxStringBytes) why = "a bad template name";
    // Keeps the number below kViewIdsPerActor, so an id cannot run into the next actor's range.
    if (nextView_ >= kViewIdsPerActor) why = "no view id left for this actor";
    if (!why.empty()) {
        Log::Warning("{0}: Instantiate \"{1}\" refused: {2}", logPrefix_, templateName, why);
        return 0;
    }
    RoomMessage m;
    m.type = RoomMsg::Instantiate;
    // If kViewIdsPerActor were 1000, actor 3 would get 3001, then 3002. A number is not given out
    // again in the same room, even after Destroy.
    m.a = localActor_ * kViewIdsPerActor + nextView_++;
    m.text = templateName;
    m.args = data;
    Send(m);
    return m.a;
}

void RoomClientBase::Destroy(int viewId) {
    auto it = objects_.find(viewId);
    if (it == objects_.end() || !it->second.isMine) {
        Log::Warning("{0}: Destroy of view {1}, which is not this client's", logPrefix_, viewId);
        return;
    }
    RoomMessage m;
    m.type = RoomMsg::Destroy;
    m.a = viewId;
    // The local object stays until the service's ObjectDestroyed arrives.
    Send(m);
}

std::vector<RoomObject> RoomClientBase::Objects() const {
    std::vector<RoomObject> out;
    for (const auto& [id, o] : objects_) out.push_back(o);
    return out;
}

// Replaces an earlier handler for the view. Calls held so far move to ready_ and run in a later
// Pump, not inside this function, so the caller can finish its own setup first.
void RoomClientBase::RegisterView(int viewId, RoomCallHandler handler) {
    views_[viewId] = std::move(handler);
    auto h = held_.find(viewId);
    if (h == held_.end()) return;
    heldCount_ -= h->second.size();
    for (auto& call : h->second) ready_.push_back(std::move(call));
    held_.erase(h);
}

// The object stays, so further calls to it are held again until a new handler registers.
void RoomClientBase::UnregisterView(int viewId) { views_.erase(viewId); }

int RoomClientBase::ViewOwner(int viewId) const {
    if (state_ != RoomClientState::InRoom) return 0;
    // Scene views belong to whoever is master now, so their owner changes with MasterChanged.
    if (IsSceneView(viewId)) return master_;
    auto it = objects_.find(viewId);
    return it == objects_.end() ? 0 : it->second.ownerActor;
}

// Sends a call for a scene view or one of this client's own views; false means nothing was sent,
// with the reason logged.
bool RoomClientBase::Call(int viewId, const std::string& method, const RoomArgs& args,
                          RoomCallTarget target) {
    std::string why;
    if (state_ != RoomClientState::InRoom)
        why = "outside a room";
    else if (!IsSceneView(viewId) && viewId / kViewIdsPerActor != localActor_)
        why = "view " + std::to_string(viewId) + " is not this client's";
    else if (method.empty() || method.size() > kMaxStringBytes)
        why = "a bad method name";
    else
        why = CheckRoomArgs(args);
    RoomMessage m;
    if (why.empty()) {
        m.type = RoomMsg::Call;
        m.a = viewId;
        m.b = static_cast<int>(target);
        m.text = method;
        m.args = args;
    }
    std::string payload = why.empty() ? EncodeRoomMessage(m) : std::string();
    // The limit applies to the encoded size, so the message is encoded before this test, and the
    // same bytes are then sent.
    if (why.empty() && payload.size() > static_cast<size_t>(kMaxMessageBytes))
        why = "a message of " + std::to_string(payload.size()) + " bytes (at most " +
              std::to_string(kMaxMessageBytes) + ")";
    if (!why.empty()) {
        Log::Warning("{0}: call {1} on view {2} not sent: {3}", logPrefix_, method, viewId, why);
        return false;
    }
    TransportSend(std::move(payload));
    return true;
}

}  // namespace platform
