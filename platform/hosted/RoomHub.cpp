/*
 * Takes decoded client messages, checks them against the sender's place in a room, changes the
 * room and sends the result to its members. Receive() decodes and holds back peers that have not
 * been welcomed, and Handle() does the work. Entering and leaving go through Enter() and Leave(),
 * which keep the actor map, master, objects, buffer and byte counts in step. Bad input is met in
 * three ways: Refuse() warns and keeps the connection, Fail() answers a join or create request,
 * and Drop() ends the connection. Nothing is locked, so calls must not overlap.
 */
#include "platform/hosted/RoomHub.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace platform {

namespace {
// Sent back in JoinFailed so the client can tell which of its requests failed.
constexpr int kKindRandom = 0, kKindCreate = 1, kKindJoin = 2;
// The refusal text in CreateRoom spells this limit out as "1..16", so the two have to change
// together.
constexpr int kMaxRoomPlayers = 16;
// What a buffered entry costs beyond its payload, so many tiny calls count too.
constexpr size_t kEntryOverhead = 64;
}  // namespace

RoomHub::RoomHub(Options options, Send send, Close close)
    : options_(std::move(options)),
      send_(std::move(send)),
      close_(std::move(close)),
      random_(std::random_device{}()) {}

RoomHub::~RoomHub() = default;

// The log prefix is passed to Format() ahead of the caller's arguments, so a pattern uses {0} for
// the prefix and its own values start at {1}.
template <class... Args>
void RoomHub::Say(LogLevel level, std::string_view pattern, const Args&... args) {
    std::string text = Format(pattern, options_.logPrefix, args...);
    if (options_.log)
        options_.log(level, text);
    else
        Log::Write(level, std::move(text));
}

// A 36-byte payload costs 100. With the default 64 KiB per player, the overhead alone caps one
// player at 65536 / 64 = 1024 entries, however small they are.
size_t RoomHub::Cost(const Buffered& b) { return b.payload.size() + kEntryOverhead; }

// The way into a room's buffer that keeps its four counters true: the sender's share, the room's
// bytes, its call count and the hub's total. An object counts towards the sender's objects and a
// call towards bufferedCalls, never both. The limits are not checked here; the callers trim or
// refuse.
void RoomHub::Buffer(Room& room, Buffered b) {
    size_t cost = Cost(b);
    Room::Held& held = room.held[b.sender];
    held.bytes += cost;
    held.objects += b.isObject ? 1 : 0;
    room.bufferBytes += cost;
    room.bufferedCalls += b.isObject ? 0 : 1;
    heldBytes_ += cost;
    room.buffer.push_back(std::move(b));
}

// The exact mirror of Buffer(), to be run once for each entry while it still exists. The byte
// counters are unsigned, so counting an entry out twice, or after its sender's share was erased,
// would wrap them to huge values and make every later limit check fail.
void RoomHub::Uncount(Room& room, const Buffered& b) {
    size_t cost = Cost(b);
    Room::Held& held = room.held[b.sender];
    held.bytes -= cost;
    held.objects -= b.isObject ? 1 : 0;
    room.bufferBytes -= cost;
    room.bufferedCalls -= b.isObject ? 0 : 1;
    heldBytes_ -= cost;
}

template <class Pred>
void RoomHub::Unbuffer(Room& room, Pred pred) {
    // Counting inside the predicate works because erase_if tests each entry exactly once, and an
    // entry is counted out only when it is also removed.
    std::erase_if(room.buffer, [&](const Buffered& b) {
        if (!pred(b)) return false;
        Uncount(room, b);
        return true;
    });
}

