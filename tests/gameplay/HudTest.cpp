/*
 * Plays short scripted songs with the full HUD and checks what the player is shown and paid: score
 * and objective texts, pause, revival, results, challenge progress and reward popups. A test
 * builds the level, plays notes through the input feed, and then presses the buttons of whatever
 * popup the play led to, often twice, to prove that a reward is granted once. Texts, wallet, save
 * data and preferences are static, so SetUp gives each test fresh ones and a temporary data
 * folder. Tests that loop over cases call TearDown and SetUp themselves between rounds, and the
 * framework's own TearDown clears the last one.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <stdexcept>

#include "GameplayFixture.h"
#include "backend/BackendManager.h"
#include "content/scenes/PopupLayerBuilder.h"
#include "core/state/MngCurrency.h"
#include "core/state/SaveManager.h"
#include "backend/AdManager.h"
#include "core/content/OnlineSongList.h"
#include "core/content/RopaData.h"
#include "core/state/SaveData.h"
#include "gameplay/PopOnlineWinner.h"
#include "platform/hosted/Ads.h"
#include "platform/store/Files.h"
#include "gameplay/PopPremioExtra.h"
#include "gameplay/PopRanking.h"
#include "gameplay/UIPopLose.h"
#include "gameplay/UIPuntajeFinal.h"
#include "gameplay/UiPopPause.h"
#include "platform/store/Files.h"
#include "platform/store/Preferences.h"
#include "services/LanguageManager.h"
#include "services/PopupConfirm.h"
#include "services/PopupMessage.h"
#include "services/PopupsManager.h"
#include "services/QualityManager.h"
#include "services/AnchoRielesManager.h"
#include "services/AudioManager.h"
#include "menu/ZunMeshReferences.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/anim/AnimatorController.h"
#include "menu/PetController.h"

namespace gameplaytest {
namespace {

// A back end that is reachable and answers as the test says: at once, for
// another leaderboard, or never.
class ScriptedBackend : public BackendManager {
public:
    // OtherLeaderboard is a successful answer that carries a different leaderboard's id; Never
    // leaves the request open, so the waiting side has to give up by itself.
    enum class Answer { Ok, Never, OtherLeaderboard };
    Answer answer = Answer::Ok;
    // Counted from zero: 4 is shown to the player as "#5".
    int position = 4;
    // One "id=score" text per submission, in order, so a test can compare the ids, the scores and
    // the number of calls at once.
    std::vector<std::string> submitted;

    bool CheckInternetConnection() override { return true; }
    void SubmitScore(const std::string& id, int score) override {
        submitted.push_back(id + "=" + std::to_string(score));
        Reply(id);
    }
    void RequestLeaderboardWithPlayer(const std::string& id) override { Reply(id); }

private:
    // Both a submission and a ranking request end here, and the reply is complete before the call
    // returns. The done flag is lowered first and raised last, so it is not up while the entry is
    // half written; with Never it stays down.
    void Reply(const std::string& id) {
        RankingRequestDone = false;
        if (answer == Answer::Never) return;
        rankingLeaderboardId = answer == Answer::OtherLeaderboard ? "level_classic_99" : id;
        CurrentPlayerLeaderBoard = LeaderboardEntry{"someone", position, 0};
        RankingSuccess = true;
        RankingRequestDone = true;
    }
};

class HudTest : public GameplayTest {
public:
    void SetUp() override {
        // Holds the texts that tests compare word for word. Other texts are compared with
        // LanguageManager::Trad of the same key, so those tests do not depend on the wording.
        LanguageManager::dicTranslation = {{"level", {{"en", "Level"}}},
                                           {"ui_max_combo", {{"en", "Max combo"}}},
                                           {"objective_combo", {{"en", "Reach a combo of {0}"}}},
                                           {"ui_lost_life_zero", {{"en", "No life left"}}},
                                           {"score_login", {{"en", "Log in to rank"}}},
                                           {"score_not_ranked", {{"en", "Not ranked"}}},
                                           {"score_highscore_error", {{"en", "No position"}}},
                                           {"score_ranking_error_challenge", {{"en", "Ranked at the end"}}},
                                           {"challenge", {{"en", "Challenge"}}},
                                           {"Perfecto", {{"en", "Perfect"}}},
                                           {"Bien", {{"en", "Good"}}},
                                           {"Regular", {{"en", "Fair"}}},
                                           {"Miss", {{"en", "Missed"}}},
                                           {"results_notes_format", {{"en", "{0} notes"}}},
                                           {"results_precision_format", {{"en", "{0}%"}}}};
        LanguageManager::currentLang = "en";
        QualityManager::currentSettings = GraphicsQuality::Medium;
        // With an empty wallet the tests can compare the balance with the exact reward.
        MngCurrency::Monedas(0);
        MngCurrency::Gemas(0);
        std::string dir = (std::filesystem::temp_directory_path() / "zq-hud-XXXXXX").string();
        // mkdtemp replaces the six X's in the buffer itself, so it needs writable characters, and
        // `dir` holds the real folder name afterwards. On failure the assertion ends SetUp before
        // the data root is changed.
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        dataDir = dir;
        // The root has to be set before the reload, which would otherwise read the previous folder
        // again.
        platform::DataFolder::SetRoot(dataDir);
        platform::Preferences::Reload();  // the new folder's: no campaign wins yet
    }
    void TearDown() override {
        // The scene goes first, so that its objects are gone before their texts and their data
        // folder. The error code keeps remove_all from throwing when the folder cannot be removed.
        GameplayTest::TearDown();
        LanguageManager::dicTranslation.clear();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // The full HUD over a 4-note campaign level, with a save manager, the
    // scene's popup layer and, when asked, a reachable back end.
    void BuildLevel(SceneOptions opt = {}, bool withBackend = false) {
        // Set whatever the caller passed: the results popup read at the end comes with the full
        // canvas.
        opt.fullHud = true;
        // Build calls this before it creates the HUD. The managers share one object, and the back
        // end, when asked for, is added before the save manager.
        opt.services = [this, withBackend] {
            auto* managers = platform::GameObject::Create("Managers");
            if (withBackend) backend = managers->AddComponent<ScriptedBackend>();
            save = managers->AddComponent<SaveManager>();
            popups = BuildPopupLayer();
        };
        // The chart is a member, so a test that wants other notes changes it before calling
        // BuildLevel.
        Build(chart, opt);
        results = ui->popupWin.Get();
    }
    // The chart's first `count` notes on time; the rest are let go.
    void PlayAllNotes(size_t count = SIZE_MAX) {
        // The key is down for a single frame, so this plays taps; the tail of a long note would
        // not be held. `count` is checked before the note: with 3 the loop plays three notes and
        // stops at the fourth, and the default is far larger than any chart here.
        for (const NotaDef& n : chart) {
            // A lost level's song stands still: its later notes never come.
            if (count-- == 0 || gp->perdiste) break;
            RunTo(n.segundo);
            feed.KeyDown(KeyOfRail(n.rail));
            Frames(1);
            feed.KeyUp(KeyOfRail(n.rail));
            Frames(1);
        }
    }
    void Win(size_t notes = SIZE_MAX) {
        PlayAllNotes(notes);
        // The timeline is 10 s long, so this reaches the end of the song, and the extra frames let
        // the win be noticed and the results open. A failed assertion leaves Win but not the
        // calling test.
        RunTo(10.0);
        Frames(3);
        ASSERT_TRUE(gp->ganaste);
    }
    // A challenge of `stages` stages, entered and won up to `stage` at 1000 a
    // stage, playing that stage now; its progress lives in the save.
    std::shared_ptr<ChallengeData> EnterChallenge(const std::string& id, int stages, int stage, int highScore) {
        // Needs a level built in Challenge mode first, because the stages are copies of the
        // current one. The order matters: the best score is set after the load so that loading
        // cannot replace it, and the index is static and must return to 0 before the stages are
        // counted. With `stage` 2 the two calls of 1000 leave the run at index 2 with 2000 points.
        auto c = std::make_shared<ChallengeData>();
        c->_challengeId = id;
        c->_challengeScreenName = "Trial";
        for (int i = 0; i < stages; ++i)
            c->_challengeLevels.push_back(std::make_shared<ChallengeLevelData>(*GlobalData::CurrentChallengeLevel()));
        c->LoadChallengeProgress(0);
        c->_highScore = highScore;
        GlobalData::CurrentChallenge(c);
        GlobalData::CurrentChallengeLevelIndex = 0;
        c->SaveChallengeProgress(false, 0, true, true);
        for (int i = 0; i < stage; ++i) GlobalData::ProgressCurrentChallenge(1000);
        c->SetChallengeActive();
        return c;
    }
    const ChallengeLevelSaveData& EntryOf(const std::string& id) {
        // The result refers to the entry inside the save, so later changes to that entry show
        // through it. Without a match it throws, which fails the test, as there is no entry to
        // refer to.
        for (const auto& e : SaveManager::save->challengesData.challengeLevels)
            if (e.challengeLevelId == id) return e;
        throw std::logic_error("no save entry for " + id);
    }
    // The notice's own button, as a tap on it.
    void PressMessageButton() {
        auto* msg = popups->Get<PopupMessage>(PopupName::MESSAGE);
        // The pointer is tested before the open flag, so a missing popup fails the check instead
        // of crashing it.
        ASSERT_TRUE(msg && msg->isOpened) << "no notice is shown";
        msg->buttonObject.Get()->Click();
    }
    platform::GameObject* Child(platform::GameObject* root, const std::string& path) {
        // Returns null after reporting a missing child, because a fatal assertion cannot be used
        // in a function that returns a value. The caller checks the pointer before using it.
        platform::GameObject* o = root->FindChild(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }

    // One tap per rail, a second apart. The first two seconds are free for pausing, and after the
    // last note at 5 s half the song is still to run.
    std::vector<NotaDef> chart{{0, 2.0}, {1, 3.0}, {2, 4.0}, {3, 5.0}};
    std::filesystem::path dataDir;
    ScriptedBackend* backend = nullptr;
    SaveManager* save = nullptr;
    PopupsManager* popups = nullptr;
    UIPuntajeFinal* results = nullptr;
};

TEST(HudFormat, ScoreTextAndAspectFit) {
    // The pattern sets a minimum width: 1234 is padded to six digits, while a seven-digit score
    // keeps all its digits.
    EXPECT_EQ(UIGameplay::FormatearPuntos(1234.4f, "000000"), "001234");
    EXPECT_EQ(UIGameplay::FormatearPuntos(1234567.f, "000000"), "1234567");
    EXPECT_EQ(UIGameplay::FormatearPuntos(0.5f, "000000"), "000001");  // half away from zero
    struct Case { float w, h, match, focal; bool lifted, camera; };
    // Width over height is about 0.56, 0.45, 0.75 and 1.78. The very tall 0.45 screen lifts the
    // score, the 0.75 one changes to match 1 and focal 31, and the landscape one keeps those
    // numbers but leaves the camera alone.
    for (Case c : {Case{1080, 1920, 0, 40, false, true}, Case{1080, 2400, 0, 40, true, true},
                   Case{1536, 2048, 1, 31, false, true}, Case{1280, 720, 1, 31, false, false}}) {
        UIGameplay::AjusteDeAspecto a = UIGameplay::CalcularAjusteDeAspecto(c.w, c.h);
        EXPECT_FLOAT_EQ(a.match, c.match) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(a.focal, c.focal);
        EXPECT_EQ(a.subirPuntaje, c.lifted);
        EXPECT_EQ(a.ajustarCamara, c.camera);
    }
}

TEST_F(HudTest, ValuesAndObjectivePanelFollowTheScoreKeeper) {
    // The target is a combo of 2, so the first two notes of the chart reach it. The level's name
    // is its index 0 plus one.
    BuildLevel({.objective = TypeOfObjective::ComboMayor, .objectiveAmount = 2});
    EXPECT_EQ(ui->textLevelName.Get()->text, "Level 1");
    EXPECT_EQ(ui->textObjetivo.Get()->text, "Reach a combo of 2");
    EXPECT_TRUE(ui->contObjetivo.Get()->activeSelf());
    EXPECT_EQ(ui->estadoObjetivo, "Start");

    RunTo(2.0);
    TapKey(KeyCode::A);
    // A perfect tap on the first tier: 100 points at 100 % times 1, padded to six digits.
    EXPECT_EQ(ui->textPuntos.Get()->text, "000100");
    EXPECT_EQ(ui->Combo(), 1);
    float fill0 = rules->PorcentajeDeEstrella(0, score->puntos, score->puntajeMaximo, score->DificultadEstrellas());
    platform::Animator* star0 = ui->animatorsEstrellas.at(0).Get();
    // The animator does not get the plain fill but one squeezed into 0.15 to 0.80: an empty star
    // gives 0.15 and a full one 0.65 + 0.15 = 0.80.
    EXPECT_FLOAT_EQ(star0->GetFloat("porcentaje"), fill0 * 0.65f + 0.15f);
    RunTo(3.0);
    TapKey(KeyCode::S);
    // The second hit in a row makes the combo 2, which meets the objective in the middle of the
    // song.
    EXPECT_EQ(ui->estadoObjetivo, "Cumplido");
    EXPECT_EQ(ui->textObjExtra.Get()->text, "Max combo: 2");
    EXPECT_TRUE(ui->contObjExtra.Get()->activeSelf());

    // A missed note drops life on the bar.
    RunTo(5.5);
    // By 5.5 s the notes at 4 s and 5 s have gone by without a press.
    EXPECT_LT(ui->VidaNormalizada(), 1.f);
    EXPECT_FLOAT_EQ(ui->VidaNormalizada(), static_cast<float>(score->vida) / score->VidaMaxima());
}

TEST_F(HudTest, BonusTierColoursAndAuraByQuality) {
    BuildLevel();
    const auto& tiers = rules->comboBonus;
    // The fixture's rules stop at x3, so the x4 tier is made here and handed straight to the HUD,
    // without playing up to a combo of 40.
    DefinicionDePuntajesCombosEtc::ComboBonus x4{40, 4, ""};
    auto* rig = platform::GameObject::Create("Rig")->AddComponent<ZunMeshReferences>();
    // A pet whose triggers stay set (its graph takes none), and one body mesh.
    auto grafo = std::make_shared<platform::AnimatorController>();
    // One looping state and no transitions: nothing uses up a trigger, so the test can still read
    // it as set after the call.
    grafo->AddState("Idle", 1, true);
    for (const char* t : {"Spin", "Lose"}) grafo->AddParameter(t, platform::AnimatorParameterType::Trigger);
    auto* mascota = platform::GameObject::Create("Mascota");
    auto* animPet = mascota->AddComponent<platform::Animator>();
    animPet->SetController(grafo);
    rig->pet = mascota->AddComponentWith<PetController>([&](PetController& p) { p._animator = animPet; });
    auto* cuerpo = platform::GameObject::Create("Cuerpo")->AddComponent<platform::SkinnedMeshRenderer>();
    rig->myMeshes.emplace_back(cuerpo);
    // Reads the material anew at each call, so it shows the glow as it is after the latest change.
    auto glow = [&] { return cuerpo->material()->GetColor(platform::SkinnedMeshRenderer::kGlowColor); };

    QualityManager::currentSettings = GraphicsQuality::Low;
    // The colour index is the multiplier minus one, so x4 takes colour 3. The text, the colour and
    // the pet follow the tier on Low too; the aura is what the quality setting takes away.
    ui->AlVariarBonus(&tiers[0], &x4);
    EXPECT_EQ(ui->textBonus.Get()->text, "x4");
    EXPECT_EQ(ui->bgBonus.Get()->color, ui->coloresBonus[3]);
    EXPECT_TRUE(animPet->GetBool("Spin")) << "the pet spins with the aura's tier";
    EXPECT_FALSE(ui->efectoBonus4.Get()->activeSelf()) << "no aura on Low";

    QualityManager::currentSettings = GraphicsQuality::Medium;
    // The same change once more, so that the quality setting is the one thing that differs from
    // the call before.
    ui->AlVariarBonus(&tiers[0], &x4);
    EXPECT_TRUE(ui->efectoBonus4.Get()->activeSelf());
    EXPECT_TRUE(ui->efectoVortakuCartel.Get()->activeSelf());
    EXPECT_EQ(glow(), rig->colorVortakuZun);
    // A fall from x4 to x2: the pet gets its other trigger, and the aura and the glow go out.
    ui->AlVariarBonus(&x4, &tiers[1]);
    EXPECT_TRUE(animPet->GetBool("Lose"));
    EXPECT_FALSE(ui->efectoBonus4.Get()->activeSelf());
    EXPECT_EQ(glow(), platform::Color::Black());

    // No tier at all counts as x0 and keeps the first colour.
    ui->AlVariarBonus(&tiers[1], nullptr);
    EXPECT_EQ(ui->textBonus.Get()->text, "x0");
    EXPECT_EQ(ui->bgBonus.Get()->color, ui->coloresBonus[0]);
}

TEST_F(HudTest, EscapePausesAndResumesUnlessADialogIsOpen) {
    BuildLevel();
    // One second in, before the first note at 2 s, so no note is missed around the pause.
    RunTo(1.0);
    TapKey(KeyCode::Escape);
    EXPECT_TRUE(ui->PausaMostrandose());
    EXPECT_FALSE(gp->TimelineTocando());
    TapKey(KeyCode::Escape);
    EXPECT_FALSE(ui->PausaMostrandose());
    EXPECT_TRUE(gp->TimelineTocando());

    // The resume button rewinds, hides the pause button, and brings it back 3 s later.
    ui->Pausa();
    // Kept to prove the rewind: when the song plays again, its time has to be earlier than this.
    double paused = Now();
    ui->popUpPausa.Get()->gameObject()->FindChild("Jugando")->FindChild("Reanudar")->GetComponent<platform::Button>()->Click();
    EXPECT_FALSE(ui->PausaMostrandose());
    EXPECT_FALSE(ui->BotonPausaMostrandose());
    // The song does not restart at the click. Waiting for the moment it plays and reading the time
    // right there shows the rewind before the song catches up with the old position.
    runner->RunUntil([&] { return gp->TimelineTocando(); }, 400);
    EXPECT_LT(Now(), paused);
    // 200 frames at 60 a second are about 3.3 s, just past the 3 s for which the button stays
    // hidden.
    Frames(200);
    EXPECT_TRUE(ui->BotonPausaMostrandose());

    popups->OpenPopUpMessage("hello", nullptr, true, "activar_message_gral");
    TapKey(KeyCode::Escape);
    EXPECT_FALSE(ui->PausaMostrandose()) << "a dialog takes the back key";
}

TEST_F(HudTest, PauseDialogSettingsAndChallengeButtons) {
    BuildLevel({.mode = LevelMode::Challenge});
    // Created after the level, so the pause dialog has to find it when it is used and not when the
    // HUD is built.
    AnchoRielesManager* widths = platform::GameObject::Create("Ancho")->AddComponent<AnchoRielesManager>();
    ui->Pausa();
    Frames(1);
    UiPopPause* pause = ui->popUpPausa.Get();
    EXPECT_FALSE(pause->btnReplay.Get()->gameObject()->activeSelf()) << "a challenge stage is not replayed";
    EXPECT_TRUE(pause->btnMenuCentrado.Get()->gameObject()->activeSelf());
    // Starting from a known index makes the outcome of one click certain: the next width, which
    // also moves the controller's total width from the fixture's 0.6 to 0.7.
    widths->index = 0;
    pause->btnAncho.Get()->Click();
    EXPECT_EQ(widths->GetCurrent(), "1.5");
    EXPECT_FLOAT_EQ(gp->anchoTotal, 0.7f);
    // Ultra is followed by Low, so this one step checks that the quality setting wraps round.
    QualityManager::currentSettings = GraphicsQuality::Ultra;
    pause->ToggleQuality();
    EXPECT_EQ(QualityManager::currentSettings, GraphicsQuality::Low);
}

TEST_F(HudTest, OneRevivePerPlayAndASecondLossGoesToTheFinalButtons) {
    chart.clear();
    // Twelve notes half a second apart, from 1.5 s to 7.0 s, going round the four rails. At 300 a
    // miss, 500 life is gone after two, and enough notes remain to lose a second time after the
    // revival.
    for (int i = 0; i < 12; ++i) chart.push_back({i % 4, 1.5 + 0.5 * i});
    BuildLevel({.vidaMaxima = 500});
    UIPopLose* lose = ui->popUpPerdio.Get();
    // No key is pressed, so the level is lost by itself; the limit keeps the test from running for
    // ever if the popup does not open.
    runner->RunUntil([&] { return lose->isOpened; }, 2000);
    ASSERT_EQ(lose->EstadoActual(), UIPopLose::Estado::Oferta);
    EXPECT_EQ(lose->textPerdiste.Get()->text, "No life left");
    EXPECT_TRUE(lose->contRevivir.Get()->activeSelf());

    // Accept twice in a row: one grant.
    lose->btnRevivir.Get()->Click();
    lose->btnRevivir.Get()->Click();
    // Declining after having accepted must not count either, so the three presses together still
    // leave one notice.
    lose->btnNoRevivir.Get()->Click();
    ASSERT_EQ(notices->All().size(), 1u);  // the "revived" notice
    // The revival takes effect when its notice is dismissed, so the checks on life and on the lost
    // flag come after this press.
    PressMessageButton();
    EXPECT_TRUE(lose->GetIsRevived());
    EXPECT_FALSE(lose->isOpened);
    EXPECT_FALSE(gp->perdiste);
    EXPECT_EQ(score->vida, score->VidaMaxima());

    // Without presses the remaining notes drain the refilled life again. This time the popup goes
    // straight to its final buttons.
    runner->RunUntil([&] { return lose->isOpened; }, 4000);
    EXPECT_EQ(lose->EstadoActual(), UIPopLose::Estado::Final) << "no second offer";
    EXPECT_TRUE(lose->btnReplay.Get()->gameObject()->activeSelf());
    EXPECT_FALSE(lose->contRevivir.Get()->activeSelf());
}

TEST_F(HudTest, ObjectiveLossesARevivalCannotUndoOfferNoneAndTheCountdownDeclines) {
    // A combo above the limit: reviving would keep it broken.
    BuildLevel({.objective = TypeOfObjective::ComboMenor, .objectiveAmount = 1});
    UIPopLose* lose = ui->popUpPerdio.Get();
    // The second hit makes the combo 2, above the limit of 1. The helper stops pressing once the
    // level is lost.
    PlayAllNotes();
    runner->RunUntil([&] { return lose->isOpened; }, 400);
    // There is no offer state in between: new life would not bring the combo back under its limit.
    EXPECT_EQ(lose->EstadoActual(), UIPopLose::Estado::Final);
    EXPECT_TRUE(lose->textNoCumplisteObjetivo.Get()->gameObject()->activeSelf());
    EXPECT_FALSE(lose->contRevivir.Get()->activeSelf());
}

TEST_F(HudTest, TheReviveCountdownRunningOutShowsTheFinalButtons) {
    // 200 life is less than the 300 of one missed note, so the first note that goes by ends the
    // level.
    BuildLevel({.vidaMaxima = 200});
    UIPopLose* lose = ui->popUpPerdio.Get();
    runner->RunUntil([&] { return lose->isOpened; }, 2000);
    ASSERT_EQ(lose->EstadoActual(), UIPopLose::Estado::Oferta);
    // Seven seconds without an answer, longer than the offer's countdown.
    Frames(60 * 7);
    EXPECT_EQ(lose->EstadoActual(), UIPopLose::Estado::Final);
    lose->btnRevivir.Get()->Click();
    EXPECT_FALSE(lose->GetIsRevived()) << "the offer is over";
}

TEST(ResultsFormulas, CoinsStarsFactorAndRepeats) {
    // The coins are whole numbers with the fraction dropped: half of 225 is 112.5 and the reduced
    // reward is 112. A play without points still earns 50, while a maximum of 0 gives 0 coins
    // instead of a division by zero.
    struct Case { float d, puntos, max; bool reduce; int coins; };
    for (Case c : {Case{0.5f, 1000, 1000, false, 225}, Case{0.5f, 1000, 1000, true, 112},
                   Case{0.5f, 500, 1000, false, 162}, Case{0, 0, 1000, false, 50}, Case{1, 10, 0, false, 0}})
        EXPECT_EQ(UIPuntajeFinal::MonedasGanadas(c.d, c.puntos, c.max, c.reduce), c.coins)
            << c.d << " " << c.puntos << "/" << c.max << " " << c.reduce;
}

TEST(ResultsFormulas, MergeKeepsTheBestStarsAndScoreWithThisPlaysFigures) {
    LevelResult stored;
    stored.completado = true;
    stored.puntajeFinal = 900;
    stored.cantEstrellasFloat = 2.5f;
    stored.precision = 0.9f;
    stored.maxCombo = 40;
    stored.enNube = true;
    stored.chestOpened = true;
    // The counts are keyed by the address of the grade, so an empty grade object is enough here as
    // long as both results use the same one.
    DefinicionDePuntajesCombosEtc::ValorDePrecision perfecto;
    stored.cantidadNotasPorPrecision[&perfecto] = 40;
    // Lower in score but higher in stars than the stored result, which shows that the two bests
    // are chosen separately and can come from different plays.
    LevelResult worse;
    worse.puntajeFinal = 800;
    worse.cantEstrellasFloat = 3.0f;
    worse.precision = 0.5f;
    worse.maxCombo = 10;
    worse.cantidadNotasPorPrecision[&perfecto] = 10;
    LevelResult m = UIPuntajeFinal::Fusionar(worse, stored);
    EXPECT_EQ(m.puntajeFinal, 900);
    EXPECT_FLOAT_EQ(m.cantEstrellasFloat, 3.0f);
    // Precision, maximum combo and the grade counts are this play's, even when worse.
    EXPECT_FLOAT_EQ(m.precision, 0.5f);
    EXPECT_EQ(m.maxCombo, 10);
    EXPECT_EQ(m.cantidadNotasPorPrecision.at(&perfecto), 10);
    // The stored 900 is still the best score and is already on the back end, so the flag stays.
    // Completion and the opened chest stay as well, although the new play does not set them.
    EXPECT_TRUE(m.enNube);
    EXPECT_TRUE(m.chestOpened);
    EXPECT_TRUE(m.completado);
    // Differs from the worse play in its score alone, so what changes in the merged result comes
    // from beating the stored score.
    LevelResult better = worse;
    better.puntajeFinal = 1000;
    m = UIPuntajeFinal::Fusionar(better, stored);
    EXPECT_EQ(m.puntajeFinal, 1000);
    EXPECT_FALSE(m.enNube) << "the new best is not on the back end yet";
    EXPECT_EQ(m.maxCombo, 10);
    // An equal score is no new best, so nothing has to be sent again and the flag stays.
    LevelResult equal = worse;
    equal.puntajeFinal = 900;
    EXPECT_TRUE(UIPuntajeFinal::Fusionar(equal, stored).enNube);
}

TEST_F(HudTest, FirstWinStoresSavesSubmitsAndGrantsTheTripleOnce) {
    BuildLevel({}, /*withBackend=*/true);
    results = ui->popupWin.Get();
    ASSERT_TRUE(results);
    auto saveFile = dataDir / "save.dat";
    ASSERT_TRUE(platform::Files::Exists(saveFile));
    // The file already exists after the build, so its presence proves nothing later; a changed
    // write time shows that the win saved it again.
    auto before = std::filesystem::last_write_time(saveFile);
    // Takes the place of the random draw, so the gem reward is known to be 3.
    results->sorteoGemas = [] { return 3; };
    Win();
    ASSERT_TRUE(ui->popUpGano.Get()->activeSelf());

    EXPECT_EQ(results->resultado.puntajeFinal, static_cast<int>(score->puntos));
    EXPECT_FLOAT_EQ(results->resultado.precision, 1.f);
    // Worked out with the game's own formula from this play's score, without the reduction,
    // because the level had not been won before.
    int coins = UIPuntajeFinal::MonedasGanadas(score->DificultadEstrellas(), score->puntos, score->puntajeMaximo, false);
    EXPECT_EQ(results->cantCoinsToWin, coins);
    EXPECT_TRUE(GlobalData::animarPasoAlSigNivel);
    // Read back from storage rather than from the screen, for the level at index 0.
    LevelResult stored = LevelResult::CargarData(0);
    EXPECT_TRUE(stored.completado);
    EXPECT_EQ(stored.puntajeFinal, results->resultado.puntajeFinal);
    EXPECT_NE(std::filesystem::last_write_time(saveFile), before);
    // Exactly one submission. The id counts levels from one, so index 0 is sent as
    // level_classic_1.
    EXPECT_EQ(backend->submitted, (std::vector<std::string>{"level_classic_1=" + std::to_string(stored.puntajeFinal)}));

    // The scripted position, fifth: the top-ten popup without a medal; a burst
    // of taps closes it once, and the results go on.
    PopRanking* top = results->popRanking.Get();
    ASSERT_TRUE(runner->RunUntil([&] { return top->isActiveAndEnabled(); }, 600));
    // The results animation waits for this popup to close.
    EXPECT_FALSE(results->AnimacionIniciada());
    EXPECT_EQ(top->textTitle.Get()->text, LanguageManager::Trad("score_new_highscore"));
    EXPECT_EQ(top->textRanking.Get()->text, LanguageManager::Trad("score_top10"));
    EXPECT_FALSE(top->thumbMedal.Get()->gameObject()->activeSelf());
    auto* tap = top->GetComponent<platform::Button>();
    tap->Click();
    // Closing by code between two taps covers both ways out; the counter below must still read 1,
    // or the results would be told twice to go on.
    top->Hide();
    tap->Click();
    EXPECT_FALSE(top->gameObject()->activeSelf());
    EXPECT_EQ(results->RecompensasCerradas(), 1);
    runner->RunUntil([&] { return results->AnimacionIniciada(); }, 600);
    // The back end's position 4, counted from zero, is shown as 5. The answer also marks the
    // stored result as being on the back end.
    EXPECT_EQ(results->textRankingPosition.Get()->text, "#5");
    EXPECT_TRUE(LevelResult::CargarData(0).enNube);

    // Accept, accept again and decline, all at once: one grant of each.
    results->btnTriplicar.Get()->Click();
    results->btnTriplicar.Get()->Click();
    results->btnNoTriplicar.Get()->Click();
    // Two notices follow one another, and the helper fails if either of them is not open.
    PressMessageButton();
    PressMessageButton();
    // Eight seconds are enough for the offer's countdown to run out, so a late payment by the
    // countdown would show in the balance.
    Frames(60 * 8);
    EXPECT_EQ(MngCurrency::Monedas(), coins * 3);
    EXPECT_EQ(MngCurrency::Gemas(), 3);
    EXPECT_TRUE(results->contBtnsCampania.Get()->activeSelf());
}

