// The song clock while a sound device mixes the song: it is the position heard,
// and the editor's jumps, its song slider, clear and undo move the music with
// the song and stay where they put it, as in the window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "content/scenes/SongAudioTrack.h"
#include "content/scenes/SongScene.h"
#include "core/content/LevelData.h"
#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/UIGameplay.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/PullAudioDevice.h"
#include "platform/engine/Log.h"
#include "platform/timeline/Timeline.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "support/Harness.h"

namespace {

using namespace game;
using Modo = MngGameplay::ModoDeJuego;

class SongAudioTrackTest : public ::testing::Test {
public:
    void SetUp() override {
        std::filesystem::path dir = h.dataDir() / "audio";
        std::filesystem::create_directories(dir);
        setenv("ZQ_AUDIO_DIR", dir.c_str(), 1);
        song.name = "song_fixture";
        song.strSceneForSong = "SongFixture";
        for (double t = 1; t <= 8; t += 0.5) song.songBeats.push_back(t);
        std::vector<int16_t> pcm(static_cast<size_t>(9.5 * 48000), 0);
        ASSERT_TRUE(platform::SaveWav((dir / "song_fixture.wav").string(), pcm, 1, 48000));
        auto* keep = platform::GameObject::Create("EventSystem");
        platform::DontDestroyOnLoad(keep);
        events = keep->AddComponent<platform::EventSystem>();
    }
    void TearDown() override {
        device.reset();
        unsetenv("ZQ_AUDIO_DIR");
        GlobalData::ResetCurrentPlay();
        MngGameplay::elegirModoDeJuego = Modo::Jugando;
    }

    // A new level of the fixture's song in the editor, with a device pulling the mix.
    void EnterEditor() {
        auto level = std::make_shared<LevelData>(
            LevelData::CrearFromJSON(R"({"songId":"fixture","cantRielesBase":4,"notasLevel":[]})", &song));
        level->strFileName = "nivelcustom_0.json";
        GlobalData::ModoDeNivel(LevelMode::Custom);
        GlobalData::NivelDeUsuario(level);
        MngGameplay::elegirModoDeJuego = Modo::Editando;
        h.Scene(SongScene::Nombre(song), [this] { SongScene::Construir(&song); });
        ASSERT_TRUE(h.LoadNow("SongFixture"));
        director = h.engine().FindObjectOfType<platform::Timeline>();
        source = h.engine().FindObjectOfType<platform::AudioSource>();
        gp = MngGameplay::Singleton();
        ASSERT_TRUE(director && source && gp && source->clip());
        device = std::make_unique<platform::PullAudioDevice>(48000, 256);
        Frames(3);
        ASSERT_EQ(director->state(), platform::PlayState::Playing);
    }

    // Frames with the device playing their time, as the window's device does.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            device->Play(h.step());
            h.Frames(1);
        }
    }

    void Click(const char* name) {
        ASSERT_TRUE(events->ClickObject(name)) << name;
        Frames(1);
    }

    // The song moved to `to` by a jump, then played on from there for `frames` frames.
    void ExpectPlayedOnFrom(double to, int frames, const std::string& what) {
        const double buffer = device->bufferFrames() / 48000.0;
        EXPECT_TRUE(source->isPlaying()) << what;
        EXPECT_NEAR(gp->Tiempo(), to + frames * h.step(), buffer + 1e-6) << what;
        EXPECT_NEAR(source->HeardTime(), gp->Tiempo(), buffer + 1e-6) << what;
    }

    testsupport::Harness h;
    platform::LogCapture log;
    SongData song;
    platform::EventSystem* events = nullptr;
    std::unique_ptr<platform::PullAudioDevice> device;
    platform::Timeline* director = nullptr;
    platform::AudioSource* source = nullptr;
    MngGameplay* gp = nullptr;
};