// The buffer is in arrival order, so the first match is the oldest. Object creations are skipped:
// dropping one would leave later joiners without an object that room.objects still lists. The
// false result is what ends the callers' trimming loops when only objects remain.
bool RoomHub::DropOldestCall(Room& room, int sender) {
    auto oldest = std::find_if(room.buffer.begin(), room.buffer.end(), [sender](const Buffered& b) {
        return !b.isObject && (sender == 0 || b.sender == sender);
    });
    if (oldest == room.buffer.end()) return false;
    Uncount(room, *oldest);
    room.buffer.erase(oldest);
    return true;
}

// Numbers only rise and are not reused, so a late session answer cannot reach a newer peer.
// Setting lastHeard here starts the time-out at connection, which lets Sweep() also end a peer
// that never says hello.
int RoomHub::AddPeer() {
    int id = nextPeer_++;
    peers_[id].lastHeard = Clock::now();
    return id;
}

void RoomHub::Touch(int peer, Clock::time_point now) {
    auto it = peers_.find(peer);
    if (it != peers_.end()) it->second.lastHeard = now;
}

// Even a malformed payload counts as a sign of life, and it costs the peer a warning, not its
// connection. A well-formed message sent before the hello does end the connection.
void RoomHub::Receive(int peer, std::string_view payload) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    it->second.lastHeard = Clock::now();
    auto m = DecodeRoomMessage(payload);
    if (!m) {
        Refuse(peer, "a malformed message of " + std::to_string(payload.size()) + " bytes");
        return;
    }
    // While its session is checked a peer may only keep alive or leave.
    bool waiting = it->second.checking && (m->type == RoomMsg::Ping || m->type == RoomMsg::Bye);
    // A second hello during the session check passes this gate on purpose and is refused in
    // Handle(), so it does not cost the peer its connection.
    if (!it->second.welcomed && m->type != RoomMsg::Hello && !waiting) {
        Drop(peer, RoomDisconnectCause::ProtocolError, "spoke before saying hello");
        return;
    }
    Handle(peer, it->second, *m);
}

void RoomHub::Oversized(int peer, std::uint32_t bytes) {
    if (!peers_.count(peer)) return;
    Refuse(peer, "a message of " + std::to_string(bytes) + " bytes (at most " +
                     std::to_string(kMaxMessageBytes) + ")");
}

