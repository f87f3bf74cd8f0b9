#pragma once
// A tour of the game's screens and dialogs, as a player takes it from the
// first scene: taps and keys through the input layer at each control's place
// on the screen, and a picture of each screen, named after it, into a folder.
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/front/sdl/SdlFront.h"

namespace game {

class Tour {
public:
    // The parts: "player" (a new player's screens: the menu, its dialogs,
    // the wardrobe, challenges, a level won and one lost) and "online" (a
    // named account with the online mode and coins: its levels' wizard, the
    // editor and its save dialog, the online dialog, the entry fee, the
    // search, the vote, a match against the bot and its results).
    enum class Part { Player, Online };
    Tour(std::filesystem::path folder, Part part);
    ~Tour();
    Tour(const Tour&) = delete;
    Tour& operator=(const Tour&) = delete;

    // The window's frame script.
    void Frame(int frame, platform::WindowOptions::FrameScript& script);
    // Screens that were not reached, and pictures that showed a sprite
    // without a drawing (the window's "drawn as a box").
    int Failures() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace game
