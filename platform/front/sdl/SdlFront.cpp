/*
 * The game's window is opened, fed and drawn here with SDL. RunWindow builds a Front, whose Run
 * sets up video, renderer and sound and then loops: measure the window, collect input, step the
 * engine, draw, save a screenshot if one is due, present, and wait for the next frame. Input is
 * turned from SDL's y-down window coordinates into y-up pixels on the way in, and drawing turns y
 * back on the way out. The scene is rasterised on the CPU into one texture, optionally blurred,
 * and the UI is laid over it. Sound runs beside the loop: SDL's callback pulls samples from the
 * shared AudioMixer.
 */
#include "platform/front/sdl/SdlFront.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/front/FramePacer.h"
#include "platform/front/sdl/SceneBlur.h"
#include "platform/front/sdl/SpriteStore.h"
#include "platform/front/sdl/TextCache.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Quality.h"
#include "platform/render/SceneRaster.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiDrawList.h"

namespace platform {

namespace {

// Clamps first, so values outside 0 to 1 cannot wrap round, then rounds to nearest: 0.5 gives 128,
// 1.2 gives 255.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// SDL calls this on its own audio thread. The mixer counts in stereo frames of two floats, 8 bytes
// each, so a buffer of 2048 bytes asks for 256 frames.
void AudioCallback(void*, Uint8* stream, int bytes) {
    AudioMixer::Instance().Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

// What the system libraries print to stderr while SDL looks for a display or a
// sound card (ALSA's probe of a missing card, Wayland's runtime folder) goes to
// the log as developer messages: the terminal keeps the game's own warnings.
class LibraryChatter {
public:
    // Points descriptor 2 at a temporary file, since libraries write to the descriptor and not to
    // a stream we could swap. The flush first sends what is already buffered to the real stderr.
    // If a step fails, saved_ becomes -1 and the destructor does nothing.
    LibraryChatter() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = file_ ? dup(STDERR_FILENO) : -1;
        if (saved_ < 0 || dup2(fileno(file_), STDERR_FILENO) < 0) Release();
    }
    // stderr is put back before anything is logged: Log prints to stderr itself, and its lines
    // would otherwise land in the file being read.
    ~LibraryChatter() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        std::rewind(file_);
        char line[512];
        // At most 64 reads, so a talkative library cannot flood the log. A line longer than 511
        // characters comes out in several pieces, each counted as one read.
        for (int n = 0; n < 64 && std::fgets(line, sizeof line, file_); ++n) {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            // The text is passed as an argument, not as the pattern, so braces in a library's
            // message are not taken for placeholders.
            if (!text.empty()) Log::Message("System: {0}", text);
        }
        Release();
    }
    LibraryChatter(const LibraryChatter&) = delete;
    LibraryChatter& operator=(const LibraryChatter&) = delete;

private:
    // saved_ at -1 marks the object as not redirecting.
    void Release() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
        saved_ = -1;
    }
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

// The mixer on the default device, or the headless clock when none opens.
class AudioDevice {
public:
    // Each early return leaves device_ at 0 and the mixer unattached, which is how the game
    // carries on without a sound card. Failure here is a warning and does not stop the window.
    explicit AudioDevice(bool wanted) {
        // SDL has no driver named "none": asking for it means no sound, as --no-sound does.
        const char* driver = SDL_getenv("SDL_AUDIODRIVER");
        if (wanted && driver && SDL_strcasecmp(driver, "none") == 0) wanted = false;
        if (!wanted) {
            Log::Message("Sound off: the song follows game time");
            return;
        }
        int init;
        {
            // The inner block ends the capture before the result is checked, so the warning below
            // reaches the real stderr.
            LibraryChatter quiet;
            init = SDL_InitSubSystem(SDL_INIT_AUDIO);
        }
        if (init != 0) {
            Log::Warning("No audio: {0}; sound follows game time", SDL_GetError());
            return;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = AudioMixer::kDefaultRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = static_cast<Uint16>(BufferFrames());
        want.callback = AudioCallback;
        {
            LibraryChatter quiet;
            // Only the frequency may differ from what was asked; SDL converts format and channels
            // itself, so the callback can count on stereo floats.
            device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        }
        if (device_ == 0) {
            Log::Warning("No audio device: {0}; sound follows game time", SDL_GetError());
            return;
        }
        // The rate the device really got, which may not be kDefaultRate.
        AudioMixer::Instance().SetDeviceRate(have.freq);
        // After each callback the device holds the buffer just mixed and about
        // one more it is playing; SDL tells no latency beyond that.
        AudioMixer::Instance().SetDeviceHold(2.0 * have.samples);
        AudioMixer::Instance().SetDeviceAttached(true);
        // A device opens paused. Starting it last means the callback first runs when the mixer
        // already knows the rate and the hold.
        SDL_PauseAudioDevice(device_, 0);
    }
    // Closing comes first: once it returns no callback runs, so the mixer is not detached in the
    // middle of a Mix.
    ~AudioDevice() {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        AudioMixer::Instance().SetDeviceAttached(false);
        AudioMixer::Instance().SetDeviceHold(0);
    }

    // Small buffers keep the music close to the notes; ZQ_AUDIO_FRAMES picks
    // a larger one where a device underruns (64 to 8192 frames).
    static int BufferFrames() {
        // Text that is not a number reads as 0, fails the range test and ends in the warning with
        // 256 kept.
        int frames = 256;
        if (const char* env = SDL_getenv("ZQ_AUDIO_FRAMES")) {
            int v = SDL_atoi(env);
            if (v >= 64 && v <= 8192) frames = v;
            else Log::Warning("ZQ_AUDIO_FRAMES={0} is not 64 to 8192 frames; using 256", env);
        }
        return frames;
    }

private:
    SDL_AudioDeviceID device_ = 0;
};

// SDL numbers the buttons left 1, middle 2, right 3; the input feed wants left 0, right 1, middle
// 2. Other buttons give -1, which PumpEvents drops.
int MouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// The window events that change the application's state, both ways. Shown and
// hidden are left out: windows send them while they are made, and a minimised
// window says so by its own event.
constexpr std::pair<Uint8, WindowChange> kWindowChanges[] = {
    {SDL_WINDOWEVENT_FOCUS_GAINED, WindowChange::FocusGained},
    {SDL_WINDOWEVENT_FOCUS_LOST, WindowChange::FocusLost},
    {SDL_WINDOWEVENT_MINIMIZED, WindowChange::Minimized},
    {SDL_WINDOWEVENT_RESTORED, WindowChange::Restored},
};

// Owns the window, the renderer and everything made with them, and holds the per-frame state of
// the loop. The engine is only referenced and must outlive it; the options are copied.
class Front {
public:
    Front(Engine& engine, const WindowOptions& options) : engine_(engine), options_(options), app_(engine) {}
    // Order matters: textures belong to the renderer, and the renderer to the window. The helpers
    // are reset by hand because members are destroyed only after this body, when SDL_Quit has
    // already run. The audio device is a local of Run and is closed by then.
    ~Front() {
        if (scene_) SDL_DestroyTexture(scene_);
        sprites_.reset();
        blur_.reset();
        text_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // Returns kWindowNoDisplay when no window can be shown, kWindowFailed when there is no
    // renderer or a screenshot went wrong, else kWindowOk. The early returns may leave any of the
    // pointers null, which the destructor allows for.
    int Run() {
        int init;
        {
            LibraryChatter quiet;
            init = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
        if (init != 0) {
            Log::Error("no display: run with --headless ({0})", SDL_GetError());
            return kWindowNoDisplay;
        }
        // Without a display SDL falls back to drivers that show nothing; those
        // count only when asked for (SDL_VIDEODRIVER=offscreen makes screenshots
        // without a display).
        const char* driver = SDL_GetCurrentVideoDriver();
        std::string name = driver ? driver : "";
        if ((name == "offscreen" || name == "dummy" || name == "evdev") && !SDL_getenv("SDL_VIDEODRIVER")) {
            Log::Error("no display: run with --headless (SDL found only its '{0}' video driver)", name);
            return kWindowNoDisplay;
        }
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options_.width, options_.height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            Log::Error("no display: run with --headless ({0})", SDL_GetError());
            return kWindowNoDisplay;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // Second try with no demands, which lets SDL take its software renderer or one without
        // vsync; the pacer then holds the rate.
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) {
            Log::Error("The window has no renderer: {0}", SDL_GetError());
            return kWindowFailed;
        }
        // The display's rate, for when presenting does not wait for it.
        SDL_DisplayMode mode{};
        // A failed query passes 0, which the pacer takes as 60 Hz.
        FramePacer pacer(SDL_GetWindowDisplayMode(window_, &mode) == 0 ? mode.refresh_rate : 0);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        text_ = std::make_unique<TextCache>(renderer_);
        blur_ = std::make_unique<SceneBlur>(renderer_);
        sprites_ = std::make_unique<SpriteStore>(renderer_);
        SDL_StartTextInput();  // on by default on desktops; said for the others
        AudioDevice audio(options_.audio);

        Uint64 last = SDL_GetPerformanceCounter();
        const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
        // Frames count from 1, the numbering that the taps, clicks, window changes and script of
        // the options refer to.
        for (int frame = 1; !quit_; ++frame) {
            Uint64 now = SDL_GetPerformanceCounter();
            // A fixed step makes scripted runs repeatable, as game time no longer depends on how
            // long a frame takes to compute.
            double dt = options_.fixedStep ? 1.0 / 60.0 : static_cast<double>(now - last) / ticks;
            last = now;
            // Must come before the events: ToScreen needs this frame's height and scale.
            UpdateScreenSize();
            InputFeed::BeginFrame(static_cast<float>(dt));
            PumpEvents();
            // A tap with frame 10 and frames 3 goes down on frame 10 and up on frame 13.
            for (const auto& t : options_.keyTaps) {
                if (t.frame == frame) InputFeed::KeyDown(static_cast<KeyCode>(t.key));
                if (t.frame + t.frames == frame) InputFeed::KeyUp(static_cast<KeyCode>(t.key));
            }
            for (const auto& c : options_.clicks) {
                // A click takes two frames, down on its own and up on the next. The pointer is
                // moved on both, so a real mouse move in between cannot shift the release.
                if (c.frame != frame && c.frame + 1 != frame) continue;
                InputFeed::MouseMove(ToScreen(static_cast<float>(c.x), static_cast<float>(c.y)));
                if (c.frame == frame)
                    InputFeed::MouseButtonDown(0);
                else
                    InputFeed::MouseButtonUp(0);
            }
            // Queued after this frame's events were read, so a change set for frame 5 reaches app_
            // on frame 6.
            for (const auto& [at, change] : options_.windowChanges)
                if (at == frame) QueueWindowChange(change);
            WindowOptions::FrameScript script;
            if (options_.script) options_.script(frame, script);
            // All input of the frame, real and scripted, is in by now, so the step sees it at
            // once.
            engine_.Step(dt);
            if (engine_.QuitRequested() || script.quit) quit_ = true;
            const bool lastFrame = options_.frames > 0 && frame >= options_.frames;
            // The script's picture wins over the one the options ask for on the last frame.
            const std::string shot = !script.shot.empty() ? script.shot : lastFrame ? options_.screenshot : std::string();
            // With a fixed step only frames that are saved, and the last one, are drawn and
            // presented. The others go straight on, so the run is as fast as the engine steps.
            if (options_.fixedStep && shot.empty() && !lastFrame) continue;
            DrawFrame();
            // Saved before presenting, because the back buffer's contents are undefined
            // afterwards.
            if (!shot.empty() && !SaveScreenshot(shot)) failed_ = true;
            if (lastFrame) quit_ = true;
            // Timed from here so that drawing and saving do not count: the pacer judges vsync by
            // how long the present alone blocks.
            Uint64 presenting = SDL_GetPerformanceCounter();
            SDL_RenderPresent(renderer_);
            pacer.Presented(static_cast<double>(SDL_GetPerformanceCounter() - presenting) / ticks);
            if (!options_.fixedStep) pacer.WaitForNextFrame();
        }
        return failed_ ? kWindowFailed : kWindowOk;
    }

private:
    // On a high-DPI display the output has more pixels than the window has units: an 800x600
    // window with 1600x1200 pixels gives a scale of 2. The floor of 1 avoids dividing by zero.
    void UpdateScreenSize() {
        SDL_GetRendererOutputSize(renderer_, &width_, &height_);
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        scaleX_ = static_cast<float>(width_) / static_cast<float>(std::max(ww, 1));
        scaleY_ = static_cast<float>(height_) / static_cast<float>(std::max(wh, 1));
        Screen::SetSize(width_, height_);
        Canvas::SetScreenSize(width_, height_);
    }

    // Window coordinates (y down) to screen pixels (y up).
    Vector2 ToScreen(float x, float y) const {
        // With scale 2 and height 1200, the window point (10, 20) becomes (20, 1160).
        return {x * scaleX_, static_cast<float>(height_) - y * scaleY_};
    }

    void PumpEvents() {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT: quit_ = true; break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    SDL_Keycode sym = ev.key.keysym.sym;
                    // Key repeats are dropped, so a held key is a single press. Only codes 1 to
                    // 127 pass, where the cast relies on KeyCode sharing SDL's numbers; arrows and
                    // function keys lie far above and are ignored.
                    if (ev.key.repeat || sym <= 0 || sym >= 128) break;
                    if (ev.type == SDL_KEYDOWN)
                        InputFeed::KeyDown(static_cast<KeyCode>(sym));
                    else
                        InputFeed::KeyUp(static_cast<KeyCode>(sym));
                    break;
                }
                case SDL_TEXTINPUT:
                    // Typed text (UTF-8) goes to the focused text box; Backspace and
                    // Return arrive as keys.
                    if (InputField* field = InputField::Focused()) field->TypeText(ev.text.text);
                    break;
                case SDL_MOUSEMOTION:
                    // SDL also reports touches as mouse events. Those are skipped here and for the
                    // buttons, since the finger events below already carry them.
                    if (ev.motion.which != SDL_TOUCH_MOUSEID)
                        InputFeed::MouseMove(ToScreen(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    int b = MouseButton(ev.button.button);
                    if (ev.button.which == SDL_TOUCH_MOUSEID || b < 0) break;
                    // Moved first, so the press is taken at its own position even if no motion
                    // event came before it.
                    InputFeed::MouseMove(ToScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
                    if (ev.type == SDL_MOUSEBUTTONDOWN)
                        InputFeed::MouseButtonDown(b);
                    else
                        InputFeed::MouseButtonUp(b);
                    break;
                }
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    int id = static_cast<int>(ev.tfinger.fingerId);
                    // Finger positions run from 0 to 1 with y down: y 0.25 in a height of 1200
                    // becomes 900.
                    Vector2 p{ev.tfinger.x * static_cast<float>(width_),
                              (1.0f - ev.tfinger.y) * static_cast<float>(height_)};
                    if (ev.type == SDL_FINGERDOWN)
                        InputFeed::TouchDown(id, p);
                    else if (ev.type == SDL_FINGERMOTION)
                        InputFeed::TouchMove(id, p);
                    else
                        InputFeed::TouchUp(id, p);
                    break;
                }
                case SDL_WINDOWEVENT:
                    for (const auto& [sdl, change] : kWindowChanges)
                        if (ev.window.event == sdl) app_.On(change);
                    break;
                default: break;
            }
        }
    }

