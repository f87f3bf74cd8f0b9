// The song scene built from fixture content: its timeline follows the song's
// audio (the mixed frames when a device mixes, game time otherwise), the
// highway draws from it, the level starts by itself without a transition, and
// the HUD with its dialogs sits clear of the highway.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "content/scenes/SongAudioTrack.h"
#include "content/scenes/SongEntry.h"
#include "content/scenes/SongScene.h"
#include "core/content/CampaniaData.h"
#include "core/content/ContentLoader.h"
#include "core/content/MngFiles.h"
#include "core/content/SongList.h"
#include "core/state/GlobalData.h"
#include "gameplay/EfectosParticulasNotas.h"
#include "gameplay/GameRielesRenderer.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngVidaYPuntos.h"
#include "gameplay/UIEfectosPrecisionNota.h"
#include "gameplay/UIGameplay.h"
#include "gameplay/UIPopLose.h"
#include "gameplay/UIPuntajeFinal.h"
#include "gameplay/UiPopPause.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Graphics.h"
#include "platform/serial/Json.h"
#include "platform/timeline/Timeline.h"
#include "platform/ui/Graphic.h"
#include "services/PopupsManager.h"
#include "support/Harness.h"

namespace {

using namespace game;

// Note i sits at the middle of quarter i % 4, one every half second from 1.0 s: note 5 gets
// position (1 + 0.5) / 4 = 0.375 and second 3.5, and Chart(12) ends at 6.5 s. The entry tests give
// each source a chart of a different length, so the number of notes read back tells which source
// was loaded.
std::string Chart(int notes) {
    platform::Json list = platform::Json::array();
    for (int i = 0; i < notes; ++i)
        list.push_back({{"posicionNormalizada", (i % 4 + 0.5) / 4}, {"segundo", 1.0 + 0.5 * i}, {"duracion", 0.0},
                        {"contVibracion", 0}, {"contEfectoParticulas", 0}});
    return platform::Json{{"songId", "fixture"}, {"cantRielesBase", 4}, {"notasLevel", list}}.dump();
}

// Tests that load the scene call Enter, after WriteWav if the song is to have audio: the
// timeline's length is settled while the scene loads. The entry tests call neither; they build
// their own song list and look only at the current play that SongEntry leaves in GlobalData.
class SongSceneTest : public ::testing::Test {
public:
    void SetUp() override {
        audioDir = h.dataDir() / "audio";
        std::filesystem::create_directories(audioDir);
        setenv("ZQ_AUDIO_DIR", audioDir.c_str(), 1);
        song.name = "song_fixture";
        song.strSceneForSong = "SongFixture";
        // Half steps are exact in binary, so the loop does reach 8.0, giving 15 beats. The last
        // one matters: without audio the song's length is counted from it.
        for (double t = 1; t <= 8; t += 0.5) song.songBeats.push_back(t);
        // Enter dereferences this chart, so it has to be set before any test enters the scene.
        song.originalLevelData = Chart(12);
    }
    // The environment variable, the mixer and GlobalData are shared by the whole process and
    // outlive the fixture. What is left set here would reach the next test, such as a mixer that
    // still believes a device is pulling its frames.
    void TearDown() override {
        unsetenv("ZQ_AUDIO_DIR");
        platform::AudioMixer::Instance().SetDeviceAttached(false);
        GlobalData::ResetCurrentPlay();
        GlobalData::SetSongs(nullptr);
        GlobalData::SetCampania(nullptr);
    }
    // Mono silence at 48000 samples a second, so 9.5 s is 456000 samples. Silence is enough
    // because the tests compare positions and never listen to the signal.
    void WriteWav(double seconds) {
        std::vector<int16_t> pcm(static_cast<size_t>(seconds * 48000), 0);
        ASSERT_TRUE(platform::SaveWav((audioDir / "song_fixture.wav").string(), pcm, 1, 48000));
    }
    // Publishes the song's own chart as the player's level, then registers the scene's builder and
    // loads it at once. The current play has to be in GlobalData before the load. The game mode is
    // not chosen here, so the scene runs in whatever mode is set.
    void Enter() {
        auto level = std::make_shared<LevelData>(LevelData::CrearFromJSON(*song.originalLevelData, &song));
        level->strFileName = "nivelcustom_fixture.json";
        GlobalData::ModoDeNivel(LevelMode::Custom);
        GlobalData::NivelDeUsuario(level);
        h.Scene(SongScene::Nombre(song), [this] { SongScene::Construir(&song); });
        ASSERT_TRUE(h.LoadNow("SongFixture"));
        director = h.engine().FindObjectOfType<platform::Timeline>();
        source = h.engine().FindObjectOfType<platform::AudioSource>();
        gp = MngGameplay::Singleton();
        ASSERT_TRUE(director && source && gp);
    }
    // Counts within the last frame drawn, so at least one frame must have run since the change a
    // test wants to see.
    size_t NoteDraws() const {
        size_t n = 0;
        for (const auto& e : platform::DrawList::LastFrame().entries()) n += e.material == "nota";
        return n;
    }

