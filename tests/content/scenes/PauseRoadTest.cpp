// The pause dialog of a campaign level entered from the menu, as a player uses
// it: the pause button stops the song, resume rewinds a little and plays on to
// the win, replay starts the level afresh, and the sound, vibration and quality
// switches hold at once, in the stored settings and in the next run.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/content/LevelResult.h"
#include "core/state/MngCurrency.h"
#include "gameplay/UiPopPause.h"
#include "gameplay/VelmarinoMaterialManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/hosted/Haptics.h"
#include "platform/render/Quality.h"
#include "platform/store/Preferences.h"
#include "services/AudioManager.h"
#include "services/AudioPlayer.h"
#include "services/QualityManager.h"
#include "services/TzVibrationManager.h"
#include "tests/content/scenes/RoadFixture.h"

namespace {

using namespace game;

class PauseRoadTest : public boottest::RoadFixture {
protected:
    // Plays the focused level with every note hit until the song reaches
    // `seconds`, then taps the pause button.
    UiPopPause* PauseAt(MngGameplay* gp, double seconds) {
        Play(gp, {}, 60 * 400, [&] { return gp->Tiempo() >= seconds; });
        EXPECT_FALSE(gp->Ganaste() || gp->Perdiste());
        TapOpen(gp->UiGameplay()->botonPausa->gameObject());
        UiPopPause* pause = gp->UiGameplay()->popUpPausa.Get();
        EXPECT_TRUE(pause && pause->isOpened);
        return pause;
    }
    static platform::AudioSource* Music(MngGameplay* gp) {
        return gp->director->gameObject()->GetComponent<platform::AudioSource>();
    }
    // Effects started so far, by every player of the pool.
    static int Played() {
        int n = 0;
        for (const auto& ref : AudioManager::Instance()->AudioSources())
            if (AudioPlayer* p = ref.Get()) n += p->Activation();
        return n;
    }
    static std::string Label(const char* setting, const char* value) {
        return LanguageManager::Trad(setting) + ": " + LanguageManager::Trad(value);
    }
    static size_t Haptics() { return platform::Haptics::Embedded().played.size(); }
};

TEST_F(PauseRoadTest, ThePauseStopsTheSongAndResumeRewindsAndPlaysOnToTheWin) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    const size_t mitad = gp->notas->size() / 2;
    ASSERT_GT(mitad, 0u);
    UiPopPause* pause = PauseAt(gp, (*gp->notas)[mitad]->segundo + 0.1);
    ASSERT_NE(pause, nullptr);
    MngVidaYPuntos* score = gp->GetMngVidaYPuntos();
    std::set<size_t> judged;
    for (size_t i = 0; i < gp->notas->size(); ++i)
        if ((*gp->notas)[i]->Tocada()) judged.insert(i);
    EXPECT_EQ(judged.size(), mitad + 1);
    const float puntos = score->puntos;

    // Paused: neither the song nor its music moves.
    const double stopped = gp->Tiempo();
    h->Seconds(2);
    EXPECT_DOUBLE_EQ(gp->Tiempo(), stopped);
    ASSERT_NE(Music(gp), nullptr);
    EXPECT_FALSE(Music(gp)->isPlaying());
    EXPECT_FLOAT_EQ(score->puntos, puntos);

    // Resume: a short rewind, then the song and its music go on from there.
    Tap(gp->UiGameplay()->botonResumeFromPause->gameObject());
    EXPECT_FALSE(pause->isOpened);
    EXPECT_FALSE(gp->UiGameplay()->botonPausa->gameObject()->activeSelf()) << "hidden for the rewind";
    ASSERT_TRUE(h->RunUntil([&] { return !gp->goingBackwards; }, 60 * 5));
    const double resumed = gp->Tiempo();
    EXPECT_LT(resumed, stopped - 0.5);
    EXPECT_GT(resumed, stopped - 2.5);
    h->Seconds(1);
    EXPECT_NEAR(gp->Tiempo(), resumed + 1, 0.05);
    EXPECT_TRUE(Music(gp)->isPlaying());
    EXPECT_NEAR(Music(gp)->DspTime(), gp->Tiempo(), 0.05);
    // Notes judged before the pause stay judged.
    for (size_t i : judged) EXPECT_TRUE((*gp->notas)[i]->Tocada()) << i;
    EXPECT_FLOAT_EQ(score->puntos, puntos);