// Works on a peer that Receive() has just looked up. Drop() and the Bye case erase that peer, so
// `p` must not be touched after either; the cases return at once for this reason.
void RoomHub::Handle(int peer, Peer& p, RoomMessage& m) {
    Room* room = nullptr;
    if (!p.room.empty()) {
        auto r = rooms_.find(p.room);
        if (r != rooms_.end()) room = &r->second;
    }
    switch (m.type) {
        case RoomMsg::Hello: {
            if (p.welcomed || p.checking) return Refuse(peer, "a second hello");
            if (m.a != kRoomProtocolVersion)
                return Drop(peer, RoomDisconnectCause::ProtocolError,
                            "speaks protocol version " + std::to_string(m.a) + ", not " +
                                std::to_string(kRoomProtocolVersion),
                            "this room service speaks protocol version " +
                                std::to_string(kRoomProtocolVersion) + ": update the game");
            // This peer is not counted yet, being neither welcomed nor checking, so >= is the
            // right test: with a limit of 1000, the 1000th client sees 999 and gets in, and the
            // next sees 1000 and is dropped.
            if (Admitted() >= options_.maxClients)
                return Drop(peer, RoomDisconnectCause::MaxConcurrentUsers, "max concurrent users reached");
            if (!options_.checkSession) return Welcome(peer, p, CleanNickname(m.text));
            std::string token;
            RoomArg(m.args, 0, token);
            // Has to be set before the check is started, since SessionChecked() ignores an answer
            // for a peer that is not marked as checking, and the answer may come from inside that
            // call.
            p.checking = true;
            // May answer at once: nothing of `p` is used after this.
            options_.checkSession(peer, token);
            return;
        }
        case RoomMsg::SetNickname: {
            std::string nickname = CleanNickname(m.text);
            // A peer named by its account may repeat that name without a warning; anything else is
            // refused and the name stays.
            if (p.named) {
                if (nickname != p.nickname)
                    Refuse(peer, "a nickname other than its account's display name");
                return;
            }
            p.nickname = std::move(nickname);
            if (room) {
                RoomMessage n;
                n.type = RoomMsg::NicknameChanged;
                n.a = p.actor;
                n.text = p.nickname;
                Broadcast(*room, EncodeRoomMessage(n));
            }
            return;
        }
        case RoomMsg::JoinRandom: {
            if (room) return Fail(peer, kKindRandom, RoomCode::NotConnected, "already in a room");
            if (auto why = CheckRoomProperties(m.props); !why.empty())
                return Fail(peer, kKindRandom, RoomCode::InvalidOptions, why);
            Room* best = nullptr;
            // Among the matching rooms the one created first wins, so older rooms fill up before
            // newer ones. The map itself is sorted by name, hence the comparison of `order`.
            for (auto& [name, r] : rooms_)
                if (Matches(r, m.props, m.a) && (!best || r.order < best->order)) best = &r;
            if (!best) return Fail(peer, kKindRandom, RoomCode::NoMatchFound, "no open room matches");
            return Enter(peer, p, *best, false);
        }
        case RoomMsg::CreateRoom: {
            if (room) return Fail(peer, kKindCreate, RoomCode::NotConnected, "already in a room");
            if (m.a < 1 || m.a > kMaxRoomPlayers)
                return Fail(peer, kKindCreate, RoomCode::InvalidOptions, "player limit out of 1..16");
            std::string why = CheckRoomProperties(m.props);
            if (why.empty() && m.keys.size() > kMaxArrayItems) why = "too many lobby keys";
            for (const auto& k : m.keys)
                if (why.empty() && (k.empty() || k.size() > kMaxStringBytes)) why = "a lobby key of bad length";
            if (!why.empty()) return Fail(peer, kKindCreate, RoomCode::InvalidOptions, why);
            std::string name = m.text.empty() ? NewRoomName() : CanonicalRoomName(m.text);
            if (name.empty())
                return Fail(peer, kKindCreate, RoomCode::InvalidName,
                            "a room name is 1 to " + std::to_string(kMaxRoomNameChars) +
                                " letters or digits");
            // The last check that can fail. The room is inserted only after it, so a failed
            // request leaves no empty room behind, and Enter() then gives the new room its first
            // actor.
            if (rooms_.count(name)) return Fail(peer, kKindCreate, RoomCode::RoomExists, "the room exists");
            Room& r = rooms_[name];
            r.name = name;
            r.order = nextOrder_++;
            r.maxPlayers = m.a;
            r.open = m.flag;
            r.visible = m.b != 0;
            r.props = std::move(m.props);
            r.lobbyKeys = std::move(m.keys);
            return Enter(peer, p, r, true);
        }
        case RoomMsg::JoinRoom: {
            if (room) return Fail(peer, kKindJoin, RoomCode::NotConnected, "already in a room");
            std::string name = CanonicalRoomName(m.text);
            if (name.empty()) return Fail(peer, kKindJoin, RoomCode::InvalidName, "not a room name");
            auto r = rooms_.find(name);
            if (r == rooms_.end()) return Fail(peer, kKindJoin, RoomCode::RoomNotFound, "no such room");
            // Tested before `open` because a full room is also closed: its joiners hear RoomFull.
            // Once somebody has left, the same room answers RoomClosed, as it cannot be reopened.
            if (static_cast<int>(r->second.actors.size()) >= r->second.maxPlayers)
                return Fail(peer, kKindJoin, RoomCode::RoomFull, "the room is full");
            if (!r->second.open) return Fail(peer, kKindJoin, RoomCode::RoomClosed, "the room is closed");
            return Enter(peer, p, r->second, false);
        }
        case RoomMsg::LeaveRoom:
            if (!room) return Refuse(peer, "leave outside a room");
            return Leave(peer, p, true);
        case RoomMsg::SetRoomOpen: {
            if (!room) return Refuse(peer, "open or close outside a room");
            if (room->master != p.actor) return Refuse(peer, "open or close by a client that is not the master");
            // everFull is never reset, so a room that has filled up once stays closed for the rest
            // of its life, even after players leave. Closing is still allowed.
            if (m.flag && room->everFull) return Refuse(peer, "reopening a room that has been full");
            if (room->open == m.flag) return;
            room->open = m.flag;
            RoomMessage n;
            n.type = RoomMsg::OpenChanged;
            n.flag = room->open;
            Broadcast(*room, EncodeRoomMessage(n));
            return;
        }
        case RoomMsg::Instantiate: {
            if (!room) return Refuse(peer, "an object outside a room");
            // Actor n may use the ids from n * kViewIdsPerActor + 1 up to (n + 1) *
            // kViewIdsPerActor - 1. The exact multiple is excluded. Since actor numbers are not
            // reused within a room, two players can never claim the same id.
            if (m.a <= 0 || m.a / kViewIdsPerActor != p.actor || m.a % kViewIdsPerActor == 0)
                return Refuse(peer, "an object with view id " + std::to_string(m.a) +
                                        " outside its own range");
            if (room->objects.count(m.a)) return Refuse(peer, "a second object with view id " + std::to_string(m.a));
            if (m.text.empty() || m.text.size() > kMaxStringBytes) return Refuse(peer, "an object with a bad template name");
            if (auto why = CheckRoomArgs(m.args); !why.empty()) return Refuse(peer, "an object with " + why);
            // This reference stays valid through the trimming below, because std::map does not
            // move its entries. DropOldestCall() lowers the same counter, which is how the loop
            // sees its progress.
            Room::Held& held = room->held[p.actor];
            if (held.objects >= options_.maxObjectsPerPlayer)
                return Refuse(peer, "more than " + std::to_string(options_.maxObjectsPerPlayer) + " objects");
            RoomMessage n;
            n.type = RoomMsg::ObjectCreated;
            n.a = m.a;
            n.b = p.actor;
            n.text = std::move(m.text);
            n.args = std::move(m.args);
            Buffered entry{true, n.a, p.actor, EncodeRoomMessage(n)};
            // Its own calls make room for it first, then the room's oldest.
            size_t cost = Cost(entry);
            // For example, with 65000 bytes held and an object costing 700, the sum of 65700 is
            // over the default 65536, so the player's oldest calls go until at least 164 bytes are
            // freed or it has no calls left.
            while (held.bytes + cost > options_.maxHeldBytesPerPlayer && DropOldestCall(*room, p.actor)) {
            }
            while (room->bufferBytes + cost > options_.maxBufferedBytes && DropOldestCall(*room, 0)) {
            }
            // Reached over the limit only when the calls have run out and objects alone fill the
            // budget. Objects are never evicted, so the new one is refused.
            if (held.bytes + cost > options_.maxHeldBytesPerPlayer || room->bufferBytes + cost > options_.maxBufferedBytes)
                return Refuse(peer, "objects over the " + std::to_string(options_.maxHeldBytesPerPlayer) +
                                        " bytes a player may keep in a room");
            room->objects[n.a] = Object{p.actor};
            // Copied before the entry is moved into the buffer; the broadcast still needs the
            // text.
            std::string payload = entry.payload;
            Buffer(*room, std::move(entry));
            Broadcast(*room, payload);
            return;
        }
        case RoomMsg::Destroy: {
            if (!room) return Refuse(peer, "a destroy outside a room");
            auto o = room->objects.find(m.a);
            if (o == room->objects.end()) return Refuse(peer, "a destroy of an unknown view " + std::to_string(m.a));
            if (o->second.owner != p.actor)
                return Refuse(peer, "a destroy of view " + std::to_string(m.a) + " it does not own");
            room->objects.erase(o);
            int view = m.a;
            // Removes the creation together with the buffered calls on that view, so a later
            // joiner is sent neither, and their bytes go back to the budgets.
            Unbuffer(*room, [view](const Buffered& b) { return b.viewId == view; });
            RoomMessage n;
            n.type = RoomMsg::ObjectDestroyed;
            n.a = view;
            Broadcast(*room, EncodeRoomMessage(n));
            return;
        }
        case RoomMsg::Call: {
            if (!room) return Refuse(peer, "a call outside a room");
            // Keeps the cast to RoomCallTarget below within the three accepted values.
            if (m.b < 0 || m.b > 2) return Refuse(peer, "a call with an unknown target");
            if (m.text.empty() || m.text.size() > kMaxStringBytes) return Refuse(peer, "a call with a bad method name");
            if (auto why = CheckRoomArgs(m.args); !why.empty())
                return Refuse(peer, "call " + m.text + " with " + why);
            // Scene views belong to no actor, so any player in the room may call them. Every other
            // view must exist and be owned by the caller.
            if (!IRoomService::IsSceneView(m.a)) {
                auto o = room->objects.find(m.a);
                if (o == room->objects.end())
                    return Refuse(peer, "call " + m.text + " on unknown view " + std::to_string(m.a));
                if (o->second.owner != p.actor)
                    return Refuse(peer, "call " + m.text + " on view " + std::to_string(m.a) +
                                            " of actor " + std::to_string(o->second.owner));
            }
            auto target = static_cast<RoomCallTarget>(m.b);
            RoomMessage n;
            n.type = RoomMsg::CallDelivered;
            n.a = m.a;
            n.b = p.actor;
            n.text = std::move(m.text);
            n.args = std::move(m.args);
            std::string payload = EncodeRoomMessage(n);
            // Actor numbers start at 1, so 0 leaves nobody out: for targets other than Others the
            // sender gets its own call back through the hub as well.
            Broadcast(*room, payload, target == RoomCallTarget::Others ? p.actor : 0);
            if (target == RoomCallTarget::AllBuffered) {
                // The call goes in first and the trimming follows, unlike for objects. Everyone
                // present has already been sent it, so trimming affects only what later joiners
                // receive. The oldest calls go first, and a call too large for what the budget has
                // left can be dropped itself.
                Buffer(*room, Buffered{false, n.a, p.actor, std::move(payload)});
                bool trimmed = false;
                while (room->held[p.actor].bytes > options_.maxHeldBytesPerPlayer && DropOldestCall(*room, p.actor))
                    trimmed = true;
                // With the default of 1024 calls, the 1025th pushes out the oldest one, whoever
                // sent it. The sender's own budget is settled first, so a player over its share
                // loses its own calls before those of others.
                while ((room->bufferedCalls > options_.maxBufferedCalls ||
                        room->bufferBytes > options_.maxBufferedBytes) &&
                       DropOldestCall(*room, 0))
                    trimmed = true;
                if (trimmed && !room->trimmedLogged) {
                    room->trimmedLogged = true;
                    Say(LogLevel::Warning,
                        "{0}: room {1} keeps only its latest buffered calls (at most {2} calls, {3} bytes, "
                        "{4} bytes a player)",
                        room->name, options_.maxBufferedCalls, options_.maxBufferedBytes,
                        options_.maxHeldBytesPerPlayer);
                }
            }
            return;
        }
        case RoomMsg::Ping:
            return;
        case RoomMsg::Bye:
            // Logged before Leave(), while the peer's room and actor are still set and Who() can
            // name them.
            LogRefusals(peer, p, Clock::now());
            if (room) Leave(peer, p, false);
            peers_.erase(peer);
            close_(peer);
            return;
        default:
            return Refuse(peer, "a message meant for clients");
    }
}

