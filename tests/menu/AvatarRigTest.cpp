// The avatar rigs over their real components, as the scene builds them: the
// dressing rules per category, the rival dressed from its five outfit ids,
// the pet's idle cycle, stepping aside and coming back, losing and reviving,
// the glow, and the menu avatar's animation driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/scenes/AvatarBuilder.h"
#include "menu/AnimZunMenu.h"
#include "menu/PetController.h"
#include "menu/RivalMeshManager.h"
#include "menu/SkinUpdater.h"
#include "menu/ZunMeshReferences.h"
#include "online/RoomServiceManager.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "tests/core/state/StateFixture.h"
#include "tests/support/EstadosEntrados.h"

namespace game::statetest {
namespace {

using Cat = RopaData::Categoria;
using platform::SkinnedMeshRenderer;

using Entradas = testsupport::EstadosEntrados;

// Fixture for the avatar rig tests. SetUp registers a scene named Avatar, and Open boots the game,
// loads that scene and fetches the rig. A test shapes the scene through conRival, antesDeEmpezar
// and RivalMeshManager::leerRival, and has to set them before Open, because the scene function
// reads them while it builds and the components start right after.
class AvatarRigTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        AnimZunMenu::ReiniciarCorrida();
        // The function runs when Open loads the scene, not here, and it captures the fixture
        // itself. A test can therefore still change conRival or the hook after SetUp, and a test
        // that opens several times gets a freshly built avatar each time.
        h->Scene("Avatar", [this] {
            platform::GameObject::Create("Main Camera")->AddComponent<platform::Camera>()->transform().localPosition = {0, 1, -5};
            avatar = ConstruirAvatar(nullptr, {0, 0, 0}, 1, true);
            if (conRival) rival = ConstruirAvatarRival(nullptr, {-8, 0, 0}, 1);
            // The hook comes last, so it can already use the avatar and rival pointers, yet it
            // still runs ahead of the frame in which the components start.
            if (antesDeEmpezar) antesDeEmpezar();
        });
    }
    void TearDown() override {
        // The reader is static and some tests give it a lambda holding a reference to a loop
        // variable. Left in place, it would be called by a later test after that variable is gone.
        RivalMeshManager::leerRival = nullptr;
        StateTest::TearDown();
    }
    // May be called repeatedly in one test; rig and avatar then point to the newest scene. The
    // single frame lets the components start and dress themselves. A failed assertion here leaves
    // this method but not the test that called it.
    void Open() {
        Boot();
        ASSERT_TRUE(h->LoadNow("Avatar"));
        h->Frames(1);
        rig = ZunMeshReferences::Singleton();
        ASSERT_NE(rig, nullptr);
    }
    static RopaData* Item(const std::string& id) { return GlobalData::RopaList()->Buscar(id); }
    // The last argument makes the item the equipped one, as opposed to a preview that raises the
    // event without storing anything. The id must exist in the catalogue, since the lookup result
    // is passed on unchecked.
    static void Equipar(const std::string& id) { MngSkin::CambiarRopa(Item(id), false, true); }
    // Gives the first updater that matches both category and owner, or null. The player and the
    // rival have updaters for the same categories, so the owner has to be part of the search.
    SkinUpdater* Updater(Cat c, SkinUpdater::Player p = SkinUpdater::Player::MyPlayer) {
        for (SkinUpdater* u : h->engine().FindObjectsOfType<SkinUpdater>())
            if (u->categoria == c && u->player == p) return u;
        return nullptr;
    }
    // The mesh name each shown renderer of a category draws.
    std::vector<std::string> Mostrado(Cat c, SkinUpdater::Player p = SkinUpdater::Player::MyPlayer) {
        // A renderer counts when it is enabled and has a mesh. The "no updater" entry keeps a rig
        // without that updater apart from one that shows nothing, which gives an empty list and is
        // a valid result for hair under a mask.
        std::vector<std::string> out;
        SkinUpdater* u = Updater(c, p);
        if (!u) return {"no updater"};
        for (const auto& r : u->meshRenderersChilds)
            if (r && r->enabled() && r->sharedMesh) out.push_back(r->sharedMesh->name);
        return out;
    }
    static bool On(const MallasEspeciales::Renderer& r) { return r && r->enabled(); }
    // Joins the names of all hand meshes that are on. With the right one alone the result is a
    // plain name such as "basic"; if a change of top left the old pair on, it would read
    // "basic+arlequin" and fail the comparison, and with no hands at all it is empty.
    std::string ManosVisibles() const {
        std::string out;
        const std::pair<const char*, const MallasEspeciales::Renderer*> manos[] = {
            {"basic", &rig->meshHands},        {"arlequin", &rig->meshHandsArlequin},
            {"dravent", &rig->meshHandsDravent}, {"tesmuro", &rig->meshHandsTesmuro},
            {"halloween", &rig->meshHandsHalloweenMk}, {"visualizer", &rig->meshHandsVisualizer},
            {"mansion", &rig->meshHandsMansion}};
        for (const auto& [name, r] : manos)
            if (On(*r)) out += out.empty() ? name : std::string("+") + name;
        return out;
    }

