/*
 * Checks the sound service: its pool of players, the timers that free them, the effects switch,
 * the fading theme and the authored sound library. Make builds a manager on a small library and
 * runs a frame, PlaySound takes a player from the pool, and the harness lets time pass. InUse and
 * Playing then look the players up by sound id. A player in use is reserved but need not be heard:
 * a paused theme still holds its own.
 */
#include "services/AudioManager.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/store/Preferences.h"
#include "services/PlaySoundOnEnable.h"
#include "services/ServicesTestSupport.h"
#include "services/TzVibrationManager.h"
#include "support/Harness.h"

namespace {

using game::AudioData;
using game::AudioId;
using game::AudioManager;
using game::AudioPlayer;
using game::TypeOfAudio;
using platform::Preferences;

// The samples are a constant, since the tests depend on the length alone. One second is 48000
// frames on one channel.
std::shared_ptr<const platform::AudioClip> Clip(double seconds) {
    int frames = static_cast<int>(seconds * 48000);
    return platform::AudioClip::FromFloat("clip", std::vector<float>(static_cast<size_t>(frames), 0.1f), 1, 48000);
}

AudioData Row(AudioId id, double seconds, bool loop = false, TypeOfAudio type = TypeOfAudio::Sfx) {
    AudioData r;
    r.audioId = id;
    r.audioType = type;
    r.audioClip = Clip(seconds);
    r.loop = loop;
    return r;
}

// A sound service on a small library: 1 s click, 2 s coin, a looping chest,
// a 1 s effect at pitch 2, and a theme of 0.6 volume.
class AudioTest : public ::testing::Test {
protected:
    // The recorder is reached through a shared reference, so what an earlier test played is
    // cleared before counting.
    void SetUp() override { haptics.played.clear(); }
    // The time scale is global, and a test that leaves it at 0 would stop the clock for the next.
    void TearDown() override { platform::Time::SetTimeScale(1); }

    AudioManager* Make(int initial = 20) {
        auto* o = platform::GameObject::Create("AudioManager");
        audio = o->AddComponentWith<AudioManager>([&](AudioManager& a) {
            a._initialSourcesAmount = initial;
            a._audioDatabases.audioLibrary = {Row(AudioId::SettingsButton, 1), Row(AudioId::JuntarMonedas, 2),
                                              Row(AudioId::CofreLoop, 1, true), Row(AudioId::Rebobinar, 1),
                                              Row(AudioId::PvpMatchAnimation, 5, false, TypeOfAudio::Music)};
            // Index 3 is Rebobinar: its 1 s clip at pitch 2 is over after 0.5 s.
            a._audioDatabases.audioLibrary[3].audioPitch = 2;
            AudioData theme = Row(AudioId::MainMenu, 30, true, TypeOfAudio::Music);
            theme.audioVolume = 0.6f;
            a._mainTheme = theme;
        });
        // One frame lets the service start before a test looks at its pool.
        h.Frames(1);
        return audio;
    }
    std::vector<AudioPlayer*> InUse(AudioId id) const {
        std::vector<AudioPlayer*> out;
        // The reference is checked before the player is asked, and the sound data is read from
        // players in use alone, so a free player cannot match an id.
        for (const auto& ref : audio->AudioSources())
            if (AudioPlayer* p = ref.Get(); p && p->InUse() && p->ActiveAudioData()->audioId == id) out.push_back(p);
        return out;
    }
    // Stricter than InUse: the source must really be running, so a paused player does not count.
    bool Playing(AudioId id) const {
        for (AudioPlayer* p : InUse(id))
            if (p->Source()->isPlaying()) return true;
        return false;
    }

