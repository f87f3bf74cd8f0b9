/*
 * Drives the running game through a scripted list of steps, one call of Frame per frame, pressing
 * controls through the input feed and asking for pictures. The constructor fills the list once;
 * Frame then takes each step through Act, Wait and Settle, retrying what is not ready and giving
 * up when a step takes too long. Steps hold functions rather than objects, so controls are looked
 * up in the live scene when the step runs. Input held between calls sits in the same State, and
 * Frame updates it before it looks at the current step.
 */
#include "app/Tour.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gameplay/MngGameplay.h"
#include "gameplay/MngInputBasico.h"
#include "gameplay/PopOnlineWinner.h"
#include "gameplay/PopPremioExtra.h"
#include "gameplay/UIGameplay.h"
#include "gameplay/UIPopLose.h"
#include "gameplay/UIPuntajeFinal.h"
#include "gameplay/UiPopPause.h"
#include "menu/ChallengeUiController.h"
#include "menu/ChallengesManager.h"
#include "menu/ControlSliderNiveles.h"
#include "menu/ControlSliderRopa.h"
#include "menu/MainMenuManager.h"
#include "online/MatchmakingManager.h"
#include "platform/render/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "services/PopupBase.h"
#include "services/PopupMessage.h"
#include "services/PopupsManager.h"
#include "services/TransicionManager.h"

namespace game {

using platform::GameObject;

namespace {

constexpr int kFps = 60;
// Counted in calls of Frame: 60 * 300 is 18000, five minutes at 60 frames a second. It has to
// outlast a whole song, because the reward chest step waits until the level ends.
constexpr int kMaxWaitFrames = kFps * 300;

platform::Engine* Motor() { return platform::Engine::CurrentOrNull(); }
GameObject* Find(const std::string& name) { return Motor() ? Motor()->FindObject(name, true) : nullptr; }
// A child of a named object, by its path below it.
GameObject* Under(const std::string& name, const std::string& path) {
    GameObject* o = Find(name);
    return o ? o->FindChild(path) : nullptr;
}
bool Shown(const GameObject* o) { return o && o->activeInHierarchy(); }
// The manager can hold a dialog that is closed; isOpened separates it from one on the screen. A
// closed one comes back as null, so InDialog offers no control inside it.
PopupBase* Dialog(PopupName kind) {
    PopupsManager* p = PopupsManager::Instance();
    PopupBase* d = p ? p->GetPopup(kind) : nullptr;
    return d && d->isOpened ? d : nullptr;
}
// The steps use index 0 for the shop, 2 for home, 3 for the challenges and 4 for the rankings.
// Without a hub the answer is false and the step goes on waiting.
bool OnScreen(int index) {
    MainMenuManager* hub = MainMenuManager::Instance();
    return hub && hub->ActualScreenIndex() == index;
}
// A dialog of a kind is shown; a control inside the shown dialog of a kind.
std::function<bool()> DialogShown(PopupName kind) {
    return [kind] { return Dialog(kind) != nullptr; };
}
// Kind and path are copied, because the function is called long after the code that made it has
// returned. The dialog is looked up at each call, so it need not exist yet when the step is
// written down.
std::function<GameObject*()> InDialog(PopupName kind, std::string path) {
    return [kind, path]() -> GameObject* {
        PopupBase* d = Dialog(kind);
        return d ? d->gameObject()->FindChild(path) : nullptr;
    };
}
bool NoDialog() { return !PopupsManager::Instance() || !PopupsManager::Instance()->AnyOpen(); }
bool InScene(const std::string& scene) {
    return Motor() && Motor()->ActiveSceneName() == scene && !TransicionManager::bloqueada;
}
// The level slider must be set up and at rest: a tap aims at a slot's place, and a moving slot
// would be elsewhere when the button goes down a frame later. InScene goes first because it also
// proves that the engine is there.
bool MenuUp() {
    if (!InScene(TransicionManager::MENU_SCENE_NAME)) return false;
    auto* c = Motor()->FindObjectOfType<ControlSliderNiveles>();
    return c && c->Inicializado() && !c->Navegando();
}
UIGameplay* Hud() {
    MngGameplay* gp = MngGameplay::Singleton();
    return gp ? gp->UiGameplay() : nullptr;
}
UIPuntajeFinal* Results() {
    UIGameplay* ui = Hud();
    return ui ? ui->popupWin.Get() : nullptr;
}
PopPremioExtra* Chest() {
    UIPuntajeFinal* r = Results();
    PopPremioExtra* c = r ? r->popPremioExtra.Get() : nullptr;
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

}  // namespace

struct Tour::State {
    // One screen of the tour: what to press to reach it, how to know it is
    // up, and the settling time before its picture ("" takes none).
    struct Step {
        std::string picture;
        // Called every frame until it returns true, then not again for this step. A false answer
        // must therefore leave no input behind; Tap, for one, returns false before it moves the
        // pointer.
        std::function<bool(State&)> act;
        // First asked in the call after a successful act, the same call that sends a tap's button
        // down. A condition that already held before the tap passes at once, and then only settle
        // gives the game time to react.
        std::function<bool()> ready;
        // Cuts the wait for ready to four seconds and moves on without a picture when it runs out.
        // It does not excuse act: one that keeps returning false ends the tour here too.
        bool optional = false;
        double settle = 0.8;
    };
    std::filesystem::path folder;
    std::vector<Step> steps;
    size_t current = 0;
    enum class Phase { Act, Wait, Settle } phase = Phase::Act;
    // waited counts the calls spent in Act or in Wait and is back at 0 before either starts;
    // settling counts down. boxes is raised by the log sink, and logSink is the handle needed to
    // remove that sink.
    int waited = 0, settling = 0, failures = 0, boxes = 0, logSink = 0;
    // Input held over to the next frame.
    bool mouseHeld = false, pressNext = false;
    std::vector<platform::KeyCode> keysHeld;
    // Playing a level with the rail keys: each note down at its second, up at its end.
    bool playing = false;
    size_t nextNote = 0;
    // The song second at which each rail key now down has to come up. An entry means the key is
    // held, so a rail with one is not pressed again.
    std::map<int, double> railUntil;