    bool conRival = true;
    // Optional extra scene setup, empty by default. The lambdas put here capture locals of the
    // test by reference, so they are meant to run within that same test.
    std::function<void()> antesDeEmpezar;
    AvatarConstruido avatar;
    RivalMeshManager* rival = nullptr;
    // Set by Open and null until then; ManosVisibles reads it without a check.
    ZunMeshReferences* rig = nullptr;
};

// One rig goes through a series of outfit changes, and each step starts from what the previous one
// left on. Face and Hair are read through Mostrado because their visible meshes are child
// renderers, while the other categories swap the mesh of a single renderer.
TEST_F(AvatarRigTest, TheEquippedOutfitDressesTheRigWithItsHeadHairAndHandsRules) {
    Open();
    // The fresh save's outfit, one mesh per category.
    EXPECT_EQ(Updater(Cat::Top)->meshRenderer->sharedMesh->name, "mesh_top_basic");
    EXPECT_EQ(Updater(Cat::Bot)->meshRenderer->sharedMesh->name, "mesh_bot_basic");
    EXPECT_EQ(Updater(Cat::Feet)->meshRenderer->sharedMesh->name, "mesh_feet_basic");
    EXPECT_EQ(Mostrado(Cat::Face), std::vector<std::string>{"mesh_face_empty"});
    EXPECT_EQ(Mostrado(Cat::Hair), std::vector<std::string>{"mesh_face_hair_gris"});
    EXPECT_TRUE(On(rig->meshHeadBasic) && On(rig->meshEarrings1));
    EXPECT_EQ(ManosVisibles(), "basic");

    // A face that hides hair and head: the hair goes, and so do head and earrings.
    Equipar("face_neon_mask");
    EXPECT_EQ(Mostrado(Cat::Face), std::vector<std::string>{"mesh_face_neon_mask"});
    EXPECT_EQ(Mostrado(Cat::Hair), std::vector<std::string>{});
    EXPECT_FALSE(On(rig->meshHeadBasic));
    EXPECT_FALSE(On(rig->meshEarrings1));
    // A new hair under that face stays hidden, until a face that shows hair.
    Equipar("hair_blue");
    EXPECT_EQ(Mostrado(Cat::Hair), std::vector<std::string>{});
    // The updater remembers the hair picked while the mask hides it. That is how face_glasses can
    // later reveal hair_blue and not the grey hair worn before the mask.
    EXPECT_EQ(Updater(Cat::Hair)->ultimoMeshActualizado->sharedMesh->name, "mesh_hair_blue");
    Equipar("face_glasses");
    EXPECT_EQ(Mostrado(Cat::Hair), std::vector<std::string>{"mesh_hair_blue"});
    EXPECT_TRUE(On(rig->meshHeadBasic) && On(rig->meshEarrings1));

    // Tops choose the hands.
    RopaData* star = Item("top_star");
    // The loop below edits the item inside the shared catalogue, so its authored value is kept
    // here and put back at the end; otherwise later tests would see the last value tried.
    const std::string antes = star->handsToShow;
    // A null hands leaves the item's own setting alone. Any other value, the empty string
    // included, overwrites the setting of top_star before the top is put on.
    struct Case {
        const char* top;
        const char* hands;
        const char* shown;
    };
    // Both an empty and an unknown hands name end in the basic pair. The top_neon step between the
    // two groups of top_star turns on another pair first, so the return to "basic" shows that the
    // previous hands really were switched off.
    for (const Case c : {Case{"top_star", "tesmuro", "tesmuro"}, Case{"top_neon", nullptr, "visualizer"},
                         Case{"top_star", "", "basic"}, Case{"top_star", "whatever", "basic"},
                         Case{"top_stripes", nullptr, "arlequin"}}) {
        SCOPED_TRACE(c.top);
        if (c.hands) star->handsToShow = c.hands;
        Equipar(c.top);
        EXPECT_EQ(ManosVisibles(), c.shown);
        EXPECT_EQ(Updater(Cat::Top)->meshRenderer->sharedMesh->name, std::string("mesh_") + c.top);
    }
    star->handsToShow = antes;
}