    testsupport::Harness h;
    platform::RecordingHaptics& haptics = platform::Haptics::Embedded();
    // Not owned here: the object belongs to the engine, and the pointer is stale once a test
    // destroys it.
    AudioManager* audio = nullptr;
};

TEST_F(AudioTest, ThePoolStartsWithTwentyAndGrowsWhenAllAreBusy) {
    Make();
    ASSERT_EQ(audio->SourcesAmount(), 20);
    EXPECT_EQ(audio->AudioSources()[0]->gameObject()->name(), "Source_0");
    // The theme holds one player from the start, silent.
    AudioPlayer* theme = audio->MainThemePlayer();
    ASSERT_TRUE(theme && theme->InUse());
    EXPECT_EQ(theme->Source()->volume(), 0);
    EXPECT_TRUE(theme->Source()->isPlaying());

    // Nineteen coins and the theme fill the twenty players exactly, so the next sound is the first
    // that makes the pool grow.
    for (int i = 0; i < 19; ++i) audio->PlaySound(AudioId::JuntarMonedas);
    EXPECT_EQ(audio->SourcesAmount(), 20);
    audio->PlaySound(AudioId::JuntarMonedas);
    ASSERT_EQ(audio->SourcesAmount(), 21);
    EXPECT_EQ(audio->AudioSources()[20]->gameObject()->name(), "Source_20");
    EXPECT_EQ(InUse(AudioId::JuntarMonedas).size(), 20u);

    // Once the clips are over every effect's player is free again and reused.
    h.Seconds(2.1);
    EXPECT_TRUE(InUse(AudioId::JuntarMonedas).empty());
    // Twenty coins and the theme fit the 21 players, so the count stays if the freed ones are
    // taken again.
    for (int i = 0; i < 20; ++i) audio->PlaySound(AudioId::JuntarMonedas);
    EXPECT_EQ(audio->SourcesAmount(), 21);
}

TEST_F(AudioTest, AnEffectsPlayerIsFreedAfterItsClipAtItsPitchWhateverTheTimeScale) {
    Make();
    struct Case {
        AudioId id;
        float timeScale;
        double before, after;  // seconds: still in use, then free
    };
    // The second case has the time scale at 0, so the timer must run on real time. The third
    // checks the pitch: its player is free after 0.5 s, between 0.4 and 0.6.
    for (Case c : {Case{AudioId::SettingsButton, 1, 0.9, 1.1}, Case{AudioId::SettingsButton, 0, 0.9, 1.1},
                   Case{AudioId::Rebobinar, 1, 0.4, 0.6}}) {
        SCOPED_TRACE(testing::Message() << "id " << int(c.id) << " scale " << c.timeScale);
        platform::Time::SetTimeScale(c.timeScale);
        audio->PlaySound(c.id);
        h.Seconds(c.before);
        EXPECT_EQ(InUse(c.id).size(), 1u);
        h.Seconds(c.after - c.before);
        EXPECT_TRUE(InUse(c.id).empty());
    }
}

TEST_F(AudioTest, AnEarlierSoundsTimerDoesNotCutTheNextSoundOnItsPlayer) {
    Make(2);  // one for the theme, one for effects
    audio->PlaySound(AudioId::SettingsButton);  // 1 s
    h.Seconds(0.5);
    audio->StopSound(AudioId::SettingsButton);
    audio->PlaySound(AudioId::JuntarMonedas);  // 2 s, on the same player
    ASSERT_EQ(audio->SourcesAmount(), 2);
    // 1.2 s after the start, the first sound's timer would have run out at 1.0. The coin began at
    // 0.5 and lasts to 2.5, so it must still play, and the next wait ends at 2.6.
    h.Seconds(0.7);  // past the first sound's end
    EXPECT_TRUE(Playing(AudioId::JuntarMonedas));
    h.Seconds(1.4);
    EXPECT_TRUE(InUse(AudioId::JuntarMonedas).empty());
}

TEST_F(AudioTest, TheSoundSwitchSilencesNewEffectsButLoopsCanStillBeStopped) {
    Make();
    audio->PlaySound(AudioId::CofreLoop);
    audio->PlaySound(AudioId::JuntarMonedas);
    audio->SetSfxState(0);
    EXPECT_FALSE(audio->GetSfxState());
    // The fallback of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(Preferences::GetInt(AudioManager::KEY_SFX, -1), 0);
    // What plays goes on; nothing new starts.
    EXPECT_TRUE(Playing(AudioId::JuntarMonedas));
    audio->PlaySound(AudioId::SettingsButton);
    EXPECT_TRUE(InUse(AudioId::SettingsButton).empty());
    // The loop ends on request although the switch is off.
    h.Seconds(3);
    EXPECT_TRUE(Playing(AudioId::CofreLoop));
    audio->StopSound(AudioId::CofreLoop);
    EXPECT_TRUE(InUse(AudioId::CofreLoop).empty());
    // Music rows are not effects: they take the theme's player.
    audio->PlaySound(AudioId::PvpMatchAnimation);
    // The music row starts although effects are off, and it takes over the theme's player instead
    // of one from the pool.
    EXPECT_EQ(InUse(AudioId::PvpMatchAnimation), std::vector<AudioPlayer*>{audio->MainThemePlayer()});

    // The switch is read back at the next start.
    platform::Destroy(audio->gameObject());
    // The destroyed service needs a frame to go. While it is still there, a new one would count as
    // the second and remove itself.
    h.Frames(1);
    Make();
    EXPECT_FALSE(audio->GetSfxState());
    audio->SetSfxState(1);
    audio->PlaySound(AudioId::SettingsButton);
    EXPECT_TRUE(Playing(AudioId::SettingsButton));
}

TEST_F(AudioTest, TheSettingsClickFiresAHapticEvenWithEffectsOff) {
    auto* vib = platform::GameObject::Create("Haptics")->AddComponent<game::TzVibrationManager>();
    Make();
    vib->VibrationOn(true);
    audio->SetSfxState(0);
    audio->PlaySound(AudioId::SettingsButton);
    // The haptic does not depend on the effects switch: it is played although the click itself
    // finds no player.
    EXPECT_EQ(haptics.played, std::vector<platform::HapticKind>{platform::HapticKind::Selection});
    EXPECT_TRUE(InUse(AudioId::SettingsButton).empty());
    // Other ids fire none.
    h.Seconds(0.3);
    audio->SetSfxState(1);
    audio->PlaySound(AudioId::JuntarMonedas);
    EXPECT_EQ(haptics.played.size(), 1u);
}

TEST_F(AudioTest, APausedThemeStaysSilentForTheFadeInThenResumesAtItsVolume) {
    Make();
    AudioPlayer* theme = audio->MainThemePlayer();
    platform::AudioSource* s = theme->Source();
    // Paused by hand, so the theme starts in the state in which a finished fade out leaves it.
    theme->Source()->Pause();
    // In real time: the fade runs with the time scale at 0 too.
    platform::Time::SetTimeScale(0);
    // False fades the theme in and true fades it out.
    audio->MainMenuOff(false);
    h.Seconds(0.35);
    EXPECT_TRUE(s->isPaused());  // nothing heard while the volume rises
    EXPECT_GT(s->volume(), 0.05f);
    EXPECT_LT(s->volume(), 0.6f);
    h.Seconds(0.3);
    // 0.65 s into the fade the source is still paused, and at 0.75 s it plays at full volume, so
    // the end of the fade lies between the two.
    EXPECT_TRUE(s->isPaused());
    h.Seconds(0.1);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->volume(), 0.6f);

