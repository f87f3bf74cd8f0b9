// zunquenzo-server: the game's back end for many players, over HTTP or HTTPS.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/hosted/BackendStore.h"
#include "platform/hosted/PgBackendStore.h"
#include "platform/hosted/PgConnection.h"
#include "platform/store/Files.h"
#include "server/BackendServer.h"
#include "server/RoomAccounts.h"
#include "server/RoomServer.h"

namespace {

// The account limits shown here are read from a default-built BackendStore::Options, so they
// follow that struct by themselves. The other defaults are typed into the text: 8427 and 8 repeat
// the starting values of serve.port and dbConnections in main and have to be changed together with
// them.
void PrintHelp() {
    const platform::BackendStore::Options d{};
    // The arguments fill the placeholders by position: %s, three %d, then %lld. A limit line moved
    // within the text needs its argument moved too. The byte limit is cast because std::int64_t is
    // not long long on every platform, and %lld requires exactly that type.
    std::printf(
        "zunquenzo-server - the game's back end: accounts, cloud saves, leaderboards, prizes\n\n"
        "usage: zunquenzo-server [options]              serve\n"
        "       zunquenzo-server seed-catalogue FILE     replace the prize catalogue with a JSON "
        "list\n"
        "       zunquenzo-server grant EMAIL ITEM [USES] give a catalogue item to an account\n\n"
        "  --host ADDRESS   address to listen on (default 127.0.0.1); any other than\n"
        "                   this machine's loopback needs --cert and --key\n"
        "  --port N         port to listen on (default 8427; 0 picks a free one)\n"
        "  --db FILE        the database (default: XDG data folder, zunquenzo-server/backend.db)\n"
        "  --db postgresql://HOST/DBNAME  or any libpq connection string (\"host=... dbname=...\"):\n"
        "                   the store on PostgreSQL, shared by several server processes; the\n"
        "                   password comes from PGPASSWORD or ~/.pgpass, never this line\n"
        "  --db-connections N  PostgreSQL connections this process keeps (default 8)\n"
        "  --outbox DIR     where recovery mails are written (default: beside the database)\n"
        "  --cert FILE      certificate (PEM) for HTTPS and the rooms' TLS, with:\n"
        "  --key FILE       its private key (PEM)\n"
        "  --request-timeout S  seconds a request may take to arrive whole, headers\n"
        "                   and body, and its answer to leave (default 10)\n"
        "  --max-connections N  HTTP connections open at once (default 256)\n"
        "  --max-per-address N  of those, from one address (default 16)\n"
        "  --hash-slots N   password checks at once, 64 MiB each (default 2)\n"
        "  --public-url URL the address players reach this server at, for the link in\n"
        "                   recovery mails (default: the address it listens on)\n"
        "  --content DIR    the game's content folder: statistics are taken only for its\n"
        "                   campaign levels, its challenges and the weekly online board\n"
        "                   (default: %s)\n"
        "  --register-limit N  new accounts per network address per hour (default %d; 0: no limit)\n"
        "  --mail-limit N   recovery mails per e-mail address per hour (default %d; 0: no limit)\n"
        "  --account-files N   files one account may keep (default %d)\n"
        "  --account-mib N  MiB one account may keep in files (default %lld)\n"
        "  --no-rooms       no room service here (more processes on one PostgreSQL database:\n"
        "                   rooms live in memory, so one process serves them all)\n"
        "  --room-port N    the room service's port (default: --port + 1; 0 picks a free one)\n"
        "  --max-users N    room service: most players at once (default 1000; at most what the\n"
        "                   open-file limit leaves, see the README)\n"
        "  --room-timeout S room service: seconds of silence before a peer is gone (default 10)\n"
        "  --quiet          no line per request\n"
        "  --help           this text\n",
        platform::Files::ContentFolder().c_str(), d.registrationsPerOriginPerHour,
        d.recoveryMailsPerAddressPerHour, d.maxFilesPerAccount,
        static_cast<long long>(d.maxBytesPerAccount / (1024 * 1024)));
}

// Prints to stderr, so stdout carries just results and status lines, and returns the exit code,
// which lets main write "return Fail(...)" at any point.
int Fail(const std::string& message) {
    std::fprintf(stderr, "zunquenzo-server: %s\n", message.c_str());
    return 2;
}

// Paths on the command line mean what they mean in the shell that typed them.
std::filesystem::path CommandLinePath(const std::string& text) {
    // Works on the text alone, so the file need not exist yet: "../data/./b.db" typed in /srv/app
    // becomes /srv/data/b.db. Because ".." is removed without looking at the disk, a symbolic link
    // before it is not followed.
    return std::filesystem::absolute(text).lexically_normal();
}

// Accepts a whole decimal number from lo to hi, both included, and leaves out untouched otherwise,
// so a caller's default survives a refusal. "80x" stops at the x and is refused. The empty text
// needs its own test, since strtol would leave end on the terminator as if all had been read. A
// number too large for long comes back clamped to its limit and fails the range test.
bool ParseInt(const std::string& text, int lo, int hi, int& out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    server::BackendServer::Options serve;
    serve.port = 8427;
    serve.logRequests = true;
    // Used unless --db names a file. It also decides the default outbox folder, even when the
    // store is on PostgreSQL.
    std::filesystem::path db =
        platform::DataFolder::DefaultRoot().parent_path() / "zunquenzo-server" / "backend.db";
    std::string conninfo;  // set: the store on PostgreSQL
    int dbConnections = 8;
    bool serveRooms = true;
    std::filesystem::path outbox;
    std::filesystem::path content = platform::Files::ContentFolder();
    std::string publicUrl;
    const platform::BackendStore::Options defaults{};
    // These four start from the store's own defaults and are all written back into its options
    // after parsing, so an option not given changes nothing. The byte limit is handled here in
    // whole MiB, rounded down by the division.
    int registerLimit = defaults.registrationsPerOriginPerHour;
    int mailLimit = defaults.recoveryMailsPerAddressPerHour;
    int accountFiles = defaults.maxFilesPerAccount;
    int accountMib = static_cast<int>(defaults.maxBytesPerAccount / (1024 * 1024));
    server::RoomServer::Options rooms;
    int roomPort = -1;  // -1: beside the HTTP port
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the word after the option and moves i past it, so the loop does not read it again
        // as an option or command word. It has no way to return an error through main, so a
        // missing value ends the process here with the same code 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Fail(a + " needs a value");
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            PrintHelp();
            return 0;
        } else if (a == "--host") {
            serve.host = value();
        } else if (a == "--port") {
            if (!ParseInt(value(), 0, 65535, serve.port)) return Fail("--port takes a port number");
        } else if (a == "--db") {
            std::string v = value();
            // The last --db wins: a file path clears an earlier connection string, and a non-empty
            // conninfo is what later selects PostgreSQL.
            if (platform::pg::LooksLikeConninfo(v)) {
                std::string why;
                // Two different refusals: true means a password was found, while false with a
                // reason in why means the string was not accepted for another cause. Both must be
                // tested before conninfo is set.
                if (platform::pg::ConninfoHasPassword(v, why))
                    return Fail("--db must not carry a password: put it in PGPASSWORD or ~/.pgpass");
                if (!why.empty()) return Fail("--db: " + why);
                conninfo = v;
            } else {
                conninfo.clear();
                db = CommandLinePath(v);
            }
        } else if (a == "--db-connections") {
            if (!ParseInt(value(), 1, 1000, dbConnections))
                return Fail("--db-connections takes 1 to 1000");
        } else if (a == "--no-rooms") {
            serveRooms = false;
        } else if (a == "--outbox") {
            outbox = CommandLinePath(value());
        } else if (a == "--public-url") {
            publicUrl = value();
            // rfind with position 0 can match just at the start, which makes it a prefix test.
            // Passing it also proves the text is not empty, which back() below relies on.
            if (publicUrl.rfind("http://", 0) != 0 && publicUrl.rfind("https://", 0) != 0)
                return Fail("--public-url takes an http:// or https:// address");
            if (publicUrl.back() == '/') publicUrl.pop_back();
        } else if (a == "--content") {
            content = CommandLinePath(value());
        } else if (a == "--register-limit") {
            if (!ParseInt(value(), 0, 1000000, registerLimit)) return Fail("--register-limit takes 0 to 1000000");
        } else if (a == "--mail-limit") {
            if (!ParseInt(value(), 0, 1000, mailLimit)) return Fail("--mail-limit takes 0 to 1000");
        } else if (a == "--account-files") {
            if (!ParseInt(value(), 1, 1000, accountFiles)) return Fail("--account-files takes 1 to 1000");
        } else if (a == "--account-mib") {
            if (!ParseInt(value(), 1, 4096, accountMib)) return Fail("--account-mib takes 1 to 4096");
        } else if (a == "--cert") {
            serve.certFile = CommandLinePath(value()).string();
        } else if (a == "--key") {
            serve.keyFile = CommandLinePath(value()).string();
        } else if (a == "--request-timeout") {
            // ParseInt writes through an int reference, so the value lands in a local first and is
            // stored once it is known to be in range.
            int seconds = 0;
            if (!ParseInt(value(), 1, 3600, seconds)) return Fail("--request-timeout takes 1 to 3600 seconds");
            serve.limits.requestSeconds = seconds;
        } else if (a == "--max-connections") {
            if (!ParseInt(value(), 1, 100000, serve.limits.maxConnections))
                return Fail("--max-connections takes 1 to 100000");
        } else if (a == "--max-per-address") {
            if (!ParseInt(value(), 1, 100000, serve.limits.maxPerAddress))
                return Fail("--max-per-address takes 1 to 100000");
        } else if (a == "--hash-slots") {
            if (!ParseInt(value(), 1, 64, serve.hashSlots)) return Fail("--hash-slots takes 1 to 64");
        } else if (a == "--room-port") {
            if (!ParseInt(value(), 0, 65535, roomPort)) return Fail("--room-port takes a port number");
        } else if (a == "--max-users") {
            if (!ParseInt(value(), 1, 1000000, rooms.maxClients)) return Fail("--max-users takes 1 to 1000000");
        } else if (a == "--room-timeout") {
            // timeoutSeconds is a double and cannot be bound to ParseInt's int reference, hence
            // the local.
            int seconds = 0;
            if (!ParseInt(value(), 1, 3600, seconds)) return Fail("--room-timeout takes 1 to 3600 seconds");
            rooms.timeoutSeconds = seconds;
        } else if (a == "--quiet") {
            serve.logRequests = false;
        } else if (!a.empty() && a[0] == '-') {
            return Fail("unknown option " + a + " (see --help)");
        } else {
            // Words that are not options are collected in order, so options may stand between
            // them: "grant --db FILE EMAIL ITEM" gives the same three words as with --db in front.
            words.push_back(a);
        }
    }
    // Has to wait for the end of the loop, because --db may come after other options and moves
    // this default with it.
    if (outbox.empty()) outbox = db.parent_path() / "outbox";

    auto options = platform::BackendStore::Defaults(db);
    options.outbox = outbox;
    options.registrationsPerOriginPerHour = registerLimit;
    options.recoveryMailsPerAddressPerHour = mailLimit;
    options.maxFilesPerAccount = accountFiles;
    // Widened before multiplying: the largest accepted value, 4096 MiB, is 4294967296 bytes, which
    // does not fit in a 32-bit int.
    options.maxBytesPerAccount = static_cast<std::int64_t>(accountMib) * 1024 * 1024;
    // The store on the SQLite file or on PostgreSQL: the same contract.
    auto open = [&]() -> std::unique_ptr<platform::BackendStoreApi> {
        if (conninfo.empty()) return std::make_unique<platform::BackendStore>(options);
        return std::make_unique<platform::PgBackendStore>(conninfo, options, dbConnections);
    };
    // Opening the store and running the servers can throw; the handler at the end turns such an
    // exception into a message and exit code 2.
    try {
        // The one-shot commands work on the store directly and return before any port is opened.
        // They also need no content folder, as the boards are read further down.
        if (!words.empty() && words[0] == "seed-catalogue") {
            auto opened = open();
            platform::BackendStoreApi& store = *opened;
            if (words.size() != 2) return Fail("seed-catalogue takes one JSON file");
            auto text = platform::Files::ReadText(CommandLinePath(words[1]));
            if (!text) return Fail("cannot read " + words[1]);
            auto r = store.SeedCatalogue(*text);
            if (!r.Ok()) return Fail(r.report);
            std::printf("catalogue: %d items\n", r.value);
            return 0;
        }
        if (!words.empty() && words[0] == "grant") {
            auto opened = open();
            platform::BackendStoreApi& store = *opened;
            int uses = 1;
            // The command itself counts as a word, so "grant EMAIL ITEM" is three and a USES makes
            // four. The size test comes before words[3] is read, and without USES the item is
            // granted with 1.
            if (words.size() < 3 || words.size() > 4 ||
                (words.size() == 4 && !ParseInt(words[3], 1, 1000, uses)))
                return Fail("grant takes EMAIL ITEM [USES from 1 to 1000]");
            auto r = store.GrantItem(words[1], words[2], uses);
            if (!r.Ok()) return Fail(r.report);
            std::printf("granted %s x%d: instance %s\n", words[2].c_str(), uses, r.value.c_str());
            return 0;
        }
        // Any word left at this point is refused, so a mistyped command ends with an error instead
        // of starting a server.
        if (!words.empty()) return Fail("unknown command " + words[0] + " (see --help)");
        std::string why;
        auto boards = platform::BackendStore::BoardsOfContent(content, why);
        if (!boards) return Fail("the game's leaderboards: " + why + " (see --content)");
        // Must come before open(), which hands options to the store.
        options.boards = *boards;
        // Declared before both servers, so it is destroyed after them: they and the session lookup
        // hold references to this store.
        auto opened = open();
        platform::BackendStoreApi& store = *opened;

        // Signals are taken by this thread alone, so the server threads never see them.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        // A new thread inherits the signal mask of the one that creates it, so this has to precede
        // both Start calls. A stop signal arriving during start-up stays pending and is picked up
        // by sigwait below.
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
        // Every connection is a descriptor: take what the hard limit allows.
        int openFiles = server::RoomServer::RaiseOpenFileLimit();
        // A player joins rooms only with a live session of this back end, under
        // its account's display name (a read of the session, nothing written).
        rooms.lookupSession = [&store](const std::string& token) {
            return server::LookUpRoomAccount(store, token);
        };
        server::BackendServer http(store, serve);
        if (http.Start() < 0)
            return Fail("cannot listen on " + serve.host + ":" + std::to_string(serve.port));
        std::printf("zunquenzo-server: listening on %s\n", http.Url().c_str());
        // Follows Start because with --port 0 the real port is not known earlier.
        store.SetRecoveryLinkBase(publicUrl.empty() ? http.Url() : publicUrl);
        rooms.host = serve.host;
        // Hellos carry session tokens: the rooms speak TLS whenever HTTP does.
        rooms.certFile = serve.certFile;
        rooms.keyFile = serve.keyFile;
        if (roomPort < 0 && serve.port == 65535) return Fail("--port 65535 needs a --room-port");
        // An explicit --room-port wins, 0 included. Otherwise --port 0 gives the rooms a free port
        // as well, and a fixed port gives the next one up: 8427 leads to 8428.
        rooms.port = roomPort >= 0 ? roomPort : serve.port == 0 ? 0 : http.Port() + 1;
        if (!serveRooms) {
            std::printf("zunquenzo-server: no room service in this process (--no-rooms)\n");
            // Output to a pipe or file is buffered in blocks, so without the flush a program
            // waiting for these lines would see nothing while the process sleeps in sigwait.
            std::fflush(stdout);
            int signal = 0;
            sigwait(&stopSignals, &signal);
            http.Stop();
            std::printf("zunquenzo-server: stopped\n");
            return 0;
        }
        server::RoomServer roomServer(rooms);
        if (roomServer.Start() < 0)
            return Fail("cannot listen for rooms on " + rooms.host + ":" + std::to_string(rooms.port));
        std::printf("zunquenzo-server: room service on %s:%d\n", rooms.host.c_str(), roomServer.Port());
        // MaxUsers is settled by Start, so the comparison with the requested number makes sense
        // from here on.
        if (roomServer.MaxUsers() < rooms.maxClients)
            std::printf("zunquenzo-server: --max-users %d lowered to %d: the open-file limit is %d\n",
                        rooms.maxClients, roomServer.MaxUsers(), openFiles);
        std::printf("zunquenzo-server: rooms keep at most %d connections (open-file limit %d)\n",
                    roomServer.ConnectionCap(), openFiles);
        std::fflush(stdout);
        int signal = 0;
        // The main thread sleeps here while the servers work on their own threads. Either SIGINT
        // or SIGTERM wakes it, and both lead to the same orderly stop.
        sigwait(&stopSignals, &signal);
        // The servers stop in the reverse of their starting order, while the store they use is
        // still open.
        roomServer.Stop();
        http.Stop();
        std::printf("zunquenzo-server: stopped\n");
        return 0;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