// A limit of 0 or less accepts rooms of any size. Each expected property must be listed among the
// room's lobby keys as well as have the same value, so a property kept out of the lobby keys never
// matches, even when it is equal.
bool RoomHub::Matches(const Room& r, const RoomProperties& expected, int maxPlayers) const {
    if (!r.open || !r.visible || static_cast<int>(r.actors.size()) >= r.maxPlayers) return false;
    if (maxPlayers > 0 && r.maxPlayers != maxPlayers) return false;
    for (const auto& [key, value] : expected) {
        if (std::find(r.lobbyKeys.begin(), r.lobbyKeys.end(), key) == r.lobbyKeys.end()) return false;
        auto it = r.props.find(key);
        if (it == r.props.end() || it->second != value) return false;
    }
    return true;
}

// The caller has already checked that the room has space. The order of messages matters: the
// newcomer gets Joined first, so that it knows the room and its own actor number before the
// buffered objects and calls arrive.
void RoomHub::Enter(int peer, Peer& p, Room& room, bool created) {
    int actor = room.nextActor++;
    room.actors[actor] = peer;
    // Only a new room has no master, so its creator becomes the first.
    if (room.master == 0) room.master = actor;
    p.room = room.name;
    p.actor = actor;
    // In a room for two, the second actor makes the size 2 and closes the room. `closes` is worked
    // out before `open` is cleared, so a room the master had already closed sends no second
    // OpenChanged.
    bool nowFull = static_cast<int>(room.actors.size()) >= room.maxPlayers;
    bool closes = nowFull && room.open;
    if (nowFull) {
        room.everFull = true;
        room.open = false;
    }
    RoomMessage joined;
    joined.type = RoomMsg::Joined;
    joined.text = room.name;
    joined.a = room.maxPlayers;
    joined.flag = room.open;
    joined.b = actor;
    joined.c = room.master;
    joined.d = created ? 1 : 0;
    joined.props = room.props;
    for (const auto& [a, pr] : room.actors) joined.players.push_back({a, peers_[pr].nickname});
    SendTo(peer, joined);
    RoomMessage entered;
    entered.type = RoomMsg::PlayerEntered;
    entered.a = actor;
    entered.text = p.nickname;
    Broadcast(room, EncodeRoomMessage(entered), actor);
    // Sent in arrival order. A call is accepted only once its object exists, so each object's
    // creation comes before the calls on it.
    for (const auto& b : room.buffer) SendPayload(peer, b.payload);
    if (closes) {
        RoomMessage n;
        n.type = RoomMsg::OpenChanged;
        n.flag = false;
        // The newcomer is left out, having read the closed state in Joined.
        Broadcast(room, EncodeRoomMessage(n), actor);
    }
}