    audio->MainMenuOff(true);
    h.Seconds(0.35);
    EXPECT_TRUE(s->isPlaying());
    // A fade back in half-way takes over from the fade out and the theme plays on.
    audio->MainMenuOff(false);
    // Long enough for both fades. Had the fade out kept running, it would have paused the source
    // by now.
    h.Seconds(0.75);
    EXPECT_FLOAT_EQ(s->volume(), 0.6f);
    EXPECT_TRUE(s->isPlaying());
    audio->MainMenuOff(true);
    h.Seconds(0.75);
    EXPECT_EQ(s->volume(), 0);
    EXPECT_TRUE(s->isPaused());
    // The player stays reserved while paused, so an effect cannot take it and the theme can
    // resume.
    EXPECT_TRUE(theme->InUse());
}

TEST_F(AudioTest, RandomPitchAndVolumeStayWithinFivePercent) {
    auto* o = platform::GameObject::Create("AudioManager");
    // Set up without Make, since this test needs a row with random pitch and volume.
    audio = o->AddComponentWith<AudioManager>([&](AudioManager& a) {
        AudioData r = Row(AudioId::PerdioNota, 1);
        r.audioPitch = 1.5f;
        r.audioVolume = 0.8f;
        r.randomPitch = r.randomVolume = true;
        a._audioDatabases.audioLibrary = {r};
    });
    h.Frames(1);
    std::set<float> pitches;
    for (int i = 0; i < 100; ++i) {
        audio->PlaySound(AudioId::PerdioNota);
        // The sound is stopped at the end of each round, so the first player found is the one just
        // started. If none is in use, at() throws and the test fails.
        AudioPlayer* p = InUse(AudioId::PerdioNota).at(0);
        float pitch = p->Source()->pitch(), volume = p->Source()->volume();
        // Five percent around 1.5 is 1.425 to 1.575, and around 0.8 it is 0.76 to 0.84. The small
        // extra allows for float rounding.
        EXPECT_GE(pitch, 1.5f * 0.95f - 1e-5f);
        EXPECT_LE(pitch, 1.5f * 1.05f + 1e-5f);
        EXPECT_GE(volume, 0.8f * 0.95f - 1e-5f);
        EXPECT_LE(volume, 0.8f * 1.05f + 1e-5f);
        pitches.insert(pitch);
        audio->StopSound(AudioId::PerdioNota);
    }
    // A pitch drawn once and kept would also stay in range, so the number of different values is
    // checked as well.
    EXPECT_GT(pitches.size(), 10u);
}