TEST_F(HudTest, ARepeatPaysHalfSubmitsNothingAndTheCountdownGrantsTheBaseCoinsOnce) {
    BuildLevel({}, true);
    // A stored win that the four-note chart cannot beat in score, stars or combo, so this play
    // counts as a repeat that sets no new best.
    LevelResult best;
    best.completado = true;
    best.puntajeFinal = 100000;
    best.cantEstrellasFloat = 5;
    best.precision = 1;
    best.maxCombo = 999;
    best.enNube = true;
    GlobalData::NivelDeCampaniaActual()->GuardarResultados(best);
    // Changed before the song is played, through the rules object shared with GlobalData. Three
    // perfect notes and a miss worth 0 then give a precision of 3 / 4 = 0.75.
    rules->valorDePrecisions[3].impactoEnCalculoDePrecision = 0;  // a miss counts nothing
    Win(chart.size() - 1);  // the last note let go: a worse play than the stored one
    EXPECT_TRUE(backend->submitted.empty());
    // The best score and stars stay; precision and maximum combo are this play's.
    LevelResult merged = LevelResult::CargarData(0);
    EXPECT_FLOAT_EQ(merged.cantEstrellasFloat, 5);
    EXPECT_FLOAT_EQ(merged.precision, 0.75f);
    // Three hits in a row before the missed note. The stored 999 does not survive, because this
    // figure belongs to the latest play.
    EXPECT_EQ(merged.maxCombo, 3);
    EXPECT_TRUE(merged.enNube);
    // The last argument asks for the reduced reward of a level that had already been won.
    int half = UIPuntajeFinal::MonedasGanadas(score->DificultadEstrellas(), score->puntos, score->puntajeMaximo, true);
    EXPECT_EQ(results->cantCoinsToWin, half);
    EXPECT_EQ(results->cantGemas, 1);
    EXPECT_FALSE(GlobalData::animarPasoAlSigNivel);
    EXPECT_EQ(LevelResult::CargarData(0).puntajeFinal, 100000);
    EXPECT_EQ(results->textRankingError.Get()->text, "Not ranked");
    Frames(60 * 8);  // the countdown declines
    // The countdown has already paid, so this late press must add nothing to the balance.
    results->btnNoTriplicar.Get()->Click();
    EXPECT_EQ(MngCurrency::Monedas(), half);
    EXPECT_EQ(MngCurrency::Gemas(), 0) << "the gems come only with the tripled coins";
}

