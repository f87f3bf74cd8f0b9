// The zunquenzo program: starts the engine on the first scene, in a window or headless.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/scenes/LoadScene.h"
#include "content/scenes/Scenes.h"
#include "content/scenes/SongEntry.h"
#include "core/content/GameInfo.h"
#include "core/state/NetworkReachability.h"
#include "gameplay/MngInputBasico.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/front/headless/HeadlessRunner.h"
#include "platform/hosted/BackendClient.h"
#include "platform/hosted/DeviceInfo.h"
#include "platform/hosted/RoomServiceSetup.h"
#include "platform/store/Files.h"
#include "services/LanguageManager.h"
#ifdef ZQ_HAVE_WINDOW
#include "app/Tour.h"
#include "platform/front/sdl/DemoScene.h"
#include "platform/front/sdl/SdlFront.h"
#endif

namespace {

// The game's name and version fill the two %s at the top. The rest of the text belongs to the same
// printf format, so a percent sign added to it has to be doubled.
void PrintHelp() {
    std::printf(
        "%s %s - a rhythm game\n\n"
        "usage: zunquenzo [options]\n"
        "  --headless         run without a window\n"
        "  --frames N         run N frames, then exit (headless default 600; the\n"
        "                     window otherwise runs until it is closed)\n"
        "  --screenshot FILE  in the window: save the last frame as a BMP file\n"
        "                     (with --frames)\n"
        "  --demo             in the window: a test scene instead of the game\n"
        "  --no-sound         in the window: no sound device; the song follows the\n"
        "                     game's clock (steady scripted runs)\n"
        "  --tap FRAME:KEY[:N]  in the window: tap a key at a frame, or hold it\n"
        "                     N frames (test runs; KEY is a letter, space or\n"
        "                     escape; repeatable)\n"
        "  --click FRAME:X,Y  in the window: click the left mouse button at a frame\n"
        "                     over window pixel X,Y (test runs; repeatable)\n"
        "  --tour DIR         in the window: tour every screen from the first scene,\n"
        "                     tapping as a player, a picture of each into DIR\n"
        "                     (scripts/tour.sh takes it in both languages)\n"
        "  --tour-part PART   player (a new player's screens, the default) or\n"
        "                     online (a data folder with a named account and the\n"
        "                     online mode: the editor, the online dialog, fee,\n"
        "                     vote and match)\n"
        "  --window FRAME:WHAT  in the window: the window is minimised, restored,\n"
        "                     loses or gains the focus at a frame (WHAT: minimise,\n"
        "                     restore, blur, focus; repeatable)\n"
        "  --song NAME        developer: straight into a song's scene with its own\n"
        "                     chart (mode Custom: the played copy is saved as a\n"
        "                     player-made level), or with:\n"
        "    --chart FILE     a chart file (mode Custom)\n"
        "    --campaign-level N  the campaign's level N, from 1 (mode Campaign)\n"
        "    --edit           the level editor: a new player-made level for the song,\n"
        "                     or with --chart a level file (a bare nivelcustom_N.json\n"
        "                     is taken from the data folder's Creados)\n"
        "  --data-dir DIR     the folder for the save and settings (also ZQ_DATA_DIR);\n"
        "                     default: the XDG data folder, zunquenzo/\n"
        "  --verbose          print every developer message, not only warnings and\n"
        "                     errors (all of them always go to log.txt in the data folder)\n"
        "  --backend URL      the back end: zunquenzo-server at https://HOST:PORT, or\n"
        "                     http://HOST:PORT on this machine only (localhost,\n"
        "                     127.x.x.x, [::1]) (also ZQ_BACKEND; ZQ_BACKEND_CA names\n"
        "                     the certificates to trust); default: the embedded one\n"
        "  --rooms HOST:PORT  the room server for online matches (also ZQ_ROOMS);\n"
        "                     default: that of the --backend server (its port + 1),\n"
        "                     else in-process (\"local\": no human rival is met)\n"
        "  --help             this text\n",
        game::GameName(), game::GameVersion());
}

struct Options {
    bool headless = false;
    // This default counts only without a window. With one, framesGiven tells whether the user gave
    // a number; if not, the window runs until it is closed.
    int frames = 600;
    bool framesGiven = false;
    std::string screenshot;
    // key is a character code: 27 for escape, 32 for space, otherwise the small letter's own.
    // frames is how long the key is held, at least 1.
    struct Tap {
        int frame, key, frames;
    };
    std::vector<Tap> taps;
    std::vector<std::pair<int, std::string>> windowChanges;
    std::vector<std::array<int, 3>> clicks;
    bool demo = false;
    std::string tour;
    std::string tourPart = "player";
    std::string dataDir;
    std::string backend;
    std::string rooms;
    std::string song;
    std::string chart;
    int campaignLevel = 0;
    bool edit = false;
    bool verbose = false;
    bool sound = true;
};

// Reads a decimal number from 0 to 100000000 and leaves out untouched when it refuses. The whole
// text must be used up, so 12x fails. The upper limit makes the cast to int fit, and a number too
// big for strtol comes back as the largest long, which the same limit refuses.
bool ParseInt(const char* text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || v < 0 || v > 100000000) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

// Returns 2 when the options or the setup they describe are refused, and 1 when the surroundings
// fail, such as the data folder or a scene that does not load. The order is fixed by what needs
// what: options, data folder, log, services, engine, first scene, and then the loop.
int main(int argc, char** argv) {
    Options opt;
    // The environment is read before the arguments, so an option on the command line replaces the
    // variable of the same meaning.
    if (const char* env = std::getenv("ZQ_DATA_DIR")) opt.dataDir = env;
    if (const char* env = std::getenv("ZQ_BACKEND")) opt.backend = env;
    if (const char* env = std::getenv("ZQ_ROOMS")) opt.rooms = env;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on besides returning the text, so the loop does not take the value for the next
        // option; call it only once for each option. With no argument left it ends the program
        // itself, so callers need no test for null.
        auto value = [&](const char* flag) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zunquenzo: %s needs a value\n", flag);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            PrintHelp();
            return 0;
        } else if (a == "--headless") {
            opt.headless = true;
        } else if (a == "--no-sound") {
            opt.sound = false;
        } else if (a == "--frames") {
            if (!ParseInt(value("--frames"), opt.frames)) {
                std::fprintf(stderr, "zunquenzo: --frames takes a whole number of frames\n");
                return 2;
            }
            opt.framesGiven = true;
        } else if (a == "--screenshot") {
            opt.screenshot = value("--screenshot");
        } else if (a == "--demo") {
            opt.demo = true;
        } else if (a == "--tour") {
            opt.tour = value("--tour");
        } else if (a == "--tour-part") {
            opt.tourPart = value("--tour-part");
            // Refused here because the window code later compares with online only, and any other
            // word would quietly mean player.
            if (opt.tourPart != "player" && opt.tourPart != "online") {
                std::fprintf(stderr, "zunquenzo: --tour-part takes player or online\n");
                return 2;
            }
        } else if (a == "--tap") {
            std::string t = value("--tap");
            size_t colon = t.find(':');
            int frame = 0, held = 1;
            // For 30:a:5 the first colon is at 2 and key starts as a:5; the second colon then
            // splits it into the key a and 5 frames. For 30:a there is no second colon and held
            // stays 1.
            std::string key = colon == std::string::npos ? "" : t.substr(colon + 1);
            const size_t second = key.find(':');
            bool heldOk = true;
            if (second != std::string::npos) {
                heldOk = ParseInt(key.substr(second + 1).c_str(), held) && held >= 1;
                key = key.substr(0, second);
            }
            int code = key == "escape" ? 27 : key == "space" ? 32
                     : (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') ? key[0] : -1;
            if (colon == std::string::npos || !ParseInt(t.substr(0, colon).c_str(), frame) || code < 0 || !heldOk) {
                std::fprintf(stderr,
                             "zunquenzo: --tap takes FRAME:KEY or FRAME:KEY:FRAMES (a letter, space or escape; "
                             "held FRAMES frames, at least 1)\n");
                return 2;
            }
            opt.taps.push_back({frame, code, held});
        } else if (a == "--click") {
            std::string t = value("--click");
            size_t colon = t.find(':'), comma = t.find(',');
            int frame = 0, x = 0, y = 0;
            // For 120:400,300 the colon is at 3 and the comma at 7, so x is the 7 - 3 - 1 = 3
            // characters between them. The comma must come after the colon, because the lengths
            // are unsigned and the subtraction would wrap round.
            if (colon == std::string::npos || comma == std::string::npos || comma < colon ||
                !ParseInt(t.substr(0, colon).c_str(), frame) ||
                !ParseInt(t.substr(colon + 1, comma - colon - 1).c_str(), x) ||
                !ParseInt(t.substr(comma + 1).c_str(), y)) {
                std::fprintf(stderr, "zunquenzo: --click takes FRAME:X,Y (window pixels)\n");
                return 2;
            }
            opt.clicks.push_back({frame, x, y});
        } else if (a == "--window") {
            std::string t = value("--window");
            size_t colon = t.find(':');
            int frame = 0;
            std::string what = colon == std::string::npos ? "" : t.substr(colon + 1);
            // Only these four words get through. The mapping to WindowChange further down relies
            // on it: it tests three of them and takes whatever is left for focus.
            if (colon == std::string::npos || !ParseInt(t.substr(0, colon).c_str(), frame) ||
                (what != "minimise" && what != "restore" && what != "blur" && what != "focus")) {
                std::fprintf(stderr, "zunquenzo: --window takes FRAME:WHAT (minimise, restore, blur or focus)\n");
                return 2;
            }
            opt.windowChanges.emplace_back(frame, what);
        } else if (a == "--song") {
            opt.song = value("--song");
        } else if (a == "--chart") {
            opt.chart = value("--chart");
        } else if (a == "--campaign-level") {
            if (!ParseInt(value("--campaign-level"), opt.campaignLevel) || opt.campaignLevel < 1) {
                std::fprintf(stderr, "zunquenzo: --campaign-level takes a level number from 1\n");
                return 2;
            }
        } else if (a == "--edit") {
            opt.edit = true;
        } else if (a == "--verbose") {
            opt.verbose = true;
        } else if (a == "--data-dir") {
            opt.dataDir = value("--data-dir");
        } else if (a == "--backend") {
            opt.backend = value("--backend");
        } else if (a == "--rooms") {
            opt.rooms = value("--rooms");
        } else {
            std::fprintf(stderr, "zunquenzo: unknown option %s (see --help)\n", a.c_str());
            return 2;
        }
    }