    testsupport::Harness h;
    platform::LogCapture log;
    std::filesystem::path audioDir;
    SongData song;
    platform::Timeline* director = nullptr;
    platform::AudioSource* source = nullptr;
    MngGameplay* gp = nullptr;
};

// No device is attached to the mixer here, so the song has to advance with the harness's frames
// alone.
TEST_F(SongSceneTest, PlaysTheSongsAudioOnGameTimeHeadless) {
    WriteWav(9.5);
    Enter();
    EXPECT_DOUBLE_EQ(director->duration(), 9.5);  // the audio's length
    h.Frames(3);  // first frame shown, then the level starts by itself
    ASSERT_EQ(director->state(), platform::PlayState::Playing);
    ASSERT_TRUE(source->isPlaying());
    double start = director->time();
    h.Seconds(2.0);
    // The start may fall anywhere within a frame, hence one step of slack; the small extra absorbs
    // rounding.
    EXPECT_NEAR(director->time() - start, 2.0, h.step() + 1e-9);
    EXPECT_NEAR(source->DspTime(), director->time(), 0.03);
    EXPECT_GT(NoteDraws(), 4 * 4u);  // buttons and some notes, drawn from the timeline's time

    // A pause pauses the music; a rewind puts it back where the song is.
    gp->Pause();
    // The pause is given to the gameplay, not to the audio source; the source is looked at only
    // after a frame has run.
    h.Frames(1);
    EXPECT_TRUE(source->isPaused());
    // Moved while still paused: the audio position must follow a jump even though nothing is
    // playing. Over 2 s have been played by now, so going back one second stays inside the song.
    gp->Tiempo(director->time() - 1.0);
    h.Frames(1);
    EXPECT_NEAR(source->DspTime(), director->time(), 0.03);
    gp->Play();
    h.Frames(2);
    EXPECT_TRUE(source->isPlaying());
}

// The test stands in for the sound device by calling Mix itself, which lets it choose how much
// audio passes in each game frame.
TEST_F(SongSceneTest, TimelineTracksTheMixedAudioFrames) {
    WriteWav(9.5);
    Enter();
    h.Frames(3);
    ASSERT_TRUE(source->isPlaying());
    auto& mixer = platform::AudioMixer::Instance();
    // Attached only once the song is already playing on game time, so the change from one clock to
    // the other must not make the song jump either.
    mixer.SetDeviceAttached(true);
    mixer.SetDeviceRate(48000);
    // Two channels for the largest block mixed below, 1024 frames.
    std::vector<float> buffer(2 * 1024);
    // Buffers of a size unrelated to the frame: the song follows the frames mixed.
    long mixed = static_cast<long>(std::lround(source->DspTime() * 48000));
    // Three game frames mix 1024 + 512 + 512 = 2048 audio frames, about 43 ms, while the game's
    // clock advances 50 ms. Over the 120 frames that is 81920 audio frames, about 1.71 s against 2
    // s, so a song still on game time drifts away and fails.
    for (int f = 0; f < 120; ++f) {
        int frames = f % 3 == 0 ? 1024 : 512;
        // Mixed before the game frame runs, so that the timeline's update already finds these
        // frames counted.
        mixer.Mix(buffer.data(), frames);
        mixed += frames;
        h.Frames(1);
        // One millisecond is 48 audio frames, far less than the smallest block of 512, so being
        // even one block behind fails.
        ASSERT_NEAR(director->time(), static_cast<double>(mixed) / 48000.0, 0.001) << f;
    }
    // The game's own clock ran 2 s meanwhile; the song went by the audio.
    EXPECT_LT(director->time(), 1.0 + 120 * 1024.0 / 48000.0);
}

// WriteWav is left out, so the audio folder exists but holds no file for the song. The fault is
// logged, and the level must still load, start and draw its notes.
TEST_F(SongSceneTest, MissingAudioIsAnErrorAndTheLevelPlaysOnGameTime) {
    Enter();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "No audio for song 'song_fixture'"));
    EXPECT_DOUBLE_EQ(director->duration(), 8.0 + 2.0);  // the last beat and two seconds
    h.Frames(3);
    double start = director->time();
    h.Seconds(1.0);
    EXPECT_NEAR(director->time() - start, 1.0, h.step() + 1e-9);
    EXPECT_GT(NoteDraws(), 4 * 4u);
}

