#pragma once
// The window's depth of field: the scene is drawn into a picture of its own,
// halved a few times and scaled back up with linear filtering, which blurs it
// evenly; the UI is drawn sharp over it afterwards.
#include <SDL.h>

#include <vector>

namespace platform {

class SceneBlur {
public:
    explicit SceneBlur(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~SceneBlur();
    SceneBlur(const SceneBlur&) = delete;
    SceneBlur& operator=(const SceneBlur&) = delete;

    // Sends the drawing that follows into the scene's picture; false (drawing
    // stays on the screen) when the renderer has no render targets.
    bool Begin(int width, int height);
    // Draws the picture onto the screen, blurred by `steps` halvings.
    void End(int steps);

private:
    SDL_Texture* Level(size_t i);
    void Release();
    SDL_Renderer* renderer_;
    int width_ = 0, height_ = 0;
    std::vector<SDL_Texture*> levels_;  // 0 is the full picture
    bool failed_ = false;
};

}  // namespace platform