    // The rest of the chart, hit: the win with an unbroken combo; the pause
    // button is back 3 s after the rewind.
    platform::GameObject* boton = gp->UiGameplay()->botonPausa->gameObject();
    Play(gp, judged, 60 * 10, [&] { return boton->activeSelf(); });
    EXPECT_TRUE(boton->activeSelf());
    EXPECT_NEAR(gp->Tiempo(), resumed + 3, 0.1);
    for (size_t i = 0; i < gp->notas->size(); ++i)
        if ((*gp->notas)[i]->Tocada()) judged.insert(i);
    Play(gp, judged);
    EXPECT_TRUE(gp->Ganaste());
    EXPECT_EQ(score->cuentaMiss, 0);
    EXPECT_EQ(score->MaxCombo(), static_cast<int>(gp->notas->size()));
}

TEST_F(PauseRoadTest, ReplayFromThePauseStartsTheSameLevelAfreshAndStoresNothing) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    CampaniaData::NivelDeCampania* nivel = Focused(carrusel)->Nivel();
    ASSERT_NE(nivel, nullptr);
    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    UiPopPause* pause = PauseAt(gp, (*gp->notas)[2]->segundo + 0.1);
    ASSERT_NE(pause, nullptr);
    ASSERT_GT(gp->GetMngVidaYPuntos()->puntos, 0);
    ASSERT_TRUE(pause->btnReplay->gameObject()->activeInHierarchy());
    Tap(pause->btnReplay->gameObject());

    gp = ReachLevel(SongScene::Nombre(*nivel->Song()), gp);
    ASSERT_NE(gp, nullptr);
    EXPECT_EQ(GlobalData::ModoDeNivel(), LevelMode::Campaign);
    EXPECT_EQ(GlobalData::NivelDeCampaniaActual(), nivel);
    EXPECT_LT(gp->Tiempo(), 0.5);
    EXPECT_FLOAT_EQ(gp->GetMngVidaYPuntos()->puntos, 0);
    for (const auto& n : *gp->notas) EXPECT_FALSE(n->Tocada());
    EXPECT_FALSE(LevelResult::CargarData(nivel->Indice()).completado);

    // Played through, it is the level's first completion.
    UIPuntajeFinal* results = WinLevel(gp);
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(GlobalData::animarPasoAlSigNivel);
    EXPECT_GE(results->cantGemas, 2);
    EXPECT_EQ(MngCurrency::Monedas(), 0);
}