// Runs SongEntry over each way of naming a song and its chart. The lengths identify the source: 3
// notes for the song's own chart, 4 for the campaign, 5 and 7 for files from elsewhere, 6 for the
// data folder's level.
TEST_F(SongSceneTest, CommandLineEntryWritesTheCurrentPlay) {
    auto songs = std::make_shared<SongList>();
    songs->canciones.push_back(std::make_unique<SongData>());
    SongData& s = *songs->canciones.back();
    s.name = "song_fixture";
    s.strSongName = "Fixture";
    s.strSceneForSong = "SongFixture";
    s.originalLevelData = Chart(3);
    GlobalData::SetSongs(songs);
    auto campania = std::make_shared<CampaniaData>();
    // Belongs to the campaign but not to the song list, which is why the unknown-song error below
    // lists song_fixture alone.
    SongData other;
    for (SongData* cancion : {&s, &other}) {
        campania->nivelesDeCampania.push_back(std::make_shared<CampaniaData::NivelDeCampania>());
        campania->nivelesDeCampania.back()->cancion = cancion;
        campania->nivelesDeCampania.back()->jsonNivel = Chart(4);
    }
    // The campaign level keeps a pointer to the song, so a name given after the level was made
    // still shows up in the error about level 2.
    other.name = "song_other";
    GlobalData::SetCampania(campania);
    std::filesystem::path chart = h.dataDir() / "mine.json";
    std::ofstream(chart) << Chart(5);
    // A level file of the data folder keeps its name; one of that name from
    // elsewhere becomes a new level, so it cannot overwrite the data folder's.
    std::filesystem::create_directories(MngFiles::PathArchivosCreados());
    std::ofstream(MngFiles::FullPathNivel("nivelcustom_7.json")) << Chart(6);
    std::filesystem::path ajeno = h.dataDir() / "nivelcustom_8.json";
    std::ofstream(ajeno) << Chart(7);

    // The last field has two uses: for an accepted entry it is the level's file name, empty when
    // the chart is not tied to a file of the data folder; for a refused one it is how the error
    // begins. The note count is compared for custom levels only.
    struct Case {
        SongEntry entry;
        bool ok;
        size_t notes;
        std::string fileOrError;
    };
    // Each entry gives song, chart and campaign level. The first three rows name the same song by
    // its title, its scene and its own name. Campaign levels count from 1, and 0 means none was
    // asked for.
    const Case cases[] = {
        {{"Fixture", "", 0}, true, 3, ""},
        {{"SongFixture", chart.string(), 0}, true, 5, ""},
        {{"song_fixture", MngFiles::FullPathNivel("nivelcustom_7.json").string(), 0}, true, 6, "nivelcustom_7.json"},
        {{"song_fixture", "nivelcustom_7.json", 0}, true, 6, "nivelcustom_7.json"},
        {{"song_fixture", ajeno.string(), 0}, true, 7, ""},
        {{"nothing", "", 0}, false, 0, "no song 'nothing'; the songs are: song_fixture"},
        {{"song_fixture", (h.dataDir() / "absent.json").string(), 0}, false, 0, "cannot read the chart file"},
        {{"song_fixture", "", 1}, true, 4, ""},
        {{"song_fixture", "", 2}, false, 0, "campaign level 2 is played to song_other, not song_fixture"},
        {{"song_fixture", "", 3}, false, 0, "no campaign level 3; the campaign has 2"},
    };
    for (const Case& c : cases) {
        std::string scene, error;
        // Cleared for each case, so a level left by the previous one cannot pass for this one's
        // result.
        GlobalData::ResetCurrentPlay();
        ASSERT_EQ(c.entry.Entrar(scene, error), c.ok) << c.entry.song << ": " << error;
        if (!c.ok) {
            // Found at position 0 means the error starts with the expected text; what follows it
            // is left open.
            EXPECT_EQ(error.find(c.fileOrError), 0u) << error;
            continue;
        }
        EXPECT_EQ(scene, "SongFixture");
        EXPECT_EQ(GlobalData::CurrentSong(), &s);
        EXPECT_EQ(MngGameplay::elegirModoDeJuego, MngGameplay::ModoDeJuego::Jugando);
        // Level 1 on the command line is index 0 in the campaign. The checks after this block are
        // for a player's level, which a campaign entry is not.
        if (c.entry.campaignLevel) {
            EXPECT_EQ(GlobalData::ModoDeNivel(), LevelMode::Campaign);
            EXPECT_EQ(GlobalData::NivelDeCampaniaActual(), campania->nivelesDeCampania[0].get());
            EXPECT_EQ(GlobalData::NivelDeCampaniaActual()->Indice(), 0);
            continue;
        }
        EXPECT_EQ(GlobalData::ModoDeNivel(), LevelMode::Custom);
        ASSERT_TRUE(GlobalData::NivelDeUsuario());
        EXPECT_EQ(GlobalData::NivelDeUsuario()->notasLevel.size(), c.notes);
        // For the file from elsewhere this expects an empty name, although the file itself is
        // called nivelcustom_8.json.
        EXPECT_EQ(GlobalData::NivelDeUsuario()->strFileName, c.fileOrError);
    }
}