// Takes the actor out of its room along with everything it put there. The peer itself stays in
// peers_, and callers that end the connection erase it afterwards. The room is looked up before
// p.room is cleared, as that name is the key.
void RoomHub::Leave(int peer, Peer& p, bool tellPeer) {
    auto it = rooms_.find(p.room);
    int actor = p.actor;
    p.room.clear();
    p.actor = 0;
    if (tellPeer) {
        RoomMessage left;
        left.type = RoomMsg::LeftRoom;
        SendTo(peer, left);
    }
    if (it == rooms_.end()) return;
    Room& room = it->second;
    room.actors.erase(actor);
    // Objects go before the buffer is filtered, since the filter asks which views still exist. The
    // remaining players are told PlayerLeft only, with no ObjectDestroyed for each object.
    std::erase_if(room.objects, [actor](const auto& kv) { return kv.second.owner == actor; });
    Unbuffer(room, [&](const Buffered& b) {
        return b.sender == actor || (!IRoomService::IsSceneView(b.viewId) && !room.objects.count(b.viewId));
    });
    // Must come after Unbuffer(), which still subtracts from this entry; erased earlier, it would
    // be recreated at zero and wrap below it.
    room.held.erase(actor);
    if (room.actors.empty()) {
        heldBytes_ -= room.bufferBytes;
        rooms_.erase(it);
        return;
    }
    RoomMessage gone;
    gone.type = RoomMsg::PlayerLeft;
    gone.a = actor;
    Broadcast(room, EncodeRoomMessage(gone));
    if (room.master == actor) {
        // The map is sorted by actor number and numbers rise with each entry, so the new master is
        // the player who has been in the room longest.
        room.master = room.actors.begin()->first;
        RoomMessage master;
        master.type = RoomMsg::MasterChanged;
        master.a = room.master;
        Broadcast(room, EncodeRoomMessage(master));
    }
}