TEST_F(HudTest, TheReviewQuestionGoesOnToTheResultsHoweverItCloses) {
    // The fourth campaign win asks; the back key is no answer, and counts as "no".
    for (const char* answer : {"back key", "Si", "No"}) {
        SCOPED_TRACE(answer);
        BuildLevel();
        // Set after the level is built and before it is won, so that this win becomes the fourth.
        GlobalData::CampaignLevelsCompleted(3);
        Win();
        auto* question = popups->Get<PopupConfirm>(PopupName::CONFIRMATION);
        ASSERT_TRUE(question && question->isOpened);
        EXPECT_EQ(question->menuText.Get()->text, LanguageManager::Trad("review_popup"));
        // The question holds back the results, and the loop shows that each way of closing it lets
        // them go on.
        EXPECT_FALSE(results->AnimacionIniciada());
        Frames(60);  // past the close lock
        // Compared as strings, since comparing two character pointers would test their addresses.
        if (std::string(answer) == "back key") {
            feed.KeyDown(KeyCode::Escape);
            Frames(1);
            // The release is queued here and applied in the first of the frames stepped below.
            feed.KeyUp(KeyCode::Escape);
        } else {
            question->gameObject()->FindChild(answer)->GetComponent<platform::Button>()->Click();
        }
        Frames(2);
        EXPECT_FALSE(question->isOpened);
        EXPECT_TRUE(results->AnimacionIniciada());
        EXPECT_TRUE(results->contTriplicate.Get()->activeSelf());
        // The pause dialog listens to the same key, so this makes sure that one press did not
        // reach both.
        EXPECT_FALSE(ui->popUpPausa.Get()->isOpened) << "the back key closed the question only";
        results->btnNoTriplicar.Get()->Click();
        EXPECT_EQ(MngCurrency::Monedas(), results->cantCoinsToWin);
        EXPECT_TRUE(results->contBtnsCampania.Get()->activeSelf());
        // Starts the next answer with a new engine, an empty wallet and a new data folder.
        TearDown();
        SetUp();
    }
}