// The editor's entry sets the current play as the create-level wizard does
// (a new level) or as the player-made levels screen does (a saved one).
// A level file that is not a chart, or is larger than any level, is never played
// or edited: the scene would write its empty chart over it at once. The data
// folder's own unreadable file is kept aside; anything else stays as it was.
TEST_F(SongSceneTest, CommandLineEntryRefusesFilesThatAreNotLevelsAndKeepsThem) {
    auto songs = std::make_shared<SongList>();
    songs->canciones.push_back(std::make_unique<SongData>());
    SongData& s = *songs->canciones.back();
    s.name = "song_fixture";
    s.strSceneForSong = "SongFixture";
    GlobalData::SetSongs(songs);
    std::filesystem::create_directories(MngFiles::PathArchivosCreados());
    // Cut off inside the list of notes, so it is not even valid JSON.
    const std::string basura = "{\"strName\": \"roto\", \"notasLevel\": [";
    // Well-formed JSON whose filler alone is as long as the limit, so the text around it takes the
    // file over. Its size is the reason for refusing it, not its syntax.
    const std::string grande = "{\"relleno\": \"" + std::string(MngFiles::TAMANO_MAXIMO_NIVEL, 'x') + "\"}";
    std::filesystem::path ajeno = h.dataDir() / "ajeno.json";
    // Reads in binary, as the files are written, so the comparison is byte for byte.
    auto leer = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    struct Case {
        std::string chart;
        bool edit;
        std::filesystem::path file;
        std::string text;
        bool keptAside;
    };
    // Besides the broken and the oversized text there is valid JSON of the wrong shape: a list at
    // the top, an object without notes, notes held in an object instead of a list, and a time
    // given as text. Only the data folder's files are expected to be set aside, and not the
    // oversized one.
    const Case cases[] = {
        {"nivelcustom_3.json", false, MngFiles::FullPathNivel("nivelcustom_3.json"), basura, true},
        {"nivelcustom_3.json", true, MngFiles::FullPathNivel("nivelcustom_3.json"), "[1, 2]", true},
        {"nivelcustom_4.json", true, MngFiles::FullPathNivel("nivelcustom_4.json"), grande, false},
        {"nivelcustom_0.json", true, MngFiles::FullPathNivel("nivelcustom_0.json"), R"({"hello": 1})", true},
        {"nivelcustom_0.json", false, MngFiles::FullPathNivel("nivelcustom_0.json"),
         R"({"strName": "Objeto", "notasLevel": {"0": {"segundo": 1.5}}})", true},
        {"nivelcustom_0.json", false, MngFiles::FullPathNivel("nivelcustom_0.json"),
         R"({"strName": "Textos", "notasLevel": [{"segundo": "1.5"}]})", true},
        {ajeno.string(), false, ajeno, basura, false},
        {ajeno.string(), true, ajeno, grande, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chart + (c.edit ? " --edit" : ""));
        // File names repeat between cases, so a ".damaged-1" left by an earlier case could be
        // mistaken for the one this case should produce.
        for (const auto& e : std::filesystem::directory_iterator(MngFiles::PathArchivosCreados()))
            std::filesystem::remove(e.path());
        std::ofstream(c.file, std::ios::binary) << c.text;
        GlobalData::ResetCurrentPlay();
        std::string scene, error;
        // The extra parentheses are needed: braces do not shield commas from the preprocessor,
        // which would split the entry into several macro arguments.
        EXPECT_FALSE((SongEntry{"song_fixture", c.chart, 0, c.edit}.Entrar(scene, error)));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(GlobalData::NivelDeUsuario(), nullptr);
        std::filesystem::path aside = c.file;
        aside += ".damaged-1";
        // A file set aside is moved, not copied: its old name must be gone. Otherwise it stays
        // where it was.
        EXPECT_EQ(std::filesystem::exists(c.file), !c.keptAside);
        EXPECT_EQ(leer(c.keptAside ? aside : c.file), c.text) << "kept as it was";
        // The folder held at most this case's file, so a second level in the list would be one
        // written during the refusal.
        EXPECT_TRUE(MngFiles::ListaDeNivelesEnDisco().size() <= 1u);
    }
}