TEST_F(AvatarRigTest, AReplacedMeshFallsBackToTheRenderersFirstMeshAndAPreviewChangesNothingStored) {
    Open();
    SkinUpdater* top = Updater(Cat::Top);
    // initMesh is the mesh the renderer held when the updater started, and it serves as the
    // fallback when an item brings no usable mesh.
    ASSERT_NE(top->initMesh, nullptr);
    EXPECT_EQ(top->initMesh->name, "mesh_top_basic");
    Equipar("top_neon");
    EXPECT_EQ(top->meshRenderer->sharedMesh->name, "mesh_top_neon");
    // An item without a mesh of its own, and one whose mesh was never built.
    for (const char* mesh : {"", "mesh_nowhere"}) {
        SCOPED_TRACE(mesh);
        // This item lives on the stack for one pass of the loop, so it is passed as a preview.
        // Equipping it would leave the game wearing an item that no longer exists.
        RopaData sinMalla;
        sinMalla.identificadorUnico = "top_sin_malla";
        sinMalla.nombreVisible = "No mesh";
        sinMalla.categoria = Cat::Top;
        sinMalla.mesh = mesh;
        MngSkin::CambiarRopa(&sinMalla, false, false);
        EXPECT_EQ(top->meshRenderer->sharedMesh, top->initMesh);
        EXPECT_TRUE(top->meshRenderer->enabled()) << "a replaced mesh keeps its renderer on";
        // Puts a different mesh back on before the next pass. Without it the second pass would
        // begin on initMesh already, and its check would hold even if the event did nothing.
        Equipar("top_neon");
    }
    // The preview raised the event but left the equipped item.
    EXPECT_EQ(MngSkin::PrendaActual(Cat::Top)->ID(), "top_neon");
    // An item of another category is no business of the top.
    MngSkin::CambiarRopa(Item("bot_skirt"), false, false);
    EXPECT_EQ(top->meshRenderer->sharedMesh->name, "mesh_top_neon");
    EXPECT_EQ(Updater(Cat::Bot)->meshRenderer->sharedMesh->name, "mesh_bot_skirt");
}

TEST_F(AvatarRigTest, TheRivalIsDressedFromItsFiveIdsInCategoryOrder) {
    // The ids go by position: top, bot, feet, face, hair. An empty string in meshes means that
    // nothing is shown for that category, as with the hair under the mask.
    struct Case {
        std::vector<std::string> ids;
        bool trophy;
        std::vector<std::string> meshes;  // top, bot, feet, face, hair
    };
    const std::vector<Case> cases = {
        {{"top_star", "bot_skirt", "feet_storm", "face_shades", "hair_pink"},
         true,
         {"mesh_top_star", "mesh_bot_skirt", "mesh_feet_storm", "mesh_face_shades", "mesh_hair_pink"}},
        // A short list and an unknown id: the catalogue's first item of the category.
        {{"top_neon", "nothing_like_it"},
         false,
         {"mesh_top_neon", "mesh_bot_basic", "mesh_feet_basic", "mesh_face_empty", "mesh_face_hair_gris"}},
        // A mask hides the rival's hair too.
        {{"top_basic", "bot_basic", "feet_basic", "face_neon_mask", "hair_gold"},
         false,
         {"mesh_top_basic", "mesh_bot_basic", "mesh_feet_basic", "mesh_face_neon_mask", ""}},
    };
    // Each case loads the scene again, because the rival reads its ids while it starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids.front());
        // Installed before Open so the manager finds it on starting. The reference to c stays
        // valid since every read happens within this pass.
        RivalMeshManager::leerRival = [&c] { return RivalMeshManager::Rival{c.ids, c.trophy}; };
        Open();
        ASSERT_NE(RivalMeshManager::Instance(), nullptr);
        h->Frames(2);
        const SkinUpdater::Player R = SkinUpdater::Player::RivalPlayer;
        std::vector<std::string> got;
        for (Cat cat : {Cat::Top, Cat::Bot, Cat::Feet})
            got.push_back(Updater(cat, R)->meshRenderer->sharedMesh->name);
        // Face and Hair are taken from their shown child renderers. A hidden category gives an
        // empty list, recorded as "" so that got keeps five entries in the same order as the
        // expected meshes.
        for (Cat cat : {Cat::Face, Cat::Hair}) {
            auto shown = Mostrado(cat, R);
            got.push_back(shown.empty() ? "" : shown.front());
        }
        EXPECT_EQ(got, c.meshes);
        EXPECT_EQ(RivalMeshManager::Instance()->trophy->activeSelf(), c.trophy);
        // The player's rig kept its own outfit.
        EXPECT_EQ(Updater(Cat::Top)->meshRenderer->sharedMesh->name, "mesh_top_basic");
    }
}