TEST_F(PauseRoadTest, TheSwitchesActAtOnceAreStoredAndHoldInTheNextRun) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    SongData* song = Focused(carrusel)->Nivel()->Song();
    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    UiPopPause* pause = PauseAt(gp, 0.5);
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->textTitle->text, LanguageManager::Trad("pause"));
    EXPECT_EQ(pause->textNivelCancion->text, LanguageManager::Trad("level") + " 1: " + song->strSongName);
    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    VelmarinoMaterialManager* stage = h->engine().FindObjectOfType<VelmarinoMaterialManager>();
    ASSERT_TRUE(stage && stage->mesh);

    // A first run: sound on, vibration off.
    EXPECT_EQ(pause->soundButtonText->text, Label("settings_sfx", "settings_on"));
    EXPECT_EQ(pause->vibrationButtonText->text, Label("settings_vibration", "settings_off"));

    // Vibration on: the clicks that follow vibrate.
    size_t haptics = Haptics();
    Tap(pause->btnVibration->gameObject());
    EXPECT_EQ(Haptics(), haptics) << "the switch's own click comes while it is still off";
    EXPECT_EQ(pause->vibrationButtonText->text, Label("settings_vibration", "settings_on"));
    EXPECT_EQ(platform::Preferences::GetInt("vibrationOn", -1), 1);

    // Sound off: its own click still sounds, the next ones are silent.
    h->Seconds(0.3);
    haptics = Haptics();
    int played = Played();
    Tap(pause->btnSound->gameObject());
    EXPECT_EQ(Played(), played + 1);
    EXPECT_EQ(Haptics(), haptics + 1);
    EXPECT_EQ(platform::Preferences::GetInt("sfxVolume", -1), 0);
    EXPECT_FALSE(audio->GetSfxState());
    EXPECT_EQ(pause->soundButtonText->text, Label("settings_sfx", "settings_off"));

    // Quality, every step of its cycle; Low and Medium take the stage's
    // low-spec shader.
    struct Step {
        GraphicsQuality quality;
        const char* label;
        const char* shader;
    };
    const GraphicsQuality start = QualityManager::currentSettings;
    GraphicsQuality q = start;
    for (int i = 0; i < 4; ++i) {
        q = QualityManager::NextQuality(q);
        static const Step kSteps[] = {{GraphicsQuality::Low, "settings_low", "escenario_low"},
                                      {GraphicsQuality::Medium, "settings_medium", "escenario_low"},
                                      {GraphicsQuality::High, "settings_high", "escenario_high"},
                                      {GraphicsQuality::Ultra, "settings_ultra", "escenario_high"}};
        const Step& s = kSteps[static_cast<int>(q)];
        SCOPED_TRACE(s.label);
        h->Seconds(0.3);
        const int asked = audio->TimesPlayed(AudioId::SettingsButton);
        played = Played();
        haptics = Haptics();
        Tap(pause->btnQuality->gameObject());
        EXPECT_EQ(QualityManager::currentSettings, s.quality);
        EXPECT_EQ(pause->qualityButtonText->text, Label("settings_quality", s.label));
        EXPECT_EQ(platform::Preferences::GetInt(QualityManager::KEY_QUALITY, -1), static_cast<int>(s.quality));
        EXPECT_EQ(platform::QualitySettings::GetQualityLevel(), static_cast<int>(s.quality));
        EXPECT_EQ(stage->mesh->shader, s.shader);
        // The click was asked for and vibrates, but nothing sounds.
        EXPECT_EQ(audio->TimesPlayed(AudioId::SettingsButton), asked + 1);
        EXPECT_EQ(Played(), played);
        EXPECT_EQ(Haptics(), haptics + 1);
    }
    EXPECT_EQ(QualityManager::currentSettings, start) << "four steps go round";
    // One step on from where the run started, to find it in the next run.
    h->Seconds(0.3);
    Tap(pause->btnQuality->gameObject());
    const GraphicsQuality stored = QualityManager::currentSettings;
    EXPECT_NE(stored, start);

    // The next run, on the same files: the pause dialog shows what was stored,
    // and it holds.
    RestartOnSameFiles([] { QualityManager::currentSettings = GraphicsQuality::Low; });
    carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    pause = PauseAt(gp, 0.5);
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(AudioManager::Instance(), nullptr);
    EXPECT_FALSE(AudioManager::Instance()->GetSfxState());
    EXPECT_EQ(pause->soundButtonText->text, Label("settings_sfx", "settings_off"));
    EXPECT_EQ(pause->vibrationButtonText->text, Label("settings_vibration", "settings_on"));
    EXPECT_EQ(QualityManager::currentSettings, stored);
    EXPECT_EQ(platform::QualitySettings::GetQualityLevel(), static_cast<int>(stored));
    EXPECT_EQ(pause->qualityButtonText->text,
              Label("settings_quality", QualityManager::TextKey(stored)));

    // Switched back: sound again, and no more vibration.
    h->Seconds(0.3);
    haptics = Haptics();
    Tap(pause->btnVibration->gameObject());
    EXPECT_EQ(platform::Preferences::GetInt("vibrationOn", -1), 0);
    Tap(pause->btnSound->gameObject());
    EXPECT_EQ(platform::Preferences::GetInt("sfxVolume", -1), 1);
    EXPECT_EQ(pause->soundButtonText->text, Label("settings_sfx", "settings_on"));
    h->Seconds(0.3);
    const size_t afterOff = Haptics();
    EXPECT_EQ(afterOff, haptics + 1) << "only the vibration switch's own click";
    played = Played();
    Tap(pause->btnQuality->gameObject());
    EXPECT_EQ(Played(), played + 1);
    EXPECT_EQ(Haptics(), afterOff);
}

}  // namespace
