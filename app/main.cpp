// The zunquenzo program: starts the engine on the first scene, in a window or headless.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/GameInfo.h"
#include "content/scenes/Scenes.h"
#include "gameplay/MngInputBasico.h"
#include "platform/engine/Engine.h"
#include "platform/front/headless/HeadlessRunner.h"
#include "platform/store/Files.h"

namespace {

void PrintHelp() {
    std::printf(
        "%s %s - a rhythm game\n\n"
        "usage: zunquenzo [options]\n"
        "  --headless         run without a window\n"
        "  --frames N         with --headless: run N frames, then exit (default 600)\n"
        "  --data-dir DIR     the folder for the save and settings (also ZQ_DATA_DIR);\n"
        "                     default: the XDG data folder, zunquenzo/\n"
        "  --help             this text\n",
        game::GameName(), game::GameVersion());
}

struct Options {
    bool headless = false;
    int frames = 600;
    std::string dataDir;
};

bool ParseInt(const char* text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || v < 0 || v > 100000000) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (const char* env = std::getenv("ZQ_DATA_DIR")) opt.dataDir = env;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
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
        } else if (a == "--frames") {
            if (!ParseInt(value("--frames"), opt.frames)) {
                std::fprintf(stderr, "zunquenzo: --frames takes a whole number of frames\n");
                return 2;
            }
        } else if (a == "--data-dir") {
            opt.dataDir = value("--data-dir");
        } else {
            std::fprintf(stderr, "zunquenzo: unknown option %s (see --help)\n", a.c_str());
            return 2;
        }
    }

    platform::DataFolder::SetRoot(opt.dataDir.empty() ? platform::DataFolder::DefaultRoot()
                                                      : std::filesystem::path(opt.dataDir));

    if (!opt.headless) {
        std::fprintf(stderr,
                     "zunquenzo: the window front end is not built yet.\n"
                     "Run it headless: zunquenzo --headless --frames 600\n");
        return 1;
    }

    platform::Engine engine;
    game::RegisterScenes(engine);
    game::MngInputBasico::Inicializar();
    if (!engine.LoadSceneImmediate(game::kFirstScene)) return 1;
    platform::HeadlessRunner runner(engine);
    runner.RunFrames(opt.frames);
    return 0;
}