    platform::DataFolder::SetRoot(opt.dataDir.empty() ? platform::DataFolder::DefaultRoot()
                                                      : std::filesystem::path(opt.dataDir));
    // A folder that cannot hold the save would let the player play on and lose
    // everything: say so and stop before the first scene.
    {
        const std::filesystem::path& root = platform::DataFolder::Root();
        const std::filesystem::path probe = root / ".write-check";
        // Each test runs only if the one before it succeeded. A folder that exists can still
        // refuse a file, so a real one is written, then deleted so that it does not stay among the
        // saves.
        if (!platform::Files::CreateFolder(root) || !platform::Files::WriteText(probe, "") ||
            !platform::Files::Delete(probe)) {
            std::fprintf(stderr, "zunquenzo: the data folder %s cannot be created or written; "
                                 "pick another one with --data-dir DIR\n",
                         root.string().c_str());
            return 1;
        }
    }
    // The terminal hears warnings and errors; the whole log is kept in the data folder.
    if (opt.verbose)
        platform::Log::SetPrintLevel(0);
    else if (!std::getenv("ZQ_LOG_LEVEL"))
        platform::Log::SetPrintLevel(1);
    // Set only after the folder has proved writable, since the log is kept beside the save.
    platform::Log::SetFile(platform::DataFolder::Root() / "log.txt");

#ifndef ZQ_HAVE_WINDOW
    // Without a window in the build, headless is the only way to run, but it has to be asked for:
    // the program does not switch to it by itself.
    if (!opt.headless) {
        std::fprintf(stderr,
                     "zunquenzo: this build has no window (SDL2 was not found).\n"
                     "Run it headless: zunquenzo --headless --frames 600\n");
        return 1;
    }
#endif
    // These options work only through the window, so together with --headless they are refused and
    // not silently ignored.
    if (opt.headless && (opt.demo || !opt.screenshot.empty() || !opt.taps.empty() || !opt.windowChanges.empty() ||
                         !opt.clicks.empty() || !opt.tour.empty())) {
        std::fprintf(stderr, "zunquenzo: --demo, --screenshot, --tap, --click, --window and --tour need the window\n");
        return 2;
    }
    // The tour's steps begin at the boot scene and it ends by itself, so another starting scene or
    // a frame limit would cut across them.
    if (!opt.tour.empty() && (opt.demo || !opt.song.empty() || opt.framesGiven)) {
        std::fprintf(stderr, "zunquenzo: --tour starts from the first scene: no --demo, --song or --frames\n");
        return 2;
    }