TEST_F(HudTest, AStaleAnswerIsNotShownAndSilenceStillLetsThePlayerLeave) {
    for (auto answer : {ScriptedBackend::Answer::OtherLeaderboard, ScriptedBackend::Answer::Never}) {
        BuildLevel({}, true);
        // The back end is created by BuildLevel, so the answer is chosen after it and before the
        // win submits the score.
        backend->answer = answer;
        Win();
        EXPECT_EQ(backend->submitted.size(), 1u);
        // Fifteen seconds of frames leave room for the results to stop waiting when no answer
        // comes.
        runner->RunUntil([&] { return results->AnimacionIniciada(); }, 60 * 15);
        // Both cases end alike: a position for another leaderboard counts as no position, and the
        // score is not marked as sent.
        EXPECT_EQ(results->textRankingError.Get()->text, "No position");
        EXPECT_FALSE(results->textRankingPosition.Get()->gameObject()->activeSelf());
        EXPECT_FALSE(LevelResult::CargarData(0).enNube);
        // The menu buttons appear once the triple offer has been answered.
        results->btnNoTriplicar.Get()->Click();
        platform::GameObject* menu = Child(results->contBtnsCampania.Get(), "Menu");
        ASSERT_TRUE(menu);
        menu->GetComponent<platform::Button>()->Click();
        ASSERT_FALSE(escenas.Lista().empty());
        EXPECT_EQ(escenas.Lista().back(), "MenuScene");
        menu->GetComponent<platform::Button>()->Click();  // a second tap while leaving is ignored
        // Two presses but one scene request, because the first one already started the leaving.
        EXPECT_EQ(escenas.Lista().size(), 1u);
        TearDown();
        SetUp();
    }
}