TEST_F(SongSceneTest, CommandLineEditorEntryOpensANewOrASavedLevel) {
    auto songs = std::make_shared<SongList>();
    songs->canciones.push_back(std::make_unique<SongData>());
    SongData& s = *songs->canciones.back();
    s.name = "song_fixture";
    s.strSceneForSong = "SongFixture";
    s.strSongName = "Fixture";
    GlobalData::SetSongs(songs);
    std::filesystem::create_directories(MngFiles::PathArchivosCreados());
    std::ofstream(MngFiles::FullPathNivel("nivelcustom_0.json")) << Chart(3);
    std::filesystem::path ajeno = h.dataDir() / "otro.json";
    std::ofstream(ajeno) << Chart(5);

    struct Case {
        std::string chart;
        size_t notes;
        std::string file;  // the level's file name; for a new level the first free one
    };
    // nivelcustom_0.json is on disk, so the first free name is nivelcustom_1.json. The third case
    // expects that same name again, which holds only because opening a new level in the first case
    // wrote no file.
    for (const Case& c : {Case{"", 0, "nivelcustom_1.json"}, Case{"nivelcustom_0.json", 3, "nivelcustom_0.json"},
                          Case{ajeno.string(), 5, "nivelcustom_1.json"}}) {
        GlobalData::ResetCurrentPlay();
        std::string scene, error;
        SongEntry entry{"song_fixture", c.chart, 0, true};
        ASSERT_TRUE(entry.Entrar(scene, error)) << error;
        EXPECT_EQ(scene, "SongFixture");
        EXPECT_EQ(MngGameplay::elegirModoDeJuego, MngGameplay::ModoDeJuego::Editando) << c.chart;
        EXPECT_EQ(GlobalData::ModoDeNivel(), LevelMode::Custom);
        ASSERT_TRUE(GlobalData::NivelDeUsuario());
        EXPECT_EQ(GlobalData::NivelDeUsuario()->notasLevel.size(), c.notes);
        EXPECT_EQ(GlobalData::NivelDeUsuario()->strFileName, c.file);
        EXPECT_EQ(GlobalData::NivelDeUsuario()->Song(), &s);
        if (c.chart.empty()) {
            EXPECT_EQ(GlobalData::NivelDeUsuario()->strName, "");
            EXPECT_FALSE(MngFiles::ExisteNivelEnDisco(c.file)) << "nothing is written before the scene loads";
        }
    }
    std::string scene, error;
    // This test sets no campaign, yet the error speaks of the editor: the combination itself is
    // refused, whether or not such a level exists.
    EXPECT_FALSE((SongEntry{"song_fixture", "", 1, true}.Entrar(scene, error)));
    EXPECT_EQ(error, "the editor opens player-made levels, not campaign levels");
    // The mode is a static that Enter does not choose and TearDown does not assign, so it is put
    // back by hand for the tests that follow.
    MngGameplay::elegirModoDeJuego = MngGameplay::ModoDeJuego::Jugando;
}