// A rival updater the scene makes before the rival's manager finds it as the
// scene starts and is dressed with the rest; with no manager at all it warns
// and keeps the mesh it was made with.
TEST_F(AvatarRigTest, ARivalUpdaterMadeBeforeItsManagerLooksAgainAtStartOrWarns) {
    // Keeps the scene function from building the rival before the hook runs; the hook then creates
    // the early updater first and, in one of the two passes, the manager after it.
    conRival = false;
    RivalMeshManager::leerRival = [] {
        return RivalMeshManager::Rival{{"top_star", "bot_skirt", "feet_storm", "face_shades", "hair_pink"}, false};
    };
    for (bool conManager : {true, false}) {
        SCOPED_TRACE(conManager);
        SkinUpdater* temprano = nullptr;
        antesDeEmpezar = [&] {
            platform::GameObject* o = platform::GameObject::Create("TopTemprano");
            // The renderer goes on before the updater and holds mesh_top_basic. The updater is
            // never handed a renderer, yet its meshRenderer is read further down, so it takes the
            // one on its own object.
            o->AddComponentWith<SkinnedMeshRenderer>([](SkinnedMeshRenderer& r) {
                r.sharedMesh = platform::MeshLibrary::Find("mesh_top_basic");
                r.sharedMaterial = std::make_shared<platform::Material>("temprano", "avatar");
            });
            temprano = o->AddComponentWith<SkinUpdater>([](SkinUpdater& u) {
                u.categoria = Cat::Top;
                u.modo = SkinUpdater::Modo::ReemplazaMesh;
                u.player = SkinUpdater::Player::RivalPlayer;
            });
            if (conManager) rival = ConstruirAvatarRival(nullptr, {-8, 0, 0}, 1);
        };
        // The capture has to exist before Open, since the warning is written while the scene
        // starts.
        platform::LogCapture log;
        Open();
        h->Frames(2);
        ASSERT_NE(temprano, nullptr);
        const bool aviso = log.Contains(platform::LogLevel::Warning,
                                        "SkinUpdater TopTemprano: no RivalMeshManager in the scene; the rival stays undressed");
        // Compares both ways: the warning must appear without a manager, and must not appear when
        // the manager merely arrives after the updater.
        EXPECT_EQ(aviso, !conManager);
        EXPECT_EQ(temprano->meshRenderer->sharedMesh->name, conManager ? "mesh_top_star" : "mesh_top_basic");
        // With a manager there are two rival updaters for Top, the early one and the one of the
        // built rig. The search may return either, and both must wear mesh_top_star.
        if (conManager) {
            EXPECT_EQ(Updater(Cat::Top, SkinUpdater::Player::RivalPlayer)->meshRenderer->sharedMesh->name, "mesh_top_star");
        }
        // The player's own rig is dressed either way.
        EXPECT_EQ(Updater(Cat::Top)->meshRenderer->sharedMesh->name, "mesh_top_basic");
    }
}