TEST_F(HudTest, EveryPrecisionRowShowsItsGradeNameAndCount) {
    // The texts arrive after the scene is made, as when a level is entered
    // straight from the command line: the formats are taken when the screen opens.
    auto formats = LanguageManager::dicTranslation;
    LanguageManager::dicTranslation.erase("results_notes_format");
    LanguageManager::dicTranslation.erase("results_precision_format");
    BuildLevel();
    LanguageManager::dicTranslation = formats;
    Win(chart.size() - 1);  // three notes on time, the last one let go
    struct Row { const char* name; const char* count; };
    // In the language's own words, not the code's default "Notas {0}".
    const Row expected[] = {{"Perfect notes", "3"}, {"Good notes", "0"}, {"Fair notes", "0"}, {"Missed notes", "1"}};
    ASSERT_EQ(results->uiCantidadNotas.size(), std::size(expected));
    // The parent of the first row; the other rows have to hang from it too, or they would be drawn
    // outside the table.
    platform::GameObject* table = results->primerCantidadNotas.Get()->gameObject()->parent();
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        UICantidadNotasPrecision* row = results->uiCantidadNotas[i].Get();
        ASSERT_TRUE(row && row->textoNombreNotas.Get() && row->textoCantNotas.Get());
        EXPECT_EQ(row->gameObject()->parent(), table);
        EXPECT_EQ(row->textoNombreNotas.Get()->text, expected[i].name);
        EXPECT_EQ(row->textoCantNotas.Get()->text, expected[i].count);
        // Row i belongs to grade i of the rules, so the order of the rows is the order of the
        // grades.
        EXPECT_EQ(row->Color(), rules->valorDePrecisions[i].colorDePrecision);
        EXPECT_EQ(row->textoNombreNotas.Get()->fontSize, results->primerCantidadNotas.Get()->textoNombreNotas.Get()->fontSize);
    }
    // The precision reads as English writes a percentage: the number, then the sign.
    const std::string precision = results->textPorcentajePrecision.Get()->text;
    // Checks the shape and not the number. The first percent sign found has to be the last
    // character, which also rules out a second one.
    ASSERT_GE(precision.size(), 5u);
    EXPECT_EQ(precision.back(), '%');
    EXPECT_NE(precision.find_first_of("0123456789"), std::string::npos);
    EXPECT_EQ(precision.find('%'), precision.size() - 1) << precision;
}

