#pragma once
// Rendered strings kept as textures, one per (text, size, colour), dropped when
// not drawn for a while.
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <unordered_map>

#include "platform/engine/Math.h"

namespace platform {

class TextCache {
public:
    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    bool ready() const { return ready_; }
    // Draws with the top-left corner at (x, y) in renderer pixels (y down),
    // in DejaVu Sans, or its bold face.
    void Draw(int x, int y, const std::string& text, int size, Color color, bool bold = false);
    // The size in pixels the text would take; false without a font.
    bool Measure(const std::string& text, int size, int& w, int& h, bool bold = false);
    // Called once per frame: forgets strings not drawn for a few seconds.
    void EndFrame();

private:
    struct Item {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        int lastUsed = 0;
    };
    TTF_Font* Font(int size, bool bold);

    SDL_Renderer* renderer_;
    std::string fontPath_, boldPath_;
    bool ready_ = false;
    int frame_ = 0;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::unordered_map<std::string, Item> items_;
};

}  // namespace platform