    // A null or inactive object, or one without a rectangle, gives false, so callers can pass on a
    // failed lookup and be tried again next frame. The press goes to a place: the centre of the
    // rectangle at this moment.
    bool Tap(GameObject* o) {
        auto* rt = o && o->activeInHierarchy() ? o->GetComponent<platform::RectTransform>() : nullptr;
        if (!rt) return false;
        return TapAt(rt->ScreenRect().center());
    }
    // The pointer goes there first; the button goes down in the next frame
    // and up in the one after, so no press starts as a drag from elsewhere.
    bool TapAt(platform::Vector2 screen) {
        platform::InputFeed::MouseMove(screen);
        pressNext = true;
        return true;
    }
    bool Key(platform::KeyCode k) {
        platform::InputFeed::KeyDown(k);
        keysHeld.push_back(k);
        return true;
    }
    // Plays the chart from the level's own note list, which nextNote walks through once. The walk
    // stops at the first note not due yet, so the list has to be in order of segundo.
    void PlayKeys() {
        MngGameplay* gp = MngGameplay::Singleton();
        const auto& keys = MngInputBasico::_keyboardInputs;
        // When the level is gone, won or lost, the rail keys still down are let go here; nothing
        // else lifts them. Frame calls this only while playing is set, so clearing playing in the
        // middle of a note would leave its key down.
        if (!gp || !gp->notas || gp->Ganaste() || gp->Perdiste()) {
            for (const auto& [rail, until] : railUntil) platform::InputFeed::KeyUp(keys[static_cast<size_t>(rail)]);
            railUntil.clear();
            return;
        }
        // Looks one frame ahead. With the clock at 9.99, t is about 10.007, so a note at 10.0 is
        // pressed now and not a frame late.
        const double t = gp->Tiempo() + 1.0 / kFps;
        // Releases come before presses, so two notes in a row on one rail can meet in the same
        // call: the first key goes up, its entry is erased, and the next note finds the rail free.
        for (auto it = railUntil.begin(); it != railUntil.end();) {
            if (t >= it->second) {
                platform::InputFeed::KeyUp(keys[static_cast<size_t>(it->first)]);
                it = railUntil.erase(it);
            } else {
                ++it;
            }
        }
        while (nextNote < gp->notas->size()) {
            const LevelData::Nota& n = *(*gp->notas)[nextNote];
            if (n.segundo > t || railUntil.count(n.posicion)) break;
            // A note on a rail without a key is passed over. nextNote must still move on, or the
            // loop would meet the same note again without end.
            if (n.posicion < 0 || n.posicion >= static_cast<int>(keys.size())) {
                ++nextNote;
                continue;
            }
            platform::InputFeed::KeyDown(keys[static_cast<size_t>(n.posicion)]);
            // Held to the note's end, but at least half a frame past t, so that the key stays down
            // until the next call. A note at 10.0 with no length, pressed when t is 10.005, gets
            // 10.013 and is let go when t is about 10.022.
            railUntil[n.posicion] = std::max(n.segundo + n.duracion, t + 0.5 / kFps);
            ++nextNote;
        }
    }
    void Fail(const std::string& what) {
        ++failures;
        std::fprintf(stderr, "tour: %s\n", what.c_str());
    }