// For a connection that is already lost, so it neither sends to the peer nor calls close_. Doing
// nothing for an unknown peer makes it harmless after Drop() or Bye has removed the peer.
void RoomHub::RemovePeer(int peer, const char* why) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    LogRefusals(peer, it->second, Clock::now());
    if (it->second.welcomed)
        Say(LogLevel::Message, "{0}: peer {1} gone ({2})", peer, why);
    if (!it->second.room.empty()) Leave(peer, it->second, false);
    peers_.erase(peer);
}

// The peer leaves its room and is forgotten before anything is sent to it, so the others hear
// PlayerLeft and later input under this number is ignored. Refused goes out before close_, while
// the transport still has the connection. Any Peer reference the caller holds is dead on return.
void RoomHub::Drop(int peer, RoomDisconnectCause cause, const std::string& why, const std::string& tell) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    LogRefusals(peer, it->second, Clock::now());
    Say(LogLevel::Warning, "{0}: peer {1} dropped: {2} ({3})", peer, why,
                 RoomDisconnectCauseName(cause));
    if (!it->second.room.empty()) Leave(peer, it->second, false);
    peers_.erase(peer);
    RoomMessage refused;
    refused.type = RoomMsg::Refused;
    refused.a = static_cast<int>(cause);
    refused.text = (tell.empty() ? why : tell).substr(0, kMaxStringBytes);
    SendTo(peer, refused);
    close_(peer);
}

