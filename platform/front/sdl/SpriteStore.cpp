/*
 * Loads sprites by name on first use and keeps each result, good or bad, until the store goes
 * away. Texture and Image both go through Load, which gives a reference into entries_; a std::map
 * does not move its elements, so pointers handed out stay valid while other names are added. The
 * renderer is borrowed and has to outlive the store, since the destructor still destroys textures
 * made with it.
 */
#include "platform/front/sdl/SpriteStore.h"

#include <cctype>
#include <cstring>

#include "platform/engine/Log.h"

namespace platform {

namespace {

// Names come from scenes; only plain file names are looked up.
bool PlainName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    // isalnum needs a value that fits unsigned char, hence the cast. Dots and slashes fail, so a
    // name like ../a never becomes part of a path.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

}  // namespace

SpriteStore::SpriteStore(SDL_Renderer* renderer) : renderer_(renderer) {
    const char* env = SDL_getenv("ZQ_ART_DIR");
    folder_ = env && *env ? env : std::string(ZQ_BUILD_DIR) + "/art";
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (white_) {
        const Uint8 px[4] = {255, 255, 255, 255};
        SDL_UpdateTexture(white_, nullptr, px, 4);
        SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    }
}

SpriteStore::~SpriteStore() {
    for (auto& [name, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    if (white_) SDL_DestroyTexture(white_);
}

SDL_Texture* SpriteStore::Texture(const std::string& name) {
    Entry& e = Load(name);
    return e.found ? e.texture : nullptr;
}

const RasterImage* SpriteStore::Image(const std::string& name) {
    Entry& e = Load(name);
    return e.found ? &e.image : nullptr;
}

SpriteStore::Entry& SpriteStore::Load(const std::string& name) {
    if (auto it = entries_.find(name); it != entries_.end()) return it->second;
    // The entry goes in before the checks, so a failed name is found next time with found still
    // false and costs no second file access or log line.
    Entry& e = entries_[name];
    if (!PlainName(name)) {
        Log::Warning("Sprite name '{0}' is not a plain name; drawn as a box", name);
        return e;
    }
    const std::string path = folder_ + "/" + name + ".bmp";
    if (SDL_RWops* probe = SDL_RWFromFile(path.c_str(), "rb")) {
        SDL_RWclose(probe);
    } else {
        Log::Warning("No sprite '{0}': no file {1}; drawn as a box", name, path);
        return e;
    }
    SDL_Surface* raw = SDL_LoadBMP(path.c_str());
    if (!raw) {
        Log::Warning("Sprite '{0}' could not be read ({1}); drawn as a box", name, SDL_GetError());
        return e;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!rgba) {
        Log::Warning("Sprite '{0}' could not be read: {1}", name, SDL_GetError());
        return e;
    }
    e.image.width = rgba->w;
    e.image.height = rgba->h;
    e.image.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    // Rows are copied one at a time because pitch may be larger than w * 4: at width 3 each row
    // takes 12 bytes, wherever the next source row starts.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&e.image.rgba[static_cast<size_t>(y) * rgba->w * 4],
                    static_cast<const Uint8*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    e.texture = SDL_CreateTextureFromSurface(renderer_, rgba);
    SDL_FreeSurface(rgba);
    // found stays false here, so Image returns null too although the pixels were copied.
    if (!e.texture) {
        Log::Warning("Sprite '{0}' has no texture: {1}", name, SDL_GetError());
        return e;
    }
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    e.found = true;
    return e;
}

}  // namespace platform