    // Into SDL's queue, read by the next frame's events as the system's own.
    void QueueWindowChange(WindowChange change) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.windowID = SDL_GetWindowID(window_);
        for (const auto& [sdl, c] : kWindowChanges)
            if (c == change) ev.window.event = sdl;
        SDL_PushEvent(&ev);
    }

    // The scene through the post-processing profile (colour adjustments, depth
    // of field), then the UI over it untouched. The scene's meshes are drawn
    // with a depth buffer into an image that becomes one texture.
    void DrawFrame() {
        const PostProcessProfile& post = PostProcessProfile::Main();
        // When Begin returns false the drawing goes straight to the screen, and End must then be
        // left out.
        const bool blur = post.depthOfField && blur_->Begin(width_, height_);
        Camera* cam = Camera::main();
        // Without a camera the screen is still cleared, to a near-black, so that the UI has a
        // ground to stand on.
        Color bg = post.Adjust(cam ? cam->backgroundColor : Color{0.05f, 0.05f, 0.08f, 1});
        SDL_SetRenderDrawColor(renderer_, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
        SDL_RenderClear(renderer_);
        // The camera's backdrop picture, then the scene laid over it.
        SDL_Texture* backdrop = cam && !cam->backgroundSprite.empty() ? sprites_->Texture(cam->backgroundSprite) : nullptr;
        if (backdrop) {
            // The profile cannot be run over each pixel of the backdrop, so the adjusted white
            // serves as a multiplier per channel.
            const Color tint = post.Adjust(Color::White());
            SDL_SetTextureColorMod(backdrop, Byte(tint.r), Byte(tint.g), Byte(tint.b));
            // Colour and alpha modulation stay on a texture, and DrawUi may have left another
            // alpha on this one.
            SDL_SetTextureAlphaMod(backdrop, 255);
            SDL_RenderCopy(renderer_, backdrop, nullptr, nullptr);
            // The scene image now starts out transparent instead of in the background colour, or
            // it would cover the picture.
            bg = Color::Clear();
        }
        const DrawList& list = DrawList::LastFrame();
        if (cam && !list.entries().empty()) {
            // Rounded and at least 1: a width of 1280 at scale 0.5 gives 640. The copy below
            // stretches the image back over the whole output.
            const int sw = std::max(1, static_cast<int>(static_cast<float>(width_) * sceneScale_ + 0.5f));
            const int sh = std::max(1, static_cast<int>(static_cast<float>(height_) * sceneScale_ + 0.5f));
            raster_.Begin(sw, sh, bg);
            SceneRasterOptions options;
            options.adjust = [&post](Color c) { return post.Adjust(c); };
            options.texture = [this](const std::string& name) { return sprites_->Image(name); };
            raster_.Draw(list, *cam, options);
            // If the texture cannot be made, the meshes are missing from this frame but texts and
            // UI are still drawn.
            if (SceneTexture(sw, sh)) {
                const RasterImage& img = raster_.image();
                // The image's rows are tightly packed, four bytes a pixel.
                SDL_UpdateTexture(scene_, nullptr, img.rgba.data(), img.width * 4);
                SDL_RenderCopy(renderer_, scene_, nullptr, nullptr);
            }
        }
        // Drawn on top of the meshes, without a depth test, but before End, so the blur covers
        // them too.
        for (const TextEntry& t : list.texts())
            text_->Draw(static_cast<int>(t.x), height_ - static_cast<int>(t.y), t.text, t.size, post.Adjust(t.color));
        if (blur) blur_->End(QualitySettings::BlurSteps(QualitySettings::GetQualityLevel()));
        DrawUi();
        text_->EndFrame();
    }

    // The streaming texture the scene image goes into, remade on a resize.
    SDL_Texture* SceneTexture(int w, int h) {
        if (scene_ && sceneW_ == w && sceneH_ == h) return scene_;
        if (scene_) SDL_DestroyTexture(scene_);
        scene_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        sceneW_ = w, sceneH_ = h;
        if (!scene_) Log::Error("No scene texture: {0}", SDL_GetError());
        else {
            SDL_SetTextureScaleMode(scene_, SDL_ScaleModeLinear);
            // Its colours are premultiplied (see SceneRaster::Begin): over a
            // backdrop only its uncovered part lets the picture through.
            SDL_BlendMode premultiplied =
                SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                           SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
            // Renderers that refuse a custom mode get the ordinary alpha blend.
            if (SDL_SetTextureBlendMode(scene_, premultiplied) != 0) SDL_SetTextureBlendMode(scene_, SDL_BLENDMODE_BLEND);
        }
        return scene_;
    }

    // The scene's pixels per window pixel: ZQ_SCENE_SCALE (0.25 to 1), else 1.
    static float SceneScale() {
        if (const char* env = SDL_getenv("ZQ_SCENE_SCALE")) {
            float v = static_cast<float>(SDL_atof(env));
            if (v >= 0.25f && v <= 1) return v;
            Log::Warning("ZQ_SCENE_SCALE={0} is not 0.25 to 1; using 1", env);
        }
        return 1;
    }

    // The UI over the scene: images as their sprites tinted by their colour
    // (the filled part only, turned as their objects are), plain boxes where
    // an image has no sprite, labels laid out word by word in their rectangles.
    void DrawUi() {
        // Item rectangles are y-up, SDL's are y-down: in a height of 720, a box from y 100 to 150
        // has its top at row 570.
        const float h = static_cast<float>(height_);
        for (const UiDrawItem& item : BuildUiDrawList()) {
            if (item.kind == UiDrawItem::Kind::Text) {
                DrawUiText(item);
                continue;
            }
            if (item.color.a <= 0) continue;
            // Null both for an item without a sprite and for a sprite that gave no texture; either
            // way a plain box is drawn.
            SDL_Texture* tex = item.sprite.empty() ? nullptr : sprites_->Texture(item.sprite);
            if (!tex && !item.rotated) {
                SDL_FRect r{item.rect.x, h - item.rect.yMax(), item.rect.width, item.rect.height};
                SDL_SetRenderDrawColor(renderer_, Byte(item.color.r), Byte(item.color.g), Byte(item.color.b),
                                       Byte(item.color.a));
                SDL_RenderFillRectF(renderer_, &r);
                continue;
            }
            // The corners are the rectangle turned about some point: drawn as a
            // copy of the sprite's shown part, turned about its own centre.
            const Vector2 c0 = item.corners[0], c1 = item.corners[1], c3 = item.corners[3];
            const Vector2 centre = (c0 + item.corners[2]) * 0.5f;
            const float w = std::hypot(c1.x - c0.x, c1.y - c0.y), hh = std::hypot(c3.x - c0.x, c3.y - c0.y);
            // SDL turns clockwise for positive degrees. An edge pointing straight up gives atan2 =
            // 90 and so -90 here, a quarter turn anticlockwise.
            const double angle = -std::atan2(c1.y - c0.y, c1.x - c0.x) * 180.0 / 3.14159265358979;  // y runs down
            // SDL cannot fill a turned rectangle, so a white texture is tinted and turned in its
            // place.
            SDL_Texture* drawn = tex ? tex : sprites_->White();
            if (!drawn) continue;
            // Set for each item, as the same texture can serve several items with different
            // colours.
            SDL_SetTextureColorMod(drawn, Byte(item.color.r), Byte(item.color.g), Byte(item.color.b));
            SDL_SetTextureAlphaMod(drawn, Byte(item.color.a));
            // The unturned box around the centre; the null pivot in the copies below makes SDL
            // turn it about its middle.
            const SDL_FRect dst{centre.x - w / 2, h - centre.y - hh / 2, w, hh};
            if (tex) {
                int tw = 0, th = 0;
                SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
                // The shown part; uv y grows upward, the texture's rows go down.
                const SDL_Rect src{static_cast<int>(std::lround(item.uv.x * static_cast<float>(tw))),
                                   static_cast<int>(std::lround((1 - item.uv.yMax()) * static_cast<float>(th))),
                                   std::max(1, static_cast<int>(std::lround(item.uv.width * static_cast<float>(tw)))),
                                   std::max(1, static_cast<int>(std::lround(item.uv.height * static_cast<float>(th))))};
                SDL_RenderCopyExF(renderer_, tex, &src, &dst, angle, nullptr, SDL_FLIP_NONE);
            } else {
                SDL_RenderCopyExF(renderer_, drawn, nullptr, &dst, angle, nullptr, SDL_FLIP_NONE);
            }
        }
    }

    // Works in three steps: lay the runs out in lines, shrink and repeat while they spill, then
    // place the lines by the item's alignment and draw them. If a piece cannot be measured,
    // nothing of the item is drawn.
    void DrawUiText(const UiDrawItem& item) {
        // A word with its trailing space, if it has one, and its measured size in pixels.
        struct Piece {
            std::string text;
            int size, w, h;
            Color color;
            bool bold;
        };
        // As wide as its pieces together and as high as the tallest of them.
        struct Line {
            std::vector<Piece> pieces;
            int w = 0, h = 0;
        };
        const float maxW = item.rect.width;
        // Laid out word by word at a scale of the authored sizes.
        auto layOut = [&](float scale, std::vector<Line>& lines) {
            // One empty line to begin with, so lines.back() is valid from the first piece on.
            lines.assign(1, Line{});
            for (const TextRun& run : item.runs) {
                int size = std::max(1, static_cast<int>(run.size * scale + 0.5f));
                size_t i = 0;
                while (i < run.text.size()) {
                    if (run.text[i] == '\n') {
                        lines.emplace_back();
                        ++i;
                        continue;
                    }
                    // The space after a word stays with it: "one two" becomes "one " and "two". A
                    // newline is left for the next pass. The end always lies past i, so the loop
                    // moves on even at a lone space.
                    size_t end = run.text.find_first_of(" \n", i);
                    if (end == std::string::npos) end = run.text.size();
                    if (end < run.text.size() && run.text[end] == ' ') ++end;
                    Piece p{run.text.substr(i, end - i), size, 0, 0, run.color, run.bold};
                    i = end;
                    if (!text_->Measure(p.text, size, p.w, p.h, p.bold)) return false;
                    Line& line = lines.back();
                    // A word too wide for an empty line stays there, or it would be pushed on for
                    // ever; spills then catches it. Without wrap only newlines break lines.
                    if (item.wrap && !line.pieces.empty() && line.w + p.w > maxW) lines.emplace_back();
                    // Asked for again through lines.back(), since emplace_back may have moved the
                    // lines and left the reference above dangling.
                    lines.back().pieces.push_back(p);
                    lines.back().w += p.w;
                    lines.back().h = std::max(lines.back().h, p.h);
                }
            }
            return true;
        };
        // A text that would spill out of its rectangle (too many lines, or a
        // word wider than it) is drawn smaller until it fits, down to about half.
        auto spills = [&](const std::vector<Line>& lines) {
            int total = 0, widest = 0;
            for (const Line& l : lines) {
                total += l.h;
                // A line's trailing space takes no room.
                int w = l.w;
                if (!l.pieces.empty() && !l.pieces.back().text.empty() && l.pieces.back().text.back() == ' ') {
                    int sw = 0, sh = 0;
                    if (text_->Measure(" ", l.pieces.back().size, sw, sh, l.pieces.back().bold)) w -= sw;
                }
                widest = std::max(widest, w);
            }
            // Some slack, so rounding in the measured sizes does not shrink a text that fits: a
            // rectangle 100 high lets the lines take 110.
            return static_cast<float>(total) > item.rect.height * 1.08f + 2 || static_cast<float>(widest) > maxW + 2;
        };
        std::vector<Line> lines;
        float scale = 1;
        if (!layOut(scale, lines)) return;
        // Each round lays out afresh from the authored sizes, so rounding does not add up. After
        // eight rounds the scale is about 0.51 and the loop ends; a text that still spills is
        // drawn as it is.
        while (spills(lines) && scale > 0.55f) {
            scale *= 0.92f;
            if (!layOut(scale, lines)) return;
        }
        int total = 0;
        for (const Line& l : lines) total += l.h;
        const float top = static_cast<float>(height_) - item.rect.yMax();
        // A factor of 1 puts the block at the top, 0 at the bottom. With a height of 100 and lines
        // of 40 in total, 0.5 leaves 30 above them. A block that is too tall makes the difference
        // negative and sticks out on the side away from its anchor.
        float y = top + (item.rect.height - static_cast<float>(total)) * (1 - AnchorFactorY(item.alignment));
        for (const Line& l : lines) {
            // Each line is aligned on its own: factor 0 is left, 0.5 centred, 1 right.
            float x = item.rect.x + (maxW - static_cast<float>(l.w)) * AnchorFactorX(item.alignment);
            for (const Piece& p : l.pieces) {
                // Line pieces share a baseline closely enough at these sizes.
                const int px = static_cast<int>(x), py = static_cast<int>(y) + (l.h - p.h);
                if (item.outline.a > 0 && item.outlineWidth > 0) {
                    // The rim: the text again in its colour, all round.
                    const float d = item.outlineWidth;
                    Color rim = item.outline;
                    // The rim fades together with its text.
                    rim.a *= p.color.a;
                    // Eight copies in steps of 45 degrees (0.785398 radians), drawn before the
                    // text so that it lies on top. With a width of 2 the diagonal copies move by 1
                    // pixel each way, as 1.41 is rounded.
                    for (int k = 0; k < 8; ++k)
                        text_->Draw(px + static_cast<int>(std::lround(d * std::cos(k * 0.785398f))),
                                    py + static_cast<int>(std::lround(d * std::sin(k * 0.785398f))), p.text, p.size,
                                    rim, p.bold);
                }
                text_->Draw(px, py, p.text, p.size, p.color, p.bold);
                x += static_cast<float>(p.w);
            }
            y += static_cast<float>(l.h);
        }
    }

    // Reads back what has been drawn so far, so it has to run between DrawFrame and the present. A
    // blank picture counts as a failure although its file has been written, and Run then returns
    // kWindowFailed.
    bool SaveScreenshot(const std::string& path) {
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
        // The chain stops at the first step that fails, so SDL_GetError below speaks of that step.
        bool ok = shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0 &&
                  SDL_SaveBMP(shot, path.c_str()) == 0;
        if (!ok) Log::Error("Screenshot '{0}' failed: {1}", path, SDL_GetError());
        if (ok && Blank(shot)) {
            Log::Error("Screenshot '{0}' is blank: one colour all over", path);
            ok = false;
        }
        if (shot) SDL_FreeSurface(shot);
        return ok;
    }
    // Compares each pixel with the first one and stops at the first difference. The mask leaves
    // out the top byte, the alpha, which does not show in the picture.
    static bool Blank(SDL_Surface* s) {
        const Uint32 first = *static_cast<const Uint32*>(s->pixels);
        for (int y = 0; y < s->h; ++y) {
            // Rows are found by pitch, in bytes, because a surface may pad them beyond its width.
            const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x)
                if ((row[x] & 0xffffff) != (first & 0xffffff)) return false;
        }
        return true;
    }

    Engine& engine_;
    WindowOptions options_;
    ApplicationState app_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<SceneBlur> blur_;
    std::unique_ptr<SpriteStore> sprites_;
    SceneRaster raster_;
    // Owned here; replaced by SceneTexture and destroyed with the Front.
    SDL_Texture* scene_ = nullptr;
    int sceneW_ = 0, sceneH_ = 0;
    float sceneScale_ = SceneScale();
    // Output size in pixels, refreshed at the start of each frame; 1 until then.
    int width_ = 1, height_ = 1;
    float scaleX_ = 1, scaleY_ = 1;
    bool quit_ = false;
    bool failed_ = false;  // a picture asked for could not be saved, or was blank
};

}  // namespace

// Blocks until the window is closed, the engine or script asks to quit, or the last frame is done.
// The Front goes out of scope on return, which closes the window and shuts SDL down.
int RunWindow(Engine& engine, const WindowOptions& options) {
    Front front(engine, options);
    return front.Run();
}

}  // namespace platform