// The answer carries the nickname as the hub stored it, which may differ from the one the client
// sent.
void RoomHub::Welcome(int peer, Peer& p, std::string nickname) {
    p.welcomed = true;
    p.nickname = std::move(nickname);
    RoomMessage answer;
    answer.type = RoomMsg::Welcome;
    answer.text = p.nickname;
    SendTo(peer, answer);
}

// Counts peers whose session is still being checked, so that a burst of hellos cannot pass the
// client limit while the answers are pending. Connections that have not said hello take no place.
int RoomHub::Admitted() const {
    int n = 0;
    for (const auto& [id, p] : peers_) n += p.welcomed || p.checking ? 1 : 0;
    return n;
}

// Acts once per check: clearing `checking` makes a repeated answer a no-op. An account without a
// usable display name is dropped, not admitted nameless.
void RoomHub::SessionChecked(int peer, const Account& account) {
    auto it = peers_.find(peer);
    if (it == peers_.end() || !it->second.checking) return;
    Peer& p = it->second;
    p.checking = false;
    if (account.refusal != RoomDisconnectCause::None)
        return Drop(peer, account.refusal, account.why.empty() ? "its session was refused" : account.why);
    std::string name = CleanNickname(account.displayName);
    if (name.empty())
        return Drop(peer, RoomDisconnectCause::NoDisplayName, "its account has no display name",
                    "choose a display name for your account first");
    p.named = true;
    Welcome(peer, p, std::move(name));
}