// No reader is installed here, so the rival's outfit and trophy come from the other player held by
// the room manager.
TEST_F(AvatarRigTest, TheRoomsRivalIsReadAsTheRigStarts) {
    NetworkingPlayer* otro = nullptr;
    // The room manager exists only once Boot has run, so the other player is filled in from the
    // hook, which comes after Boot and before the rival starts. The assertion inside the lambda
    // leaves just the lambda.
    antesDeEmpezar = [&] {
        RoomServiceManager* sala = RoomServiceManager::Instance();
        ASSERT_NE(sala, nullptr);
        otro = platform::GameObject::Create("Rival")->AddComponent<NetworkingPlayer>();
        otro->_mySkin = {"top_video", "bot_cargo", "feet_sandals", "face_glasses", "hair_gold"};
        otro->_trophy = true;
        sala->otherPlayer = otro;
    };
    Open();
    h->Frames(2);
    const SkinUpdater::Player R = SkinUpdater::Player::RivalPlayer;
    EXPECT_EQ(Updater(Cat::Top, R)->meshRenderer->sharedMesh->name, "mesh_top_video");
    EXPECT_EQ(Updater(Cat::Feet, R)->meshRenderer->sharedMesh->name, "mesh_feet_sandals");
    EXPECT_EQ(Mostrado(Cat::Hair, R), std::vector<std::string>{"mesh_hair_gold"});
    EXPECT_TRUE(RivalMeshManager::Instance()->trophy->activeSelf());
    // The room manager is one of the persistent services and would keep pointing at a player
    // object that belongs to this scene.
    RoomServiceManager::Instance()->otherPlayer = nullptr;
}

TEST_F(AvatarRigTest, WithoutARivalTheRivalRigWearsTheFallbackItemsAndNoTrophy) {
    Open();
    h->Frames(2);
    RivalMeshManager* m = RivalMeshManager::Instance();
    ASSERT_NE(m, nullptr);
    // With nobody to read from, each category falls back to the first item in the catalogue's
    // list, the same rule used for an unknown id.
    for (int c = 0; c < RopaData::kCategorias; ++c)
        EXPECT_EQ(m->PrendaActual(static_cast<Cat>(c)), GlobalData::RopaList()->Item(static_cast<Cat>(c)).front().get());
    EXPECT_FALSE(m->trophy->activeSelf());
    // Without an animator its poses are skipped; with one, the fight fires "pelea".
    m->AnimarIdleOnline();
    EXPECT_TRUE(m->anim->GetBool("online_bool"));
}

// The order of the idle animations must not depend on the random waits between them. The recorder
// on the pet's object notes the name of every state entered, and the test then looks at the three
// idle names alone.
TEST_F(AvatarRigTest, APetCyclesDanceWinkSpinWhateverTheDelays) {
    Entradas* entradas = nullptr;
    antesDeEmpezar = [&] {
        // Short, uneven waits, set before the pet starts so that they apply from the first one.
        avatar.pet->_animationTimerRange = {0.2f, 1.7f};
        entradas = avatar.pet->gameObject()->AddComponent<Entradas>();
    };
    Open();
    ASSERT_TRUE(avatar.pet->gameObject()->activeSelf()) << "the basic pet shows in the menu";
    EXPECT_EQ(avatar.pet->transform().position(), avatar.pet->_mySpot->transform().position());
    // Even if every wait were the longest, seven of them would take 7 × 1.7 = 11.9 seconds. Twelve
    // seconds therefore leave room for the six entries demanded below, which is two full rounds.
    h->Seconds(12);
    std::vector<std::string> idle;
    for (const std::string& n : entradas->nombres)
        if (n == "Dance" || n == "Wink" || n == "Spin") idle.push_back(n);
    ASSERT_GE(idle.size(), 6u);
    // The place in the list decides the expected name: entry 0 is Dance, and entry 4 is Wink
    // because 4 % 3 = 1.
    for (size_t i = 0; i < idle.size(); ++i) EXPECT_EQ(idle[i], (std::vector<std::string>{"Dance", "Wink", "Spin"})[i % 3]);
}

TEST_F(AvatarRigTest, APetStepsAsideFromTheAvatarAndComesBackToItsSpot) {
    // A wait of 1000 seconds keeps the idle cycle from firing during the test, so the pet's
    // movement is the only thing at work.
    antesDeEmpezar = [&] { avatar.pet->_animationTimerRange = {1000, 1000}; };
    Open();
    PetController* pet = avatar.pet;
    const platform::Vector3 spot = pet->_mySpot->transform().position();
    // The place the pet heads for while avoiding the avatar.
    const platform::Vector3 alto = pet->posAtAvoid;
    // The avatar walks onto the pet's spot: the pet rises out of its way.
    avatar.raiz->transform().SetPosition(spot - platform::Vector3{0, 0.1f, 0});
    h->Frames(1);
    EXPECT_TRUE(pet->_avoidingPlayer);
    // The pet is still on its way after 0.3 seconds, so the checks ask for progress, not arrival:
    // more than 0.1 above its spot, and nearer to the avoiding place than the spot itself is.
    h->Seconds(0.3);
    EXPECT_GT(pet->transform().position().y, spot.y + 0.1f);
    EXPECT_LT((pet->transform().position() - alto).Magnitude(), (spot - alto).Magnitude());
    // It leaves: the pet goes back to its spot and stays there.
    avatar.raiz->transform().SetPosition({0, 0, 0});
    h->Frames(2);
    EXPECT_FALSE(pet->_avoidingPlayer);
    // This flag separates travelling back from having arrived. It rises when the avatar leaves and
    // must have dropped by the time the pet rests within 0.05 of its spot.
    EXPECT_TRUE(pet->_hasToReturnToSpot);
    h->Seconds(2);
    EXPECT_FALSE(pet->_hasToReturnToSpot);
    EXPECT_LT((pet->transform().position() - spot).Magnitude(), 0.05f);
}

