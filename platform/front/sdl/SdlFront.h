#pragma once
// The window front end: an SDL2 window and renderer, keyboard, mouse and touch
// into the input feed, the mixer on the audio device, and each frame's draw list
// and texts drawn after the frame.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/front/ApplicationState.h"

namespace platform {

struct WindowOptions {
    int width = 1280, height = 720;
    std::string title = "zunquenzo";
    // Stop after this many frames; 0 runs until the window closes or the game quits.
    int frames = 0;
    // With frames: the last frame's pixels are saved here as a BMP file.
    std::string screenshot;
    bool audio = true;
    // Scripted key taps for test runs: an ASCII key code down at `frame` and
    // held for `frames` frames (1: up at the next). Lets a screenshot show a
    // dialog or a pressed rail, and a scripted run play a held note.
    struct KeyTap {
        int frame, key, frames = 1;
    };
    std::vector<KeyTap> keyTaps;
    // Scripted window changes (frame, change), queued as the window's own events.
    std::vector<std::pair<int, WindowChange>> windowChanges;
    // Scripted clicks (frame, window x, window y): the left button down at that
    // frame over that point, up at the next, as a player's mouse would.
    struct Click {
        int frame, x, y;
    };
    std::vector<Click> clicks;
    // A script run every frame before the step, after the window's own input
    // (scripted tours of the screens): it may feed input and name a file for
    // this frame's picture. A picture of a single colour counts as a failed one.
    struct FrameScript {
        std::string shot;   // set to save this frame's picture (BMP) there
        bool quit = false;  // set to end the run after this frame
    };
    std::function<void(int frame, FrameScript&)> script;
    // Each frame advances 1/60 s of game time and the loop does not wait for
    // the clock, and only frames whose picture is asked for are drawn.
    bool fixedStep = false;
};

// Exit codes of RunWindow.
inline constexpr int kWindowOk = 0;
inline constexpr int kWindowNoDisplay = 3;
inline constexpr int kWindowFailed = 4;

// Runs the engine (its first scene already loaded) in a window until it closes.
int RunWindow(Engine& engine, const WindowOptions& options);

}  // namespace platform