TEST_F(HudTest, ResultStarsFillWithTheirSoundsAndEachStarPlaysItsOwn) {
    BuildLevel();
    auto* audio = platform::GameObject::Create("Audio")->AddComponent<AudioManager>();
    // Takes the play counts of a run of neighbouring sound ids. The five results sounds are at
    // indexes 0 to 4 and the five in-level ones at 6 to 10; the id between the groups is at index
    // 5 and must stay unplayed.
    auto starSounds = [&] {
        std::vector<int> n;
        for (int i = static_cast<int>(AudioId::EstrellaPop1); i <= static_cast<int>(AudioId::EstrellaGame5); ++i)
            n.push_back(audio->TimesPlayed(static_cast<AudioId>(i)));
        return n;
    };
    struct Case { int id; bool ingame; int played; };  // index into starSounds, -1: none
    // A star on the results plays index id - 1 and one in the level id + 5, so star 1 gives 0 or
    // 6. Ids 0 and 6 are just outside the five stars and play nothing.
    for (Case c : {Case{1, false, 0}, Case{5, false, 4}, Case{1, true, 6}, Case{5, true, 10}, Case{0, false, -1},
                   Case{6, true, -1}}) {
        SCOPED_TRACE(std::to_string(c.id) + (c.ingame ? " in level" : " results"));
        auto* star = platform::GameObject::Create("Star")->AddComponentWith<SonidoEstrella>([&](SonidoEstrella& s) {
            s.id = c.id;
            s.ingame = c.ingame;
        });
        // The whole list is compared, with one count raised at most, so a wrong sound played along
        // with the right one would be noticed.
        std::vector<int> expected = starSounds();
        if (c.played >= 0) ++expected[static_cast<size_t>(c.played)];
        star->PlaySonidoEstrella();
        EXPECT_EQ(starSounds(), expected);
    }

    // The cases above have already played some of these sounds, so the win is measured as a
    // difference from here.
    std::vector<int> before = starSounds();
    Win();
    runner->RunUntil([&] { return results->AnimacionIniciada(); }, 600);
    // Two seconds for the stars to fill one after another.
    Frames(120);
    int whole = results->resultado.CantEstrellas();
    // With no whole star the loop below would check nothing but empty ones.
    ASSERT_GT(whole, 0);
    std::vector<platform::Image*> fills;
    for (platform::GameObject* s : results->padreDeAnimatorsEstrellas.Get()->children())
        fills.push_back(s->FindChild("Relleno")->GetComponent<platform::Image>());
    ASSERT_EQ(fills.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // With 3 whole stars, fills 0 to 2 are at 1 and have played their sound once, while 3 and
        // 4 are at 0 and silent.
        EXPECT_FLOAT_EQ(fills[static_cast<size_t>(i)]->fillAmount, i < whole ? 1.f : 0.f);
        EXPECT_EQ(starSounds()[static_cast<size_t>(i)] - before[static_cast<size_t>(i)], i < whole ? 1 : 0);
    }
}

