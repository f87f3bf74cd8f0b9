/*
 * Draws strings by rendering each one once and copying the kept texture on later frames. Draw
 * looks a string up under a key of text, size, weight and colour, renders it on a miss with a font
 * from Font, and stamps it with frame_. EndFrame advances frame_ and drops textures whose stamp is
 * too old, so without a call per frame items_ would only grow.
 */
#include "platform/front/sdl/TextCache.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/Log.h"

namespace platform {

namespace {
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int kKeepFrames = 300;

// Rounds to nearest: 0.5 gives 127.5 + 0.5, so 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer), fontPath_(kFontPath), boldPath_(kBoldPath) {
    if (TTF_Init() != 0) {
        Log::Warning("Text is off: {0}", TTF_GetError());
        return;
    }
    if (std::FILE* f = std::fopen(kFontPath, "rb")) {
        std::fclose(f);
        ready_ = true;
    } else {
        Log::Warning("Text is off: the font {0} is missing (package fonts-dejavu-core)", kFontPath);
    }
}

TextCache::~TextCache() {
    for (auto& [key, item] : items_) SDL_DestroyTexture(item.texture);
    for (auto& [size, font] : fonts_) TTF_CloseFont(font);
    TTF_Quit();
}

TTF_Font* TextCache::Font(int size, bool bold) {
    auto it = fonts_.find({size, bold});
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont((bold ? boldPath_ : fontPath_).c_str(), size);
    // Without the bold face (fonts-dejavu-core has it), the regular one.
    if (!font && bold) font = Font(size, false);
    if (!font) Log::Warning("Font size {0} failed: {1}", size, TTF_GetError());
    // Null is kept as well, so a size that failed is not opened again on each draw.
    fonts_[{size, bold}] = font;
    return font;
}

void TextCache::Draw(int x, int y, const std::string& text, int size, Color color, bool bold) {
    if (!ready_ || text.empty()) return;
    // Clamped before the key is built, so sizes 400 and 1000 share one texture. Measure clamps the
    // same way to agree with what is drawn.
    size = std::clamp(size, 4, 400);
    SDL_Color c{Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a)};
    char tag[32];
    // The colour belongs in the key because it is rendered into the texture. Hi at size 24, bold,
    // in opaque white becomes Hi, 0x1f, 24b, 0x1f, ffffffff.
    std::snprintf(tag, sizeof tag, "\x1f%d%c\x1f%02x%02x%02x%02x", size, bold ? 'b' : 'r', c.r, c.g, c.b, c.a);
    std::string key = text + tag;
    auto it = items_.find(key);
    if (it == items_.end()) {
        TTF_Font* font = Font(size, bold);
        if (!font) return;
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), c);
        if (!surface) return;
        Item item;
        item.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        item.w = surface->w;
        item.h = surface->h;
        SDL_FreeSurface(surface);
        if (!item.texture) return;
        it = items_.emplace(key, item).first;
    }
    it->second.lastUsed = frame_;
    SDL_Rect dst{x, y, it->second.w, it->second.h};
    SDL_RenderCopy(renderer_, it->second.texture, nullptr, &dst);
}

bool TextCache::Measure(const std::string& text, int size, int& w, int& h, bool bold) {
    w = h = 0;
    if (!ready_) return false;
    TTF_Font* font = Font(std::clamp(size, 4, 400), bold);
    if (!font) return false;
    // Empty text has no width but still reports the height of a line.
    if (text.empty()) {
        h = TTF_FontHeight(font);
        return true;
    }
    return TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0;
}

void TextCache::EndFrame() {
    // Sweeping every 60th frame means a string goes 301 to 360 frames after its last draw: last
    // drawn at frame 10, it survives the sweep at 300 (age 290) and goes at 360 (age 350).
    if (++frame_ % 60 != 0) return;
    for (auto it = items_.begin(); it != items_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = items_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