TEST_F(SongAudioTrackTest, TheEditorsJumpsClearAndUndoMoveTheMixedSongAndStay) {
    EnterEditor();
    ASSERT_TRUE(platform::AudioMixer::Instance().deviceAttached());
    Frames(180);
    double at = gp->Tiempo();
    ASSERT_GT(at, 2.9);
    ASSERT_NEAR(source->HeardTime(), at, 0.006) << "the song follows the audio heard";

    struct Jump {
        const char* button;
        double by;
    };
    for (Jump j : {Jump{"BotonSaltoAdelante", 0.8}, Jump{"BotonSaltoAtras", -1.0}, Jump{"BotonSaltoAtras", -1.0}}) {
        double from = gp->Tiempo();
        Click(j.button);
        Frames(10);
        ExpectPlayedOnFrom(from + j.by, 11, j.button);
    }

    // A press on the song slider at three quarters of its length.
    platform::Slider* slider = h.engine().FindObjectOfType<UIGameplay>()->sliderCancionEdit.Get();
    ASSERT_TRUE(slider);
    platform::Rect r = slider->GetComponent<platform::RectTransform>()->ScreenRect();
    h.MouseMove({r.xMin() + 0.75f * r.width, r.center().y});
    h.MouseDown(0);
    Frames(1);
    h.MouseUp(0);
    double to = gp->Tiempo();
    EXPECT_NEAR(gp->TiempoNormalizado(), 0.75, 0.05);
    Frames(10);
    ExpectPlayedOnFrom(to, 10, "slider");

    for (const char* button : {"BotonLimpiar", "BotonDeshacer"}) {
        Frames(30);
        ASSERT_GT(gp->Tiempo(), 0.4);
        Click(button);
        Frames(10);
        ExpectPlayedOnFrom(0, 11, button);
    }
}

// A timeline with its audio track on a clip whose every sample tells its own
// position: the device's ear reads where in the song it is.
TEST(SongAudioClock, TheSongTimeIsThePositionHeardWithinAMillisecond) {
    struct Case {
        int buffer;
        double latency;
    };
    for (Case c : {Case{256, 0.0}, Case{256, 0.005}, Case{1024, 0.02}}) {
        SCOPED_TRACE(testing::Message() << c.buffer << " frames, " << c.latency << " s latency");
        testsupport::Harness h;
        const int frames = 6 * 48000;
        std::vector<float> ramp(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i) ramp[static_cast<size_t>(i)] = static_cast<float>(i) / frames;
        auto clip = platform::AudioClip::FromFloat("ramp", std::move(ramp), 1, 48000);
        auto* o = platform::GameObject::Create("Director");
        auto* timeline = o->AddComponentWith<platform::Timeline>([](platform::Timeline& t) { t.SetDuration(6); });
        auto* source = o->AddComponentWith<platform::AudioSource>([&](platform::AudioSource& s) { s.SetClip(clip); });
        auto* track = o->AddComponentWith<SongAudioTrack>([&](SongAudioTrack& t) {
            t.timeline = timeline;
            t.source = source;
        });
        track->Conectar();
        platform::PullAudioDevice device(48000, c.buffer, c.latency);
        auto heard = [&] { return static_cast<double>(device.HeardSample()) * frames / 48000.0; };
        auto frame = [&] {
            device.Play(h.step());
            h.Frames(1);
        };
        timeline->Play();
        // Until the start is heard the ear hears the silence queued before it.
        for (int i = 0; i < 10; ++i) frame();
        double worst = 0;
        for (int i = 0; i < 120; ++i) {
            frame();
            if (i == 40) {
                timeline->Pause();  // a pause of half a second, then a jump, as the editor makes
                for (int k = 0; k < 30; ++k) frame();
                timeline->SetTime(3.0);
                timeline->Evaluate();
                timeline->Play();
                for (int k = 0; k < 10; ++k) frame();
            }
            worst = std::max(worst, std::fabs(timeline->time() - heard()));
            ASSERT_NEAR(timeline->time(), heard(), 0.001) << "frame " << i;
        }
        EXPECT_GT(timeline->time(), 3.5);
        std::printf("[ figure ] %d-frame buffer, %.0f ms latency: worst song time - heard %.3f ms\n", c.buffer,
                    c.latency * 1000, worst * 1000);
    }
}

}  // namespace