TEST_F(HudTest, AWonChallengeStageAdvancesTheRunAndTheLastStageWinsIt) {
    struct Case {
        const char* id;
        int stages, stage, highScore;
        bool entrant;  // the contest entrant record's flag
        bool won, uploaded;
    };
    // A stage before the last one goes on with the run; the last one wins it. The total is
    // uploaded for a won run with a new best, and for "secreto" the entrant flag has to be set as
    // well, as its two rows show.
    const Case cases[] = {
        {"prueba", 3, 0, 0, false, false, false},
        {"prueba", 3, 1, 0, false, false, false},
        {"prueba", 3, 2, 0, false, true, true},
        {"prueba", 2, 1, 1000000, false, true, false},  // no new best
        {"secreto", 1, 0, 0, false, true, false},
        {"secreto", 1, 0, 0, true, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.id) + " stage " + std::to_string(k.stage) + "/" + std::to_string(k.stages));
        BuildLevel({.mode = LevelMode::Challenge}, true);
        std::shared_ptr<ChallengeData> c = EnterChallenge(k.id, k.stages, k.stage, k.highScore);
        // Set after the level is built, because the save it writes to belongs to that level's save
        // manager.
        SaveManager::save->globalData.dremloChallengePlayerInfo.argentina = k.entrant;
        Win();
        if (k.won) {
            // The won challenge's chest, taken without doubling (it holds nothing here).
            PopPremioExtra* chest = results->popPremioExtra.Get();
            ASSERT_TRUE(runner->RunUntil([&] { return chest->isActiveAndEnabled(); }, 60 * 15));
            // The plain button, so that no video is needed. The animation waited for below does
            // not start until this chest is closed.
            chest->skipButtons[1].Get()->GetComponent<platform::Button>()->Click();
            EXPECT_TRUE(chest->opened);
        }
        runner->RunUntil([&] { return results->AnimacionIniciada(); }, 60 * 15);
        ASSERT_TRUE(results->AnimacionIniciada());

        // The earlier stages were entered at 1000 each, so on stage index 2 the screen has to show
        // 2000 plus this play's score.
        int total = 1000 * k.stage + results->resultado.puntajeFinal;
        EXPECT_EQ(results->textNivelCancion.Get()->text, "Challenge Trial: Level " + std::to_string(k.stage + 1));
        EXPECT_EQ(results->textPuntajeAnterior.Get()->text, std::to_string(total));
        // Challenge stages pay the reduced coins even on the first win.
        int half = UIPuntajeFinal::MonedasGanadas(score->DificultadEstrellas(), score->puntos, score->puntajeMaximo, true);
        EXPECT_EQ(results->cantCoinsToWin, half);
        const ChallengeLevelSaveData& e = EntryOf(k.id);
        EXPECT_FALSE(e.inGame);
        // The run in memory, the static stage index and the save entry all have to move on
        // together. If the save stayed behind, the run would restart at the wrong stage after
        // loading.
        if (!k.won) {
            EXPECT_TRUE(c->Active());
            EXPECT_EQ(c->CurrentLevelIndex(), k.stage + 1);
            EXPECT_EQ(GlobalData::CurrentChallengeLevelIndex, k.stage + 1);
            EXPECT_EQ(GlobalData::CurrentChallengeLevel(), c->ChallengeLevels()[k.stage + 1].get());
            EXPECT_EQ(c->AccumulatedScore(), total);
            EXPECT_EQ(e.actualScore, total);
            EXPECT_EQ(e.levelIndex, k.stage + 1);
            EXPECT_TRUE(e.active);
            EXPECT_EQ(c->TimesWon(), 0);
            EXPECT_EQ(results->popPremioExtra.Get()->mostrado, 0);
            EXPECT_EQ(results->textRankingError.Get()->text, "Ranked at the end");
        } else {
            // Won, counted, and the run starts over.
            EXPECT_EQ(c->TimesWon(), 1);
            // The win count and the best score survive, while stage, points and active flag return
            // to zero both in memory and in the save.
            EXPECT_EQ(e.timesWon, 1);
            EXPECT_EQ(c->HighScore(), std::max(k.highScore, total));
            EXPECT_FALSE(c->Active());
            EXPECT_EQ(c->CurrentLevelIndex(), 0);
            EXPECT_EQ(c->AccumulatedScore(), 0);
            EXPECT_FALSE(e.active);
            EXPECT_EQ(e.levelIndex, 0);
            EXPECT_EQ(e.actualScore, 0);
            EXPECT_EQ(results->popPremioExtra.Get()->mostrado, 1);
        }
        std::vector<std::string> submitted;
        // What is sent is the total of the run under the challenge's id, not the score of the last
        // stage.
        if (k.uploaded) submitted.push_back("challenge_" + std::string(k.id) + "=" + std::to_string(total));
        EXPECT_EQ(backend->submitted, submitted);
        if (k.uploaded) {
            // The chest closed before the position came: the animation started at
            // its close, and the top-ten position shows its number, no popup.
            runner->RunUntil([&] { return results->textRankingPosition.Get()->text == "#5"; }, 60 * 5);
            EXPECT_EQ(results->popRanking.Get()->rankMostrado, 0);
            EXPECT_EQ(e.highScore, total);
            EXPECT_TRUE(c->EnNube());
            EXPECT_TRUE(e.inCloud);
            EXPECT_EQ(results->textRankingPosition.Get()->text, "#5");
        } else if (k.won) {
            EXPECT_EQ(results->textRankingError.Get()->text, "Not ranked");
            EXPECT_FALSE(c->EnNube());
        }

        results->btnNoTriplicar.Get()->Click();
        EXPECT_EQ(MngCurrency::Monedas(), half);
        // A finished run has its own set of buttons, and the two sets must not be shown together.
        EXPECT_TRUE((k.won ? results->contBtnsEndChallenge : results->contBtnsChallenge).Get()->activeSelf());
        EXPECT_FALSE((k.won ? results->contBtnsChallenge : results->contBtnsEndChallenge).Get()->activeSelf());
        TearDown();
        SetUp();
    }
}

TEST_F(HudTest, NextLevelOnTheLastPositionGoesBackToTheMenu) {
    BuildLevel();
    // With a single level the current one is also the last, so there is no next level to open.
    ASSERT_EQ(GlobalData::CampaniaCount(), 1);
    ui->OnBtnGoToNextLevelClicked();
    ASSERT_FALSE(escenas.Lista().empty());
    EXPECT_EQ(escenas.Lista().back(), "MenuScene");
}

}  // namespace

// ---- the reward popups ----

class RewardPopupsTest : public HudTest {
protected:
    // Needs a built level, since it creates an object and steps the runner. The reset comes first
    // so that nothing is left over from an earlier test, and the wait ends when a rewarded video
    // is loaded.
    void WithAds() {
        platform::Ads::Embedded().Reset();
        platform::GameObject::Create("Ads")->AddComponent<AdManager>();
        runner->RunUntil([] { return AdManager::Instance() && AdManager::Instance()->rewardedAd != 0; }, 60);
    }
    PopPremioExtra* WinToChest() {
        Win();
        PopPremioExtra* chest = results->popPremioExtra.Get();
        // A missing chest is reported but still returned, so the tests check again that it is
        // active before they press anything.
        EXPECT_TRUE(runner->RunUntil([&] { return chest->isActiveAndEnabled(); }, 60 * 5));
        return chest;
    }
    static platform::Button* ButtonOf(const platform::Ref<platform::GameObject>& o) {
        return o.Get()->GetComponent<platform::Button>();
    }
    int GemsOnDisk() {
        // Reads the file rather than the wallet in memory, which proves that the reward was saved.
        // A file that is missing or cannot be parsed gives -1, which no real balance matches.
        auto bytes = platform::Files::ReadBytes(dataDir / "save.dat");
        std::optional<SaveData> tree = bytes ? SaveData::FromNrbf(*bytes) : std::nullopt;
        return tree ? tree->currencyData.gemas : -1;
    }
};

TEST_F(RewardPopupsTest, AChallengesGemsAreDoubledByTheVideoOrGivenPlainOnce) {
    for (bool video : {true, false}) {
        SCOPED_TRACE(video ? "video" : "plain");
        BuildLevel({.mode = LevelMode::Challenge});
        WithAds();
        // A run of one stage, so this win ends the challenge and opens its chest.
        std::shared_ptr<ChallengeData> c = EnterChallenge("prueba", 1, 0, 0);
        // Set before the win, as the chest takes its content from the challenge.
        c->_firstTimeReward = {TypeOfPremio::Gema, 50, ""};
        PopPremioExtra* chest = WinToChest();
        ASSERT_TRUE(chest->isActiveAndEnabled());
        EXPECT_EQ(chest->textTitle.Get()->text, LanguageManager::Trad("challenge_reward"));
        EXPECT_EQ(chest->buttonText.Get()->text, LanguageManager::Trad("duplicate"));
        // The chest announces the doubled amount, 2 x 50, although the player may still take the
        // plain 50.
        EXPECT_EQ(chest->rewardsObject[0].Get()->children().front()->GetComponent<platform::Text>()->text, "100");
        EXPECT_FALSE(chest->skipButtons[0].Get()->activeSelf());
        EXPECT_TRUE(chest->skipButtons[1].Get()->activeSelf());
        EXPECT_EQ(chest->skipText[1].Get()->text, LanguageManager::Trad("reward_continue"));
        // The tests look at how many videos were shown since this point, so earlier ones do not
        // matter.
        const int shows = platform::Ads::Embedded().shows;
        // Either button, pressed twice: one grant.
        platform::Button* b = video ? chest->buttonsContainer.Get()->FindChild("Abrir")->GetComponent<platform::Button>()
                                    : ButtonOf(chest->skipButtons[1]);
        b->Click();
        b->Click();
        ASSERT_TRUE(runner->RunUntil([&] { return chest->Repartiendo(); }, 60 * 5));
        Frames(2);
        const int gems = video ? 100 : 50;
        EXPECT_EQ(MngCurrency::Gemas(), gems);
        EXPECT_EQ(chest->textPremio.Get()->text, "x" + std::to_string(gems));
        EXPECT_EQ(platform::Ads::Embedded().shows, shows + (video ? 1 : 0));
        auto* panel = chest->GetComponent<platform::Button>();
        // More taps than are needed to close it: the extra ones must neither pay again nor report
        // the closing twice.
        for (int i = 0; i < 4; ++i) panel->Click();
        EXPECT_FALSE(chest->gameObject()->activeSelf());
        EXPECT_EQ(results->RecompensasCerradas(), 1);
        EXPECT_EQ(MngCurrency::Gemas(), gems);
        // The balance on disk has to match the one in memory, or the gems would be lost on the
        // next start.
        EXPECT_EQ(GemsOnDisk(), gems);
        TearDown();
        SetUp();
    }
}