    void Add(std::string picture, std::function<bool(State&)> act, std::function<bool()> ready, double settle = 0.8) {
        steps.push_back({std::move(picture), std::move(act), std::move(ready), false, settle});
    }
    void Optional(std::string picture, std::function<bool(State&)> act, std::function<bool()> ready) {
        steps.push_back({std::move(picture), std::move(act), std::move(ready), true, 0.8});
    }
    // Taps the object, then waits for `ready`.
    void TapTo(std::string picture, std::function<GameObject*()> target, std::function<bool()> ready) {
        Add(std::move(picture), [target](State& s) { return s.Tap(target()); }, std::move(ready));
    }
    // Only one Escape is sent, since Key succeeds at the first try and act is not repeated. If
    // another dialog were still open underneath, ready would stay false until the wait ran out.
    void Back() {
        Add("", [](State& s) { return s.Key(platform::KeyCode::Escape); }, NoDialog);
    }

    void Build();
    void BuildOnline();
    void ReachMenu(const std::string& home);
};

// The first scene, then the menu (with the news, when they show, closed);
// the home screen's picture is `home`, the others only the first part's.
void Tour::State::ReachMenu(const std::string& home) {
    auto nothing = [](State&) { return true; };
    const bool first = home == "home";
    Add(first ? "boot" : "", nothing, [] { return Motor() && Motor()->ActiveSceneName() == "LoadScene"; }, 0.6);
    Add("", nothing, [] { return InScene(TransicionManager::MENU_SCENE_NAME); }, 1.5);
    // The news need not come. After four seconds without it the next step starts, and its act taps
    // the close button only if the news is there, else it passes straight on.
    Optional(first ? "news" : "", nothing, [] { return Shown(Find("PopupNovedades")); });
    Add(home, [](State& s) { return Shown(Find("PopupNovedades")) ? s.Tap(Under("PopupNovedades", "Panel/Cerrar")) : true; },
        [] { return !Shown(Find("PopupNovedades")) && MenuUp(); });
}

void Tour::State::Build() {
    auto nothing = [](State&) { return true; };
    auto named = [](std::string name) { return [name] { return Find(name); }; };
    auto tab = [](std::string key) {
        return [key]() -> GameObject* { return Find("Pestania_" + key); };
    };

    ReachMenu("home");
    Add("quit_question", [](State& s) { return s.Key(platform::KeyCode::Escape); }, DialogShown(PopupName::CONFIRMATION_AD));
    TapTo("", InDialog(PopupName::CONFIRMATION_AD, "No"), NoDialog);

    // The home screen's buttons.
    TapTo("daily_gift", named("BtnRegaloDiario"), [] { return Shown(Find("PopUpDiario")); });
    TapTo("", [] { return Under("PopUpDiario", "Panel/Cerrar"); }, [] { return !Shown(Find("PopUpDiario")); });
    TapTo("free_stuff", named("BtnCosasGratis"), [] { return Shown(Find("CosasGratis")); });
    TapTo("", [] { return Under("CosasGratis", "Panel/Cerrar"); }, [] { return !Shown(Find("CosasGratis")); });
    TapTo("my_levels", named("BtnNivelesUsuario"), [] { return Shown(Find("NivelesUsuario")); });
    TapTo("", named("CerrarNiveles"), [] { return !Shown(Find("NivelesUsuario")); });

    // Settings and the account forms.
    TapTo("settings", named("BtnSettings"), DialogShown(PopupName::OPTIONS));
    TapTo("account_register", InDialog(PopupName::OPTIONS, "LogueoThings/BtnRegistrar"), DialogShown(PopupName::LOGIN));
    Back();
    TapTo("", named("BtnSettings"), DialogShown(PopupName::OPTIONS));
    TapTo("account_login", InDialog(PopupName::OPTIONS, "LogueoThings/BtnIniciarSesion"), DialogShown(PopupName::LOGIN));
    Back();
    TapTo("", named("BtnSettings"), DialogShown(PopupName::OPTIONS));
    TapTo("account_reset", InDialog(PopupName::OPTIONS, "LogueoThings/BtnRecuperar"), DialogShown(PopupName::LOGIN));
    Back();

    // The tab bar's screens.
    TapTo("shop", tab("menu_tab_shop"), [] { return OnScreen(0); });
    TapTo("wardrobe", tab("menu_tab_wardrobe"), [] {
        auto* c = Motor()->FindObjectOfType<ControlSliderRopa>();
        return c && c->isActiveAndEnabled() && !c->Navegando() && !c->CambiandoCategoria();
    });
    for (const char* category : {"wardrobe_top", "wardrobe_bot", "wardrobe_feet", "wardrobe_face", "wardrobe_hair"})
        TapTo(category, named(std::string("Tab_") + category), [] {
            auto* c = Motor()->FindObjectOfType<ControlSliderRopa>();
            return c && !c->Navegando() && !c->CambiandoCategoria();
        });
    // The garment beside the focused one, focused and tapped: a question, or the shop's notice.
    Add("", [](State& s) {
        auto* c = Motor()->FindObjectOfType<ControlSliderRopa>();
        return c && s.Tap(c->SlotEnPosicion(c->RopaMostradaTotal() / 2 + 1)->gameObject());
    }, [] {
        auto* c = Motor()->FindObjectOfType<ControlSliderRopa>();
        return c && !c->Navegando();
    });
    Add("wardrobe_buy", [](State& s) {
        auto* c = Motor()->FindObjectOfType<ControlSliderRopa>();
        return c && s.Tap(c->SlotEnPosicion(c->RopaMostradaTotal() / 2)->gameObject());
    }, [] { return !NoDialog(); });
    Back();
    TapTo("brand_popup", named("BtnMarca"), [] { return Shown(Find("PopupMarca")); });
    TapTo("", [] { return Under("PopupMarca", "Panel/Cerrar"); }, [] { return !Shown(Find("PopupMarca")); });

    TapTo("challenges_tab", tab("menu_tab_challenges"), [] { return OnScreen(3); });
    TapTo("challenges", named("AbrirDesafios"), [] {
        ChallengesManager* m = ChallengesManager::Instance();
        return m && m->IsOpen() && m->Initialized() && !m->Navigating();
    });
    // A press in the right sixth of the screen brings the next challenge.
    Add("challenges_next", [](State& s) {
        // A share of the screen fits any window size. At a width of 1080 the press lands at x =
        // 1026, and the right sixth begins at 900.
        return s.TapAt({platform::Screen::width() * 0.95f, platform::Screen::height() * 0.5f});
    }, [] {
        ChallengesManager* m = ChallengesManager::Instance();
        return m && !m->Navigating();
    });
    TapTo("challenges_rules", [] { return Under("Desafios", "Fondo/Info"); }, DialogShown(PopupName::MESSAGE));
    Back();
    Add("challenges_entry", [](State& s) {
        ChallengesManager* m = ChallengesManager::Instance();
        // The card in the middle is index 1 of three. With any other number of cards centre is
        // null, act returns false and the step tries again.
        ChallengeUiController* centre = m && m->Cards().size() == 3 ? m->Cards()[1].Get() : nullptr;
        return centre && s.Tap(centre->_gemButton.Get() ? centre->_gemButton->gameObject() : nullptr);
    }, [] { return !NoDialog(); });
    Back();
    TapTo("", [] { return Under("Desafios", "Fondo/Atras"); }, [] { return !Shown(Find("Desafios")->FindChild("Fondo")); });
    TapTo("rankings", tab("menu_tab_rankings"), [] { return OnScreen(4); });

    // A level played to the end: its HUD, the pause dialog, the reward chest,
    // the results and the coins' notice.
    TapTo("", tab("menu_tab_home"), [] { return OnScreen(2) && MenuUp(); });
    Add("level", [](State& s) {
        auto* c = Motor()->FindObjectOfType<ControlSliderNiveles>();
        return c && s.Tap(c->SlotEnPosicion(c->NivelesMostradosTotal() / 2)->gameObject());
    }, [] { return MngGameplay::Singleton() && !TransicionManager::bloqueada && MngGameplay::Singleton()->Tiempo() > 2; }, 0);
    Add("pause", [](State& s) { return s.Key(platform::KeyCode::Escape); }, [] {
        UIGameplay* ui = Hud();
        return ui && ui->popUpPausa && ui->popUpPausa->isOpened;
    });
    Add("", [](State& s) { return s.Key(platform::KeyCode::Escape); }, [] {
        UIGameplay* ui = Hud();
        return ui && ui->popUpPausa && !ui->popUpPausa->isOpened;
    }, 0.3);
    // From here on Frame presses the notes at each call, while this step only waits for the chest.
    // nextNote is an index into this level's list, so it starts at 0.
    Add("reward_chest", [](State& s) {
        s.playing = true;
        s.nextNote = 0;
        return true;
    }, [] { return Chest() != nullptr; }, 1.0);
    Add("", [](State& s) {
        PopPremioExtra* c = Chest();
        return c && s.Tap(c->skipButtons[0].Get());
    }, [] { return Results() && Results()->AnimacionIniciada(); }, 0.2);
    Add("results", nothing, [] { return Results() && Results()->AnimacionIniciada(); }, 4.0);
    Add("results_coins", [](State& s) {
        UIPuntajeFinal* r = Results();
        return r && s.Tap(r->btnNoTriplicar.Get() ? r->btnNoTriplicar->gameObject() : nullptr);
    }, DialogShown(PopupName::MESSAGE));
    Add("", [](State& s) {
        auto* m = dynamic_cast<PopupMessage*>(Dialog(PopupName::MESSAGE));
        return m && s.Tap(m->buttonObject ? m->buttonObject->gameObject() : nullptr);
    }, NoDialog, 0.3);
    // The two seconds of settling matter to the next step, whose act looks for the daily gift
    // once. A gift that opened after that look would not be closed, and the step's ready would
    // stay false.
    Add("", [](State& s) {
        UIPuntajeFinal* r = Results();
        return r && r->contBtnsCampania && s.Tap(r->contBtnsCampania->FindChild("Menu"));
    }, MenuUp, 2.0);
    // Back in the menu the daily gift may open by itself: closed.
    Add("", [](State& s) { return Shown(Find("PopUpDiario")) ? s.Tap(Under("PopUpDiario", "Panel/Cerrar")) : true; },
        [] { return !Shown(Find("PopUpDiario")) && MenuUp(); });
    // The next level, every note let go: the lose dialog.
    Add("", [](State& s) {
        s.playing = false;
        auto* c = Motor()->FindObjectOfType<ControlSliderNiveles>();
        return c && s.Tap(c->SlotEnPosicion(c->NivelesMostradosTotal() / 2)->gameObject());
    }, [] { return MngGameplay::Singleton() && !TransicionManager::bloqueada; }, 0);
    Add("lose", nothing, [] {
        UIGameplay* ui = Hud();
        return ui && ui->popUpPerdio && ui->popUpPerdio->isOpened;
    }, 1.0);
    Add("", [](State& s) {
        UIGameplay* ui = Hud();
        return ui && ui->popUpPerdio && ui->popUpPerdio->btnMenu && s.Tap(ui->popUpPerdio->btnMenu->gameObject());
    }, MenuUp, 0.5);
}


void Tour::State::BuildOnline() {
    ReachMenu("home_online");
    auto closeDailyGift = [this] {
        Add("", [](State& s) { return Shown(Find("PopUpDiario")) ? s.Tap(Under("PopUpDiario", "Panel/Cerrar")) : true; },
            [] { return !Shown(Find("PopUpDiario")) && MenuUp(); });
    };
    closeDailyGift();

    // The account's levels: the wizard to a new level, the editor, its save dialog.
    TapTo("my_levels_account", [] { return Find("BtnNivelesUsuario"); }, [] { return Shown(Find("NivelesUsuario")); });
    TapTo("level_wizard_song", [] { return Find("CrearNivel"); }, [] { return Shown(Find("PopUpCrearCancion")); });
    // Takes whichever song comes first, so no title is needed. A missing or empty list gives null,
    // and the step looks again next frame.
    TapTo("level_wizard_rails", [] {
        GameObject* list = Under("PopUpsCrear", "PopUpCrearCancion/Canciones");
        return list && !list->children().empty() ? list->children().front() : nullptr;
    }, [] { return Shown(Find("PopUpCrearRieles")); });
    Add("editor", [](State& s) { return s.Tap(Find("Rieles_4")); }, [] {
        return MngGameplay::Singleton() && MngGameplay::Editando() && !TransicionManager::bloqueada;
    }, 2.0);
    // Three notes by the rail keys while the song runs, so the level can be saved.
    for (size_t rail = 0; rail < 3; ++rail)
        Add("", [rail](State& s) { return s.Key(MngInputBasico::_keyboardInputs[rail]); }, [] { return true; }, 0.4);
    TapTo("", [] { return Find("BotonGuardar"); }, [] { return Hud() && Hud()->PausaMostrandose(); });
    // The level's name typed into its field, as the window's text input does.
    Add("", [](State& s) {
        UIGameplay* ui = Hud();
        return ui && ui->popUpPausa && ui->popUpPausa->textInput && s.Tap(ui->popUpPausa->textInput->gameObject());
    }, [] { return platform::InputField::Focused() != nullptr; }, 0.1);
    // The step before ended only once a field had the focus, so the text has somewhere to go. The
    // picture shows the dialog with the name filled in, before it is saved.
    Add("editor_save", [](State&) {
        if (platform::InputField* f = platform::InputField::Focused()) f->TypeText("Tour");
        return true;
    }, [] { return true; });
    TapTo("", [] { return Find("GuardarYSalir"); }, MenuUp);
    closeDailyGift();
    // The steps below copy this function, as they run after BuildOnline has returned. It asks for
    // the instance each time, and null only means not yet.
    auto lobby = [] { return MatchmakingManager::Instance(); };
    TapTo("online", [] { return Find("BtnOnline"); }, DialogShown(PopupName::ONLINE));
    TapTo("online_room", InDialog(PopupName::ONLINE, "Online/Crear"), [] { return Shown(Find("Sala")); });
    Back();
    TapTo("", [] { return Find("BtnOnline"); }, DialogShown(PopupName::ONLINE));
    TapTo("online_difficulty", InDialog(PopupName::ONLINE, "Online/Aleatoria"), [lobby] {
        return lobby() && Shown(lobby()->_difficultiesContainer.Get());
    });
    TapTo("online_fee", [lobby] { return lobby() ? lobby()->_difficultiesContainer->FindChild("Facil") : nullptr; },
          DialogShown(PopupName::PAYMETHOD));
    TapTo("online_search", InDialog(PopupName::PAYMETHOD, "Pagar"), DialogShown(PopupName::MESSAGE));
    Add("online_vote", [](State&) { return true; }, [lobby] { return lobby() && lobby()->_voting; }, 1.0);
    Add("", [lobby](State& s) {
        auto* m = lobby();
        return m && !m->_songVotingButtons.empty() && s.Tap(m->_songVotingButtons[0]->gameObject());
    }, [] { return MngGameplay::Singleton() && !TransicionManager::bloqueada && MngGameplay::Singleton()->Tiempo() > 2; }, 0);
    Add("online_level", [](State& s) {
        s.playing = true;
        s.nextNote = 0;
        return true;
    }, [] { return true; }, 3.0);
    Add("online_winner_chest", [](State&) { return true; }, [] {
        UIPuntajeFinal* r = Results();
        return r && r->popOnlineWinner && r->popOnlineWinner->gameObject()->activeInHierarchy();
    }, 1.0);
    // Tapped twice, 60 frames apart. This tap has nothing to wait for but its settling; the second
    // one waits until the animation of the results has started.
    Add("", [](State& s) { return Results() && s.Tap(Results()->popOnlineWinner->gameObject()); }, [] { return true; }, 1.0);
    Add("", [](State& s) { return Results() && s.Tap(Results()->popOnlineWinner->gameObject()); },
        [] { return Results() && Results()->AnimacionIniciada(); }, 0.2);
    Add("online_results", [](State& s) {
        s.playing = false;
        return true;
    }, [] { return Results() && Results()->contBtnsOnline && Results()->contBtnsOnline->activeSelf(); }, 1.0);
}

Tour::Tour(std::filesystem::path folder, Part part) : s_(std::make_unique<State>()) {
    s_->folder = std::move(folder);
    if (part == Part::Online)
        s_->BuildOnline();
    else
        s_->Build();
    State* s = s_.get();
    // The sink keeps a plain pointer to State. That holds because State is on the heap, owned by
    // s_, and its address does not change while the tour exists.
    s_->logSink = platform::Log::PushSink([s](const platform::LogEntry& e) {
        if (e.text.find("drawn as a box") != std::string::npos) ++s->boxes;
    });
}

// The sink has to go while State still exists, and this body runs before s_ is destroyed. The
// destructor is defined here because unique_ptr needs the complete State to delete it.
Tour::~Tour() { platform::Log::RemoveSink(s_->logSink); }

int Tour::Failures() const { return s_->failures + s_->boxes; }

// Each call works on one phase of one step and returns, so a step that is reached takes at least
// three calls. A tap asked for by act becomes a button press only in the next call.
void Tour::Frame(int, platform::WindowOptions::FrameScript& script) {
    State& s = *s_;
    // The release is handled before the press, so a button put down just below stays down until
    // the next call. The other way round, both would fall into one call and the click could be
    // missed.
    if (s.mouseHeld) {
        platform::InputFeed::MouseButtonUp(0);
        s.mouseHeld = false;
    }
    if (s.pressNext) {
        platform::InputFeed::MouseButtonDown(0);
        s.pressNext = false;
        s.mouseHeld = true;
    }
    for (platform::KeyCode k : s.keysHeld) platform::InputFeed::KeyUp(k);
    s.keysHeld.clear();
    if (s.playing) s.PlayKeys();
    // Tested after the input above, so the keys and the button used by the last step are already
    // up when the tour ends.
    if (s.current >= s.steps.size()) {
        script.quit = true;
        return;
    }
    State::Step& step = s.steps[s.current];
    // A step without a picture is named by the next screen it leads to.
    std::string name = "'" + step.picture + "'";
    // The step that answers No to the quit question, for example, is reported as on the way to
    // 'daily_gift'.
    for (size_t i = s.current; step.picture.empty() && i < s.steps.size(); ++i)
        if (!s.steps[i].picture.empty()) {
            name = "on the way to '" + s.steps[i].picture + "'";
            break;
        }
    switch (s.phase) {
        case State::Phase::Act:
            // A control that is not on the screen yet is tried again each frame.
            if (!step.act(s)) {
                // The count is per step, so a slow screen takes nothing from the next one. Past
                // the limit the tour stops altogether, because the later steps build on the screen
                // this one leads to.
                if (++s.waited > kMaxWaitFrames) {
                    s.Fail("could not press for " + name + " (the screen then: not_reached.bmp)");
                    script.shot = (s.folder / "not_reached.bmp").string();
                    script.quit = true;
                }
                return;
            }
            s.waited = 0;
            s.phase = State::Phase::Wait;
            return;
        case State::Phase::Wait:
            if (step.ready()) {
                s.phase = State::Phase::Settle;
                s.settling = static_cast<int>(step.settle * kFps);
                return;
            }
            if (++s.waited > (step.optional ? kFps * 4 : kMaxWaitFrames)) {
                if (!step.optional) {
                    // What the screen showed instead, to see why.
                    s.Fail("the screen " + name + " was not reached (the screen then: not_reached.bmp)");
                    script.shot = (s.folder / "not_reached.bmp").string();
                    script.quit = true;
                    return;
                }
                s.waited = 0;
                s.phase = State::Phase::Act;
                ++s.current;
            }
            return;
        case State::Phase::Settle:
            // A settle of 0.8 sets 48, which returns 47 times and goes on at the 48th call. With 0
            // the count drops to -1 and the step ends at its first call here.
            if (--s.settling > 0) return;
            if (!step.picture.empty()) script.shot = (s.folder / (step.picture + ".bmp")).string();
            s.waited = 0;
            s.phase = State::Phase::Act;
            ++s.current;
            return;
    }
}

}  // namespace game