    if ((!opt.chart.empty() || opt.campaignLevel || opt.edit) && opt.song.empty()) {
        std::fprintf(stderr, "zunquenzo: --chart, --campaign-level and --edit go with --song\n");
        return 2;
    }
    if (!opt.chart.empty() && opt.campaignLevel) {
        std::fprintf(stderr, "zunquenzo: give --chart or --campaign-level, not both\n");
        return 2;
    }

    // The back end: zunquenzo-server when one is named, else the embedded service.
    std::unique_ptr<platform::IBackendService> backend;
    if (!opt.backend.empty()) {
        std::string problem = platform::HttpBackendService::UrlProblem(opt.backend);
        if (!problem.empty()) {
            std::fprintf(stderr, "zunquenzo: %s\n", problem.c_str());
            return 2;
        }
        const char* ca = std::getenv("ZQ_BACKEND_CA");
        backend =
            std::make_unique<platform::HttpBackendService>(platform::HttpBackendService::Options{
                opt.backend, ca ? ca : "", platform::BackendAnswers::kDefaultTimeoutSeconds});
    } else {
        // A failure here is reported but does not end the program, unlike a bad address given with
        // --backend.
        try {
            backend = std::make_unique<platform::LocalBackendService>();
        } catch (const std::exception& e) {
            std::fprintf(
                stderr, "zunquenzo: the embedded back end cannot start (%s); playing without one\n",
                e.what());
        }
    }
    platform::Backend::Install(backend.get());
    // The room service: beside the back end's server, or in-process (where a
    // search never meets a human).
    std::string roomsError;
    // Takes both addresses because, without --rooms, the room server is worked out from the back
    // end's. A null result leaves its reason in roomsError and ends the program; the game does not
    // go on without rooms as it may without a back end.
    auto rooms = platform::MakeRoomService(opt.rooms, opt.backend, roomsError);
    if (!rooms) {
        std::fprintf(stderr, "zunquenzo: %s\n", roomsError.c_str());
        return 2;
    }
    platform::RoomService::Install(rooms.get());
    // Locals are destroyed in reverse order: the engine goes first, with both services still
    // installed, then this object clears the two pointers, and only then are rooms and backend
    // freed. Declared before them, it would leave the pointers aimed at freed objects for a
    // moment; declared after the engine, it would clear them while the engine still stood.
    struct Uninstall {
        ~Uninstall() {
            platform::Backend::Install(nullptr);
            platform::RoomService::Install(nullptr);
        }
    } uninstall;