TEST_F(AvatarRigTest, ALostPetStopsWithinItsFramesAndStaysSadUntilRevived) {
    antesDeEmpezar = [&] { avatar.pet->_animationTimerRange = {1000, 1000}; };
    Open();
    PetController* pet = avatar.pet;
    platform::Animator* anim = pet->_animator.Get();
    // The argument is the number of frames the pet takes to stop. With 3, it still moves after two
    // frames and its speed is exactly 0 after the third.
    rig->LosePet(3);
    h->Frames(2);
    EXPECT_GT(pet->_actualMovementSpeed, 0);
    h->Frames(1);
    EXPECT_EQ(pet->_actualMovementSpeed, 0);
    EXPECT_TRUE(anim->GetBool(PetController::StayInLoseId));
    // Waits well beyond the stop to show that the sad state holds by itself: the bool keeps the
    // animator in "Triste" until RevivePet clears it.
    h->Seconds(3);
    EXPECT_EQ(pet->_actualMovementSpeed, 0);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Triste")) << anim->GetCurrentAnimatorStateInfo().name;
    rig->RevivePet();
    h->Frames(2);
    EXPECT_FALSE(anim->GetBool(PetController::StayInLoseId));
    // The current speed drops to 0 while the pet is lost, and _movementSpeed keeps the normal
    // value from which reviving restores it.
    EXPECT_EQ(pet->_actualMovementSpeed, pet->_movementSpeed);
    EXPECT_FALSE(anim->GetCurrentAnimatorStateInfo().IsName("Triste"));
}

TEST_F(AvatarRigTest, TheGlowLightsOnlyTheMeshesThatAreOnAndThePetAndTrophyFollowTheState) {
    Open();
    EXPECT_FALSE(rig->trophy->activeSelf()) << "no trophy on a fresh save";
    GlobalData::Trophies(1);
    EXPECT_TRUE(rig->trophy->activeSelf());
    GlobalData::TrophyHidden(true);
    // Hiding the trophy needs this explicit check to reach the rig, whereas the change in the
    // trophy count above showed up without one.
    rig->CheckTrophies();  // as the trophy button does
    EXPECT_FALSE(rig->trophy->activeSelf());
    // Both values are static and outlive the scene, so they are put back to those of a fresh save.
    GlobalData::trophies = 0;
    GlobalData::trophyHidden = false;

    // Reads the colour from the shared material, where the glow is written. Black stands for no
    // glow.
    auto glow = [](const MallasEspeciales::Renderer& r) {
        return r->sharedMaterial->GetColor(SkinnedMeshRenderer::kGlowColor);
    };
    ASSERT_FALSE(rig->myMeshes.empty());
    rig->ActiveGlow();
    EXPECT_EQ(glow(Updater(Cat::Top)->meshRenderer), rig->colorVortakuZun);
    EXPECT_FLOAT_EQ(Updater(Cat::Top)->meshRenderer->sharedMaterial->GetFloat(SkinnedMeshRenderer::kGlowPower), 1.5f);
    // The Face and Hair updaters' own renderers show nothing: they stay dark.
    EXPECT_EQ(glow(Updater(Cat::Face)->meshRenderer), platform::Color::Black());
    rig->DeactiveGlow();
    EXPECT_EQ(glow(Updater(Cat::Top)->meshRenderer), platform::Color::Black());

    // The wardrobe hides the pet; the next change of pet shows it again.
    ASSERT_TRUE(avatar.pet->gameObject()->activeSelf());
    PetsManager::OnHidePet.Invoke();
    EXPECT_FALSE(avatar.pet->gameObject()->activeSelf());
    PetsManager::OnShowPet.Invoke();
    EXPECT_TRUE(avatar.pet->gameObject()->activeSelf());
}

