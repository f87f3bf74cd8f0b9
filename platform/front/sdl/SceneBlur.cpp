/*
 * Blurs a drawn picture by shrinking it through a chain of textures and stretching it back onto
 * the screen. Begin points the renderer at level 0, the caller draws, and End runs the chain and
 * points the renderer back at the screen, so a Begin that returned true needs its End. Levels are
 * made on demand and kept until the size changes.
 */
#include "platform/front/sdl/SceneBlur.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace platform {

// The textures belong to the renderer, so this has to run while the renderer still exists.
SceneBlur::~SceneBlur() { Release(); }

void SceneBlur::Release() {
    for (SDL_Texture* t : levels_)
        if (t) SDL_DestroyTexture(t);
    levels_.clear();
}

SDL_Texture* SceneBlur::Level(size_t i) {
    if (i < levels_.size() && levels_[i]) return levels_[i];
    levels_.resize(std::max(levels_.size(), i + 1), nullptr);
    // At 1280x720 level 3 is 160x90; the floor of 1 keeps small windows from asking for an empty
    // texture.
    int w = std::max(1, width_ >> i), h = std::max(1, height_ >> i);
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return nullptr;
    // Levels are reused without being cleared, so each copy has to overwrite the old pixels
    // instead of mixing with them.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    levels_[i] = t;
    return t;
}

bool SceneBlur::Begin(int width, int height) {
    if (failed_) return false;
    if (!SDL_RenderTargetSupported(renderer_)) {
        failed_ = true;
        Log::Warning("The renderer has no render targets: the pause blur is not drawn");
        return false;
    }
    if (width != width_ || height != height_) {
        Release();
        width_ = width;
        height_ = height;
    }
    SDL_Texture* scene = Level(0);
    if (!scene || SDL_SetRenderTarget(renderer_, scene) != 0) {
        // The failure is remembered, so later frames draw unblurred without trying or logging
        // again.
        failed_ = true;
        Log::Warning("The pause blur is not drawn: {0}", SDL_GetError());
        SDL_SetRenderTarget(renderer_, nullptr);
        return false;
    }
    return true;
}

void SceneBlur::End(int steps) {
    steps = std::clamp(steps, 1, 6);
    size_t last = 0;
    // Down, each level from the one above it...
    for (size_t i = 1; i <= static_cast<size_t>(steps); ++i) {
        SDL_Texture* from = Level(i - 1);
        SDL_Texture* to = Level(i);
        if (!from || !to || SDL_SetRenderTarget(renderer_, to) != 0) break;
        SDL_RenderCopy(renderer_, from, nullptr, nullptr);
        last = i;
    }
    // ...and back up, so the blur is smooth rather than blocky.
    for (size_t i = last; i > 1; --i) {
        if (SDL_SetRenderTarget(renderer_, Level(i - 1)) != 0) break;
        SDL_RenderCopy(renderer_, Level(i), nullptr, nullptr);
        last = i - 1;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, Level(last), nullptr, nullptr);
}

}  // namespace platform