TEST_F(AudioTest, UnknownIdsAndAMissingClipPlayNothing) {
    Make();
    AudioData silent = Row(AudioId::TituloGraffiti, 1);
    silent.audioClip = nullptr;
    // The service from Make has to be gone before the next one is created, or the new one would
    // remove itself.
    platform::Destroy(audio->gameObject());
    h.Frames(1);
    audio = platform::GameObject::Create("AudioManager")->AddComponentWith<AudioManager>([&](AudioManager& a) {
        a._audioDatabases.audioLibrary = {silent};
    });
    h.Frames(1);
    // Timer has no row in this library, while TituloGraffiti has a row without a clip. Stopping
    // the unknown id must do no harm either.
    audio->PlaySound(AudioId::Timer);
    audio->PlaySound(AudioId::TituloGraffiti);
    audio->StopSound(AudioId::Timer);
    EXPECT_TRUE(InUse(AudioId::TituloGraffiti).empty());
    EXPECT_EQ(audio->SourcesAmount(), 20);
    // The request is counted although no player was taken.
    EXPECT_EQ(audio->TimesPlayed(AudioId::TituloGraffiti), 1);
}

TEST_F(AudioTest, ASecondServiceRemovesItself) {
    Make();
    auto* second = platform::GameObject::Create("AudioManager (2)");
    AudioManager* copy = second->AddComponent<AudioManager>();
    // The reference turns false once the object is destroyed, which the plain pointer could not
    // tell.
    platform::Ref<platform::GameObject> secondRef(second);
    h.Frames(1);
    EXPECT_EQ(AudioManager::Instance(), audio);
    // The extra component goes within the first frame, but its object stays a little longer and is
    // gone 0.3 s later.
    EXPECT_EQ(second->GetComponent<AudioManager>(), nullptr);
    (void)copy;
    EXPECT_TRUE(secondRef);
    h.Seconds(0.3);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(audio->SourcesAmount(), 20);
}

TEST_F(AudioTest, PlaySoundOnEnablePlaysItsIdsEachTimeItIsEnabled) {
    Make();
    // Created inactive, so the ids are in place before the component is enabled for the first
    // time.
    auto* o = platform::GameObject::Create("Popup", nullptr, false);
    o->AddComponentWith<game::PlaySoundOnEnable>([](game::PlaySoundOnEnable& p) {
        p.audioIds = {AudioId::SettingsButton, AudioId::JuntarMonedas};
    });
    o->SetActive(true);
    EXPECT_EQ(InUse(AudioId::SettingsButton).size(), 1u);
    EXPECT_EQ(InUse(AudioId::JuntarMonedas).size(), 1u);
    o->SetActive(false);
    o->SetActive(true);
    // One play per enabling: the count is 2 although the first coin may still be sounding.
    EXPECT_EQ(audio->TimesPlayed(AudioId::JuntarMonedas), 2);
}

// The authored library: a row for every id, each with a clip the build made.
TEST(SoundsContent, EveryIdHasARowWithAGeneratedClip) {
    // The capture has to exist before the load, or warnings raised while loading would be missed.
    platform::LogCapture log;
    game::AudioDatabase db = game::AudioDatabase::Load("sounds");
    EXPECT_EQ(log.Count(platform::LogLevel::Warning) + log.Count(platform::LogLevel::Error), 0);
    ASSERT_EQ(db.audioLibrary.size(), static_cast<size_t>(game::kAudioIdCount));
    std::set<int> ids;
    for (const AudioData& r : db.audioLibrary) {
        ids.insert(static_cast<int>(r.audioId));
        EXPECT_TRUE(r.audioClip) << game::AudioIdName(r.audioId);
    }
    // As many different ids as rows, and as many rows as ids, means that each id has exactly one
    // row.
    EXPECT_EQ(ids.size(), static_cast<size_t>(game::kAudioIdCount));
    ASSERT_TRUE(db.mainTheme);
    EXPECT_EQ(db.mainTheme->audioType, TypeOfAudio::Music);
    EXPECT_TRUE(db.mainTheme->loop);
}

TEST(SoundsContent, AClipMissingFromTheBuildIsAWarningAndSilence) {
    servicestest::ScratchFolder empty;
    // The clip folder is pointed at an empty one before the load, so no clip can be found.
    servicestest::ScopedEnv dir("ZQ_AUDIO_DIR", empty.path.string());
    platform::LogCapture log;
    game::AudioDatabase db = game::AudioDatabase::Load("sounds");
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "Clip de audio no encontrado: click"));
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 0);
    ASSERT_FALSE(db.audioLibrary.empty());
    // The rows themselves are still loaded and just their clips are empty, so the ids stay known.
    for (const AudioData& r : db.audioLibrary) EXPECT_FALSE(r.audioClip);

    testsupport::Harness h;
    auto* audio = platform::GameObject::Create("AudioManager")->AddComponentWith<AudioManager>(
        [&](AudioManager& a) { a._audioDatabases = db; });
    h.Frames(1);
    EXPECT_NO_THROW(audio->PlaySound(AudioId::MenuBotones));
    EXPECT_NO_THROW(audio->MainMenuOff(false));
    // Lets the fade started by MainMenuOff run through with no clip behind it.
    h.Seconds(1);
}

}  // namespace