TEST_F(RewardPopupsTest, TakingTheRewardWhileTheVideoIsUpGrantsItOncePlain) {
    BuildLevel({.mode = LevelMode::Challenge});
    WithAds();
    std::shared_ptr<ChallengeData> c = EnterChallenge("prueba", 1, 0, 0);
    c->_firstTimeReward = {TypeOfPremio::Gema, 50, ""};
    PopPremioExtra* chest = WinToChest();
    ASSERT_TRUE(chest->isActiveAndEnabled());
    chest->buttonsContainer.Get()->FindChild("Abrir")->GetComponent<platform::Button>()->Click();
    // The video has been asked for but not answered, which leaves the plain button open to a press
    // in between.
    EXPECT_TRUE(chest->EsperandoVideo());
    ButtonOf(chest->skipButtons[1])->Click();
    // The plain amount is paid at once, without waiting for the video.
    EXPECT_EQ(MngCurrency::Gemas(), 50);
    // The video's answer comes after: nothing more.
    Frames(10);
    // The answer has arrived by now. The reward was already taken, so it ends the wait and adds
    // nothing.
    EXPECT_FALSE(chest->EsperandoVideo());
    EXPECT_EQ(MngCurrency::Gemas(), 50);
    chest->GetComponent<platform::Button>()->Click();
    EXPECT_FALSE(chest->gameObject()->activeSelf());
    EXPECT_EQ(results->RecompensasCerradas(), 1);
    EXPECT_EQ(MngCurrency::Gemas(), 50);
}

TEST_F(RewardPopupsTest, AChallengesSingleGarmentIsGivenWithoutAVideo) {
    BuildLevel({.mode = LevelMode::Challenge});
    WithAds();
    auto ropas = std::make_shared<RopaList>();
    auto item = std::make_shared<RopaData>();
    // The reward names its garment by this text, so it has to match the one given to the challenge
    // below.
    item->name = item->identificadorUnico = "top_premio";
    item->vistaPrevia = "top_premio_vista";
    ropas->ropaTop.push_back(item);
    GlobalData::SetRopaList(ropas);
    std::shared_ptr<ChallengeData> c = EnterChallenge("prueba", 1, 0, 0);
    c->_firstTimeReward = {TypeOfPremio::Ropa, 0, "top_premio"};
    PopPremioExtra* chest = WinToChest();
    ASSERT_TRUE(chest->isActiveAndEnabled());
    EXPECT_TRUE(chest->isRopa);
    EXPECT_FALSE(chest->buttonsContainer.Get()->activeSelf()) << "no doubling for a garment";
    const int shows = platform::Ads::Embedded().shows;
    ButtonOf(chest->skipButtons[1])->Click();
    // The garment becomes owned through the plain button, and the video count checked at the end
    // stays where it was.
    EXPECT_TRUE(item->Adquirida());
    EXPECT_EQ(chest->textPremio.Get()->text, LanguageManager::Trad("top_premio"));
    EXPECT_EQ(chest->thumbPremio.Get()->sprite, "top_premio_vista");
    chest->GetComponent<platform::Button>()->Click();
    EXPECT_FALSE(chest->gameObject()->activeSelf());
    EXPECT_EQ(platform::Ads::Embedded().shows, shows);
    // The garment list is static as well, so the test that set it removes it.
    GlobalData::SetRopaList(nullptr);
}

TEST_F(RewardPopupsTest, TheTopTenPopupShowsAMedalForTheFirstThree) {
    BuildLevel();
    PopRanking* top = results->popRanking.Get();
    struct Case { int position; const char* sprite; const char* text; };
    for (Case k : {Case{1, "medalla_oro", "score_first"}, Case{2, "medalla_plata", "score_second"},
                   Case{3, "medalla_bronce", "score_third"}, Case{4, nullptr, "score_top10"},
                   Case{10, nullptr, "score_top10"}}) {
        SCOPED_TRACE(k.position);
        // This call counts positions from one: 1 to 3 bring a medal with a text of its own, 4 to
        // 10 share the top-ten text without a medal. The popup is reused while open, so a medal
        // from the round before has to disappear.
        top->Show(k.position);
        EXPECT_TRUE(top->gameObject()->activeSelf());
        EXPECT_EQ(top->textRanking.Get()->text, LanguageManager::Trad(k.text));
        EXPECT_EQ(top->thumbMedal.Get()->gameObject()->activeSelf(), k.sprite != nullptr);
        if (k.sprite) {
            EXPECT_EQ(top->thumbMedal.Get()->sprite, k.sprite);
        }
    }
}

TEST_F(RewardPopupsTest, TheOnlineWinnersChestPaysTwiceTheEntryOnceAndCloses) {
    struct Case { CurrencyType currency; const char* label; };
    for (Case k : {Case{CurrencyType::Gemas, "shop_gems"}, Case{CurrencyType::Oro, "score_coins"}}) {
        SCOPED_TRACE(k.label);
        BuildLevel({.mode = LevelMode::Online});
        auto list = std::make_shared<OnlineSongList>();
        list->_onlineEntryType = k.currency;
        // The winner gets twice the entry: 2 x 30 = 60, in the currency that was paid.
        list->_onlineEntryCost = 30;
        GlobalData::SetOnlineSongList(list);
        // The results screen opens on the win; the online results show the chest.
        Win();
        PopOnlineWinner* chest = results->popOnlineWinner.Get();
        ASSERT_NE(chest, nullptr);
        chest->Show();
        EXPECT_TRUE(chest->gameObject()->activeSelf());
        EXPECT_EQ(chest->textTitle.Get()->text, LanguageManager::Trad("online_winner_popup"));
        EXPECT_EQ(chest->textPremio.Get()->text, "x60 " + LanguageManager::Trad(k.label));
        EXPECT_EQ(chest->rewardImage.Get()->sprite, k.currency == CurrencyType::Gemas ? chest->spGema : chest->spOro);
        auto wallet = [&] { return k.currency == CurrencyType::Gemas ? MngCurrency::Gemas() : MngCurrency::Monedas(); };
        // Read after the win, so that coins from the level itself do not count as part of the
        // prize.
        const int before = wallet();
        auto* tap = chest->GetComponent<platform::Button>();
        tap->Click();  // opens
        EXPECT_TRUE(chest->open);
        // The first tap just opens the chest; the payment belongs to the next one.
        EXPECT_EQ(wallet(), before);
        // Four taps after the opening, but the balance may rise by a single 60.
        for (int i = 0; i < 4; ++i) tap->Click();  // collects, once
        EXPECT_EQ(wallet(), before + 60);
        EXPECT_TRUE(chest->gameObject()->activeSelf()) << "closes after a moment";
        // The chest stays up for a moment after paying, so a second is stepped before it is
        // expected to be closed.
        Frames(60);
        EXPECT_FALSE(chest->gameObject()->activeSelf());
        EXPECT_EQ(results->RecompensasCerradas(), 1);
        EXPECT_EQ(wallet(), before + 60);
        // The song list is static, so it is cleared before the next currency builds its own.
        GlobalData::SetOnlineSongList(nullptr);
        TearDown();
        SetUp();
    }
}

}  // namespace gameplaytest