    // The game's offline paths follow the device's own network, as a phone's
    // would (tests set their own answer).
    game::NetworkReachability::probe = [] { return platform::DeviceInfo::HasNetwork(); };

    platform::Engine engine;
    game::RegisterScenes(engine);
    game::MngInputBasico::Inicializar();
    std::string firstScene = game::kFirstScene;
    if (!opt.song.empty()) {
        std::string error;
        game::SongEntry entry{opt.song, opt.chart, opt.campaignLevel, opt.edit};
        // Entrar is handed firstScene to change and error to fill, so the load below opens the
        // scene it chose. A refusal ends the program before anything is loaded.
        if (!entry.Entrar(firstScene, error)) {
            std::fprintf(stderr, "zunquenzo: %s\n", error.c_str());
            return 2;
        }
        // The window opens the demo scene whenever demo is set, so a song given together with
        // --demo has to clear it.
        opt.demo = false;
    }
    // A song entered from here skips the boot scene: the UI's pointer routing and
    // the transitions (the editor's save-and-play reloads the scene) come from here.
    auto servicios = [&] {
        if (!opt.song.empty()) game::BuildPersistentServices();
    };
#ifdef ZQ_HAVE_WINDOW
    if (!opt.headless) {
        platform::RegisterDemoScene(engine);
        if (!engine.LoadSceneImmediate(opt.demo ? platform::kDemoScene : firstScene)) return 1;
        servicios();
        game::LanguageManager::StartManager();
        platform::WindowOptions window;
        // 0 stands for no limit. Passing the default of 600 on would close a window for which no
        // number was given.
        window.frames = opt.framesGiven ? opt.frames : 0;
        window.screenshot = opt.screenshot;
        window.audio = opt.sound;
        for (const auto& t : opt.taps) window.keyTaps.push_back({t.frame, t.key, t.frames});
        for (const auto& [frame, x, y] : opt.clicks) window.clicks.push_back({frame, x, y});
        for (const auto& [frame, what] : opt.windowChanges) {
            using platform::WindowChange;
            WindowChange c = what == "minimise" ? WindowChange::Minimized
                           : what == "restore"  ? WindowChange::Restored
                           : what == "blur"     ? WindowChange::FocusLost
                                                : WindowChange::FocusGained;
            window.windowChanges.emplace_back(frame, c);
        }
        // Stays null without --tour. It is declared outside the if because window.script holds a
        // reference to it and RunWindow calls that script further down.
        std::unique_ptr<game::Tour> tour;
        if (!opt.tour.empty()) {
            std::error_code ec;
            // This form reports through ec and does not throw. A folder that is already there is
            // no error, so a tour can be run again into the same place.
            std::filesystem::create_directories(opt.tour, ec);
            if (ec) {
                std::fprintf(stderr, "zunquenzo: cannot make the folder %s: %s\n", opt.tour.c_str(), ec.message().c_str());
                return 1;
            }
            tour = std::make_unique<game::Tour>(
                opt.tour, opt.tourPart == "online" ? game::Tour::Part::Online : game::Tour::Part::Player);
            window.script = [&tour](int frame, platform::WindowOptions::FrameScript& s) { tour->Frame(frame, s); };
            // Every frame moves the game on by the same amount of time, however long it takes to
            // draw. The tour needs that, as it measures its waits in frames.
            window.fixedStep = true;
            // Sound is off here whatever the options say. Without a device the song follows the
            // game's clock, so it keeps in step with the frames and the tour can press the notes
            // in time.
            window.audio = false;
        }
        int code = platform::RunWindow(engine, window);  // says itself when there is no display
        // A run the window calls good still ends with a failure code when the tour counted
        // something, so a script can tell from the exit code. A code that was already an error is
        // kept.
        if (tour && tour->Failures() > 0) {
            std::fprintf(stderr, "zunquenzo: the tour missed a screen or drew a picture as a box (%d)\n", tour->Failures());
            if (code == platform::kWindowOk) code = platform::kWindowFailed;
        }
        // Closing the window quits the game: components get their last word (the
        // editor drops a level the player never saved).
        if (code == platform::kWindowOk) engine.NotifyApplicationQuit();
        return code;
    }
#endif
    if (!engine.LoadSceneImmediate(firstScene)) return 1;
    servicios();
    // Texts are looked up from the first scene on.
    game::LanguageManager::StartManager();
    platform::HeadlessRunner runner(engine);
    // Runs 600 frames unless --frames gave another number. The components then hear of the end of
    // the game just as they do when the window closes, and a run that gets this far returns 0.
    runner.RunFrames(opt.frames);
    engine.NotifyApplicationQuit();
    return 0;
}