TEST_F(SongSceneTest, TheHudAndItsDialogsAreWiredToTheLevelAndClearOfTheHighway) {
    WriteWav(9.5);
    Enter();
    h.Frames(3);
    auto* ui = h.engine().FindObjectOfType<UIGameplay>();
    ASSERT_TRUE(ui);
    EXPECT_EQ(gp->_uigameplay.Get(), ui);
    EXPECT_EQ(ui->Gameplay(), gp);
    EXPECT_EQ(ui->VidaYPuntos(), h.engine().FindObjectOfType<MngVidaYPuntos>());
    EXPECT_TRUE(ui->popUpPausa && ui->popUpPerdio && ui->popupWin);
    ASSERT_TRUE(PopupsManager::Instance());
    EXPECT_TRUE(PopupsManager::Instance()->GetPopup(PopupName::MESSAGE)) << "the notices have a layer";

    // What the HUD shows in play stays off the highway's middle, where the
    // window's checks look for the background, a rail, a button and notes.
    struct Zone { const char* what; platform::Rect rect; };  // y up, from the bottom
    const Zone zones[] = {{"background", {95, 615, 10, 10}}, {"rail", {605, 465, 10, 10}},
                          {"button", {595, 265, 10, 10}}, {"notes", {560, 390, 160, 290}}};
    ASSERT_TRUE(ui->BotonPausaMostrandose());
    // Counted so that the overlap checks cannot pass merely because no graphic was found.
    int shown = 0;
    for (platform::Graphic* g : ui->gameObject()->GetComponentsInChildren<platform::Graphic>(false)) {
        // A component can be switched off while its object is active; it draws nothing, so where
        // it lies does not matter.
        if (!g->enabled()) continue;
        ++shown;
        platform::Rect r = g->rectTransform()->ScreenRect();
        for (const Zone& z : zones) {
            // Strict comparisons let edges touch: the notes zone ends at 390 + 290 = 680, and a
            // graphic starting exactly there is clear of it.
            bool overlaps = r.xMin() < z.rect.xMax() && r.xMax() > z.rect.xMin() && r.yMin() < z.rect.yMax() &&
                            r.yMax() > z.rect.yMin();
            EXPECT_FALSE(overlaps) << g->gameObject()->name() << " over the " << z.what;
        }
    }
    EXPECT_GT(shown, 10) << "score, combo, bonus, life, stars, level name and pause";

    // The back key pauses this level and resumes it.
    h.TapKey(platform::KeyCode::Escape);
    h.Frames(2);
    // The dialog and the timeline are checked together, since a dialog over a running song, or a
    // stopped song with no dialog, would each be wrong.
    EXPECT_TRUE(ui->PausaMostrandose());
    EXPECT_EQ(director->state(), platform::PlayState::Paused);
    h.TapKey(platform::KeyCode::Escape);
    h.Frames(2);
    EXPECT_FALSE(ui->PausaMostrandose());
    EXPECT_EQ(director->state(), platform::PlayState::Playing);
}

