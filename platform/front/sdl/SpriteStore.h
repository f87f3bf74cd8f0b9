#pragma once
// The game's sprites as the window draws them: "<name>.bmp" files (32-bit with
// alpha) that the build's art tool makes into one folder, read when first
// named and kept. A name without a file is said once in the log and drawn as a
// plain box.
#include <SDL.h>

#include <map>
#include <string>

#include "platform/render/SceneRaster.h"

namespace platform {

class SpriteStore {
public:
    // The folder: ZQ_ART_DIR when set, else the build tree's art/.
    explicit SpriteStore(SDL_Renderer* renderer);
    ~SpriteStore();
    SpriteStore(const SpriteStore&) = delete;
    SpriteStore& operator=(const SpriteStore&) = delete;

    // Null when there is no such sprite.
    SDL_Texture* Texture(const std::string& name);
    const RasterImage* Image(const std::string& name);
    // A 1 x 1 white texture, for plain boxes drawn turned.
    SDL_Texture* White() const { return white_; }

private:
    struct Entry {
        RasterImage image;
        SDL_Texture* texture = nullptr;
        bool found = false;
    };
    Entry& Load(const std::string& name);

    SDL_Renderer* renderer_;
    std::string folder_;
    SDL_Texture* white_ = nullptr;
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace platform
