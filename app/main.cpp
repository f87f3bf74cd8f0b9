#include <cstdio>
#include <cstring>
#include <string>

#include "app/GameInfo.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("%s %s\n", game::GameName(), game::GameVersion());
            return 0;
        }
        if (std::strcmp(argv[i], "--headless") == 0) continue;
        if (std::strcmp(argv[i], "--frames") == 0 || std::strcmp(argv[i], "--data-dir") == 0) {
            ++i;
            continue;
        }
        std::fprintf(stderr, "unknown option: %s\n", argv[i]);
        return 2;
    }
    return 0;
}