// No key is ever pressed, so the first note, due at 1.0 s, goes by and is missed on its own.
TEST_F(SongSceneTest, AMissedNoteBurstsAndIsLabelledBrieflyAboveItsButton) {
    // The scoring rules a boot loads: their miss grade names the label.
    auto rules = ContentLoader::Load("rules");
    ASSERT_TRUE(rules);
    // Set before the scene loads, and cleared at the end of the test because TearDown does not
    // touch the rules.
    GlobalData::SetPuntosCombosEtc(std::make_shared<DefinicionDePuntajesCombosEtc>(DefinicionDePuntajesCombosEtc::FromJson(*rules)));
    WriteWav(9.5);
    Enter();
    h.Frames(3);
    auto* efectos = h.engine().FindObjectOfType<EfectosParticulasNotas>();
    auto* etiquetas = h.engine().FindObjectOfType<UIEfectosPrecisionNota>();
    ASSERT_TRUE(efectos && etiquetas);
    EXPECT_EQ(efectos->gameRielesRenderer.Get(), gp->GetGameRielesRenderer());
    // Searching backwards from position 0 can match only at the start, so this counts the
    // materials whose name begins with "Efecto".
    auto particulas = [] {
        size_t n = 0;
        for (const auto& e : platform::DrawList::LastFrame().entries()) n += e.material.rfind("Efecto", 0) == 0;
        return n;
    };
    // Returns the first label that is showing, or null. A label can be active itself under a
    // hidden parent, hence the check through the hierarchy.
    auto etiqueta = [&]() -> platform::Text* {
        for (const auto& t : etiquetas->textsUI)
            if (t.Get() && t.Get()->gameObject()->activeInHierarchy()) return t.Get();
        return nullptr;
    };
    ASSERT_TRUE(h.RunUntil([&] { return (*gp->notas)[0]->bloqueada; }));
    // One more frame, so that the draw list and the labels are those of a frame after the miss.
    h.Frames(1);
    EXPECT_GT(particulas(), 0u);
    platform::Text* t = etiqueta();
    ASSERT_TRUE(t);
    // Over the button, not on it: the window's check reads the button there.
    platform::Rect r = t->rectTransform()->ScreenRect();
    // The note's position across the rails is turned into its button's place in the world and then
    // on the screen, where y grows upwards like the label's rectangle. The label's lower edge must
    // be above that point.
    platform::Vector3 boton = gp->mainCamera->WorldToScreenPoint(gp->BotonEnMundo((*gp->notas)[0]->posicion));
    EXPECT_GT(r.yMin(), boton.y);
    // Notes come every half second, so the one at 1.5 s would be missed during the 0.6 s wait and
    // start fresh effects just as the old ones should be gone.
    gp->publicIgnorarPerdidasDebug = true;  // no further misses
    h.Seconds(0.6);
    EXPECT_EQ(particulas(), 0u) << "effects leave the highway clear";
    EXPECT_FALSE(etiqueta());
    GlobalData::SetPuntosCombosEtc(nullptr);
}

}  // namespace