// The recorder on the avatar's root keeps each animation state in the order it was entered, and
// the checks read that list: idles at even places, the others at odd ones.
TEST_F(AvatarRigTest, TheMenuAvatarGreetsFirstThenAlternatesIdlesAndTheShuffledFunAnimations) {
    Entradas* entradas = nullptr;
    conRival = false;
    antesDeEmpezar = [&] { entradas = avatar.raiz->AddComponent<Entradas>(); };
    Open();
    ASSERT_NE(AnimZunMenu::Instance(), nullptr);
    // A second driver takes itself off, never the object it sits on.
    AnimZunMenu* primero = AnimZunMenu::Instance();
    platform::GameObject* otro = platform::GameObject::Create("OtroZun");
    // This recorder is a witness: it must still be on the object after the second driver has
    // removed itself, which shows that the object was not destroyed along with it.
    otro->AddComponent<Entradas>();
    otro->AddComponent<AnimZunMenu>();
    h->Frames(1);
    EXPECT_EQ(AnimZunMenu::Instance(), primero);
    EXPECT_EQ(otro->GetComponent<AnimZunMenu>(), nullptr);
    EXPECT_NE(otro->GetComponent<Entradas>(), nullptr);
    // Fourteen fun animations, each paired with an idle, make 28 states. Seventy seconds allow 2.5
    // seconds for each on average.
    h->Seconds(70);
    const std::set<std::string> idles{"idle_basic", "idle_cruza", "idle_cintura"};
    std::vector<std::string> fun;
    bool alternan = true;
    for (size_t i = 0; i < entradas->nombres.size(); ++i) {
        const bool esIdle = idles.count(entradas->nombres[i]) > 0;
        // Place 0 must be an idle, place 1 a fun animation, place 2 an idle again. A single entry
        // out of turn makes alternan false for good.
        alternan = alternan && esIdle == (i % 2 == 0);
        if (!esIdle) fun.push_back(entradas->nombres[i]);
    }
    EXPECT_TRUE(alternan) << ::testing::PrintToString(entradas->nombres);
    ASSERT_GE(fun.size(), 14u);
    EXPECT_EQ(fun[0], "ola");
    // Seven entries filling a set of seven names means none was repeated. Apart from the greeting,
    // which comes first, their order is left open because it is shuffled.
    const std::set<std::string> siete(fun.begin(), fun.begin() + 7);
    EXPECT_EQ(siete, (std::set<std::string>{"ola", "ninja", "grulla", "hora", "mano", "vuelta", "aplauso"}));
    // The shuffle is done once and the same round then repeats: entry 9 has to equal entry 2.
    for (size_t i = 7; i < fun.size(); ++i) EXPECT_EQ(fun[i], fun[i - 7]) << i;

    // A celebration: "festejo", and the pet celebrates with it.
    Entradas* mascota = avatar.pet->gameObject()->AddComponent<Entradas>();
    AnimZunMenu::Instance()->Festejar();
    h->Frames(2);
    EXPECT_EQ(entradas->nombres.back(), "festejo");
    // (its own idle cycle may fire in the same frames)
    EXPECT_NE(std::find(mascota->nombres.begin(), mascota->nombres.end(), "Celebrate"), mascota->nombres.end())
        << ::testing::PrintToString(mascota->nombres);

    // With an online rival present, going back to idle is left alone.
    // The boot places the room manager among the persistent services.
    RoomServiceManager* sala = RoomServiceManager::Instance();
    ASSERT_NE(sala, nullptr);
    sala->otherPlayer = platform::GameObject::Create("Rival")->AddComponent<NetworkingPlayer>();
    h->Frames(1);
    // The rival is the only thing that differs between this call and the next one. While present
    // it keeps "interrupt" unset; once the pointer is cleared, the same call sets it at once, with
    // no frame in between.
    AnimZunMenu::Instance()->VolverAIdle();
    EXPECT_FALSE(AnimZunMenu::Instance()->animator->GetBool("interrupt"));
    sala->otherPlayer = nullptr;
    AnimZunMenu::Instance()->VolverAIdle();
    EXPECT_TRUE(AnimZunMenu::Instance()->animator->GetBool("interrupt"));
}

}  // namespace
}  // namespace game::statetest