void RoomHub::Sweep(Clock::time_point now) {
    auto window = std::chrono::duration<double>(options_.refusalLogSeconds);
    // Writes out summaries for peers that have stopped misbehaving, as Refuse() only looks at the
    // window when another refusal comes in. This runs even when the time-out is switched off.
    for (auto& [id, p] : peers_)
        if (p.unlogged > 0 && now - p.lastRefusalLog >= window) LogRefusals(id, p, now);
    if (options_.timeoutSeconds <= 0) return;
    auto limit = std::chrono::duration<double>(options_.timeoutSeconds);
    // Collected first because Drop() erases from peers_, which would invalidate the loop's
    // iterator.
    std::vector<int> silent;
    for (const auto& [id, p] : peers_)
        if (now - p.lastHeard > limit) silent.push_back(id);
    for (int id : silent) Drop(id, RoomDisconnectCause::Timeout, "silent past the time-out");
}

std::string RoomHub::Who(int peer, const Peer& p) const {
    std::string who = "peer " + std::to_string(peer);
    if (!p.room.empty()) who += " (actor " + std::to_string(p.actor) + " in room " + p.room + ")";
    return who;
}

void RoomHub::LogRefusals(int peer, Peer& p, Clock::time_point now) {
    if (p.unlogged == 0) return;
    // Whole tenths of a second, cut off and not rounded: 12345 ms gives 123, written as "12.3".
    auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(now - p.lastRefusalLog).count() / 100;
    std::string seconds = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    Say(LogLevel::Warning, "{0}: refused {1} more from {2} in {3} s, the last: {4}", p.unlogged, Who(peer, p),
        seconds, p.lastRefusal);
    p.unlogged = 0;
    p.lastRefusal.clear();
    p.lastRefusalLog = now;
}

// With the default of 10 seconds, a refusal at 0 s is logged, one at 3 s is only counted, and one
// at 11 s is counted and then writes "2 more" in 11.0 s, which starts a new window. The peer is
// sent a warning for each refusal, logged or not.
void RoomHub::Refuse(int peer, const std::string& why) {
    ++refusals_;
    auto it = peers_.find(peer);
    if (it != peers_.end()) {
        Peer& p = it->second;
        auto now = Clock::now();
        if (!p.refusalLogged) {
            p.refusalLogged = true;
            p.lastRefusalLog = now;
            Say(LogLevel::Warning, "{0}: refused from {1}: {2}", Who(peer, p), why);
        } else {
            ++p.unlogged;
            p.lastRefusal = why;
            if (now - p.lastRefusalLog >= std::chrono::duration<double>(options_.refusalLogSeconds))
                LogRefusals(peer, p, now);
        }
    }
    RoomMessage w;
    w.type = RoomMsg::Warning;
    w.text = why.substr(0, kMaxStringBytes);
    SendTo(peer, w);
}

void RoomHub::Fail(int peer, int kind, short code, const std::string& message) {
    RoomMessage f;
    f.type = RoomMsg::JoinFailed;
    f.a = kind;
    f.b = code;
    f.text = message;
    SendTo(peer, f);
}

void RoomHub::SendTo(int peer, const RoomMessage& m) { SendPayload(peer, EncodeRoomMessage(m)); }

void RoomHub::SendPayload(int peer, const std::string& payload) { send_(peer, payload); }

// Reaches whoever is in room.actors at that moment, which is why Enter() adds the actor before
// broadcasting and Leave() removes it first.
void RoomHub::Broadcast(const Room& room, const std::string& payload, int exceptActor) {
    for (const auto& [actor, peer] : room.actors)
        if (actor != exceptActor) send_(peer, payload);
}

// Draws 12 symbols and tries again if the name is taken. The alphabet leaves out I, O, 0 and 1,
// which are easily confused. Subtracting 1 from sizeof drops the terminating zero and leaves 32
// symbols, a power of two, so the modulo favours none of them.
std::string RoomHub::NewRoomName() {
    static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (;;) {
        std::string name;
        for (int i = 0; i < 12; ++i) name.push_back(kAlphabet[random_() % (sizeof(kAlphabet) - 1)]);
        if (!rooms_.count(name)) return name;
    }
}

}  // namespace platform
