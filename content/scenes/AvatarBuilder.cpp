/*
 * Builds the avatar from simple boxes, capsules and spheres, and assembles it into a rig of body,
 * outfit, trophy and, for the player, a pet. Two tables map mesh names to shape functions;
 * RegistrarMallasDeAvatar runs them and stores the results in MeshLibrary, where Malla looks them
 * up by name. Rig then creates the objects in a fixed order: mesh references, body parts, outfit
 * updaters, animator, pet. Animation graphs only say which state is running; PosePorEstado turns
 * that state into movement of the body. The public builders at the end are thin calls into Rig for
 * the player or the rival.
 */
#include "content/scenes/AvatarBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "content/scenes/ConjuntosDeRopa.h"
#include "content/scenes/EfectosDeEscena.h"
#include "core/content/RopaData.h"
#include "core/state/GlobalData.h"
#include "menu/AnimZunMenu.h"
#include "menu/PetController.h"
#include "menu/RivalMeshManager.h"
#include "menu/SkinUpdater.h"
#include "menu/ZunMeshReferences.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace game {

using namespace platform;

namespace {

using Cat = RopaData::Categoria;

// These colours go into the mesh itself through MeshBuilder, not into the material, whose base
// colour MaterialAvatar leaves white.
constexpr Color kPiel{0.93f, 0.72f, 0.56f, 1};
constexpr Color kOjo{0.1f, 0.08f, 0.12f, 1};
constexpr Color kBlanco{0.95f, 0.95f, 0.97f, 1};
constexpr Color kOro{1, 0.8f, 0.2f, 1};
// Height of the head's centre. Eyes, masks, glasses and hair are placed relative to it, so they
// follow if it changes; the neck capsules use fixed heights from 1.4 to 1.48 and do not.
constexpr float kCabezaY = 1.63f;

// ---- garment shapes ----

// Torso with sleeves to the elbow (`largas`: to the wrist); skin shows below.
void Torso(MeshBuilder& b, Color tela, Color manga, bool largas) {
    // Boxes take a centre and full sizes, so this one spans 0.95 to 1.45 in height and its front
    // face lies at z = -0.12. The front of the avatar is toward negative z.
    b.Box({0, 1.2f, 0}, {0.42f, 0.5f, 0.24f}, tela);
    for (float s : {-1.0f, 1.0f}) {
        Vector3 hombro{s * 0.27f, 1.38f, 0}, codo{s * 0.3f, 1.18f, 0}, muneca{s * 0.32f, 0.98f, 0};
        b.Capsule(hombro, codo, 0.07f, manga);
        b.Capsule(codo, muneca, 0.06f, largas ? manga : kPiel);
    }
}

// `hasta` is the height where the cloth ends, measured from the floor. The hip box spans 0.82 to
// 0.98 and so overlaps the torso's lower edge at 0.95, leaving no gap at the waist whichever top
// and bottom are combined.
void Piernas(MeshBuilder& b, Color tela, float hasta, Color resto = kPiel) {
    b.Box({0, 0.9f, 0}, {0.4f, 0.16f, 0.24f}, tela);
    for (float s : {-1.0f, 1.0f}) {
        b.Capsule({s * 0.1f, 0.85f, 0}, {s * 0.1f, hasta, 0}, 0.085f, tela);
        // Skin fills the leg from the hem down to 0.15. With `hasta` = 0.58 it covers 0.58 to
        // 0.15; with 0.15 the cloth already reaches that far and the capsule would have no length,
        // so it is left out.
        if (hasta > 0.2f) b.Capsule({s * 0.1f, hasta, 0}, {s * 0.1f, 0.15f, 0}, 0.07f, resto);
    }
}

// The sole stands on y = 0 and the upper starts where the sole ends. For the platform shoes,
// `suelaAlto` 0.14 and `alto` 0.08 give a sole from 0 to 0.14 and an upper from 0.14 to 0.22.
void Zapatos(MeshBuilder& b, Color cuerpo, Color suela, float alto, float suelaAlto) {
    for (float s : {-1.0f, 1.0f}) {
        b.Box({s * 0.1f, suelaAlto * 0.5f, -0.03f}, {0.15f, suelaAlto, 0.29f}, suela);
        b.Box({s * 0.1f, suelaAlto + alto * 0.5f, -0.02f}, {0.14f, alto, 0.26f}, cuerpo);
    }
}

// Eyes and mouth belong to the face garment, since the bare head in Partes has none. A new face
// shape has to call this or cover the front of the head itself, as the neon mask does; otherwise
// the avatar has a blank face.
void Ojos(MeshBuilder& b) {
    for (float s : {-1.0f, 1.0f}) b.Sphere({s * 0.06f, kCabezaY + 0.02f, -0.155f}, {0.028f, 0.032f, 0.02f}, kOjo, 6, 4);
    b.Box({0, kCabezaY - 0.07f, -0.162f}, {0.06f, 0.018f, 0.01f}, {0.75f, 0.3f, 0.35f, 1});
}

// Base for the hair shapes: a cap over the top of the head and a box behind it at positive z,
// which keeps the face clear. Most styles call this first and add their own pieces on top.
void Gorro(MeshBuilder& b, Color pelo) {
    b.Sphere({0, kCabezaY + 0.07f, 0.03f}, {0.185f, 0.125f, 0.175f}, pelo, 10, 6);
    b.Box({0, kCabezaY - 0.02f, 0.11f}, {0.3f, 0.2f, 0.08f}, pelo);
}

// Centred just below the wrists, which end at y = 0.98 and x = 0.32 in Torso, so hands of any
// radius used here meet the sleeves.
void Manos(MeshBuilder& b, Color c, float r = 0.06f) {
    for (float s : {-1.0f, 1.0f}) b.Sphere({s * 0.33f, 0.92f, 0}, {r, r * 1.1f, r}, c, 6, 4);
}

using Forma = std::function<void(MeshBuilder&)>;

// The category is stored next to the shape because the mesh name does not settle it:
// "mesh_face_hair_gris", for one, is a Hair entry. Actualizador selects by this field, never by
// the name's prefix.
struct FormaDeRopa {
    Cat categoria;
    Forma forma;
};

// One shape per mesh name of the catalogue, with its category, so the rig has
// every garment's mesh even before the catalogue is read.
void AgregarSets(std::map<std::string, FormaDeRopa>& formas);

const std::map<std::string, FormaDeRopa>& Formas() {
    // Built once, on first use, by the lambda. AgregarSets runs inside that initialisation, so
    // every reader sees the sets too; it must work on the map it is handed and never call
    // Formas(), because re-entering a static's own initialisation is undefined.
    static const std::map<std::string, FormaDeRopa> formas = [] {
    std::map<std::string, FormaDeRopa> formas = {
        // Tops.
        {"mesh_top_basic", {Cat::Top, [](MeshBuilder& b) { Torso(b, kBlanco, kBlanco, false); }}},
        {"mesh_top_neon", {Cat::Top,
         [](MeshBuilder& b) {
             const Color oscuro{0.13f, 0.13f, 0.18f, 1}, neon{0.3f, 1, 0.5f, 1};
             Torso(b, oscuro, oscuro, true);
             // Details on the chest must stand out from the torso's front face at z = -0.12. A box
             // 0.02 deep centred at -0.125 reaches -0.135, so 0.015 of it shows; centred at -0.11
             // it would end level with the cloth and flicker or vanish.
             for (float x : {-0.12f, 0.12f}) b.Box({x, 1.2f, -0.125f}, {0.05f, 0.48f, 0.02f}, neon);
             b.Box({0, 1.44f, -0.02f}, {0.3f, 0.06f, 0.26f}, neon);
         }}},
        {"mesh_top_stripes", {Cat::Top,
         [](MeshBuilder& b) {
             const Color rojo{0.85f, 0.2f, 0.25f, 1};
             Torso(b, kBlanco, rojo, false);
             // i takes 0, 2 and 4, giving stripes centred at 1.05, 1.25 and 1.45. They are 0.01
             // wider and deeper than the torso box, so they wrap round it instead of sharing its
             // faces.
             for (int i = 0; i < 5; i += 2)
                 b.Box({0, 1.0f + 0.1f * static_cast<float>(i) + 0.05f, 0}, {0.43f, 0.1f, 0.25f}, rojo);
         }}},
        {"mesh_top_star", {Cat::Top,
         [](MeshBuilder& b) {
             const Color morado{0.55f, 0.3f, 0.85f, 1};
             Torso(b, morado, morado, true);
             b.Sphere({0, 1.52f, 0.15f}, {0.17f, 0.12f, 0.1f}, {0.45f, 0.22f, 0.72f, 1}, 8, 5);
             // Turned 45 degrees about z, the square is seen from the front as a diamond.
             b.Box({0, 1.24f, -0.125f}, {0.12f, 0.12f, 0.02f}, kOro, Quaternion::Euler({0, 0, 45}));
         }}},
        {"mesh_top_brand", {Cat::Top,
         [](MeshBuilder& b) {
             const Color teal{0.1f, 0.55f, 0.55f, 1};
             Torso(b, teal, teal, true);
             b.Box({0, 1.25f, -0.125f}, {0.1f, 0.46f, 0.02f}, {0.05f, 0.2f, 0.22f, 1});
             b.Box({0.11f, 1.3f, -0.128f}, {0.08f, 0.05f, 0.02f}, kBlanco);
         }}},
        {"mesh_top_video", {Cat::Top,
         [](MeshBuilder& b) {
             const Color rojo{0.8f, 0.15f, 0.15f, 1};
             Torso(b, kBlanco, kBlanco, false);
             // Two panels from x = 0.05 to 0.21 on each side leave a strip 0.1 wide of the white
             // torso visible between them, like an open jacket. Their extra depth lets them cover
             // the torso at front and back.
             for (float x : {-0.13f, 0.13f}) b.Box({x, 1.2f, -0.01f}, {0.16f, 0.5f, 0.27f}, rojo);
         }}},
        {"mesh_top_old", {Cat::Top,
         [](MeshBuilder& b) {
             const Color cafe{0.6f, 0.45f, 0.35f, 1};
             Torso(b, cafe, cafe, false);
             b.Box({0, 1.24f, -0.125f}, {0.16f, 0.14f, 0.02f}, {0.9f, 0.85f, 0.75f, 1});
         }}},
        // Bottoms.
        {"mesh_bot_basic", {Cat::Bot, [](MeshBuilder& b) { Piernas(b, {0.25f, 0.35f, 0.65f, 1}, 0.15f); }}},
        {"mesh_bot_neon", {Cat::Bot,
         [](MeshBuilder& b) {
             Piernas(b, {0.1f, 0.1f, 0.12f, 1}, 0.15f);
             for (float s : {-1.0f, 1.0f}) b.Box({s * 0.185f, 0.5f, 0}, {0.02f, 0.7f, 0.06f}, {1, 0.3f, 0.75f, 1});
         }}},
        {"mesh_bot_cargo", {Cat::Bot,
         [](MeshBuilder& b) {
             Piernas(b, {0.6f, 0.55f, 0.35f, 1}, 0.58f);
             for (float s : {-1.0f, 1.0f}) b.Box({s * 0.19f, 0.7f, 0}, {0.04f, 0.12f, 0.12f}, {0.5f, 0.45f, 0.28f, 1});
         }}},
        {"mesh_bot_skirt", {Cat::Bot,
         [](MeshBuilder& b) {
             const Color falda{0.75f, 0.2f, 0.35f, 1};
             b.Box({0, 0.92f, 0}, {0.4f, 0.12f, 0.24f}, falda);
             b.Box({0, 0.76f, 0}, {0.5f, 0.22f, 0.32f}, falda);
             // The legs start at 0.7, inside the skirt, whose lower edge is at 0.65, so no gap
             // opens under the hem. Piernas is not used here because it would draw cloth round
             // each leg.
             for (float s : {-1.0f, 1.0f}) b.Capsule({s * 0.1f, 0.7f, 0}, {s * 0.1f, 0.15f, 0}, 0.07f, kPiel);
         }}},
        {"mesh_bot_locked", {Cat::Bot,
         [](MeshBuilder& b) {
             Piernas(b, {0.95f, 0.95f, 0.98f, 1}, 0.15f);
             for (float s : {-1.0f, 1.0f}) b.Box({s * 0.185f, 0.5f, 0}, {0.02f, 0.7f, 0.06f}, kOro);
         }}},
        {"mesh_bot_brand", {Cat::Bot,
         [](MeshBuilder& b) {
             Piernas(b, {0.08f, 0.3f, 0.32f, 1}, 0.15f);
             for (float s : {-1.0f, 1.0f}) b.Box({s * 0.1f, 0.6f, -0.085f}, {0.05f, 0.05f, 0.02f}, kBlanco);
         }}},
        // Shoes.
        {"mesh_feet_basic", {Cat::Feet, [](MeshBuilder& b) { Zapatos(b, kBlanco, {0.85f, 0.2f, 0.25f, 1}, 0.08f, 0.04f); }}},
        {"mesh_feet_storm", {Cat::Feet, [](MeshBuilder& b) { Zapatos(b, {0.3f, 0.35f, 0.5f, 1}, {0.15f, 0.15f, 0.2f, 1}, 0.32f, 0.05f); }}},
        {"mesh_feet_sandals", {Cat::Feet,
         [](MeshBuilder& b) {
             for (float s : {-1.0f, 1.0f}) {
                 b.Box({s * 0.1f, 0.015f, -0.03f}, {0.15f, 0.03f, 0.29f}, {0.5f, 0.32f, 0.18f, 1});
                 // The foot itself is drawn in skin colour: no other part of the rig supplies bare
                 // feet, so an open shoe has to bring its own.
                 b.Box({s * 0.1f, 0.06f, -0.03f}, {0.12f, 0.06f, 0.24f}, kPiel);
                 b.Box({s * 0.1f, 0.07f, -0.08f}, {0.13f, 0.03f, 0.05f}, {0.5f, 0.32f, 0.18f, 1});
             }
         }}},
        {"mesh_feet_platform", {Cat::Feet, [](MeshBuilder& b) { Zapatos(b, {0.12f, 0.1f, 0.14f, 1}, {1, 0.45f, 0.75f, 1}, 0.08f, 0.14f); }}},
        // Faces (with the bare head, or over it).
        {"mesh_face_empty", {Cat::Face, [](MeshBuilder& b) { Ojos(b); }}},
        {"mesh_face_glasses", {Cat::Face,
         [](MeshBuilder& b) {
             Ojos(b);
             for (float s : {-1.0f, 1.0f}) {
                 const float x = s * 0.065f, y = kCabezaY + 0.02f, z = -0.172f;
                 b.Box({x, y + 0.045f, z}, {0.1f, 0.015f, 0.015f}, kOjo);
                 b.Box({x, y - 0.045f, z}, {0.1f, 0.015f, 0.015f}, kOjo);
                 b.Box({x - 0.05f, y, z}, {0.015f, 0.1f, 0.015f}, kOjo);
                 b.Box({x + 0.05f, y, z}, {0.015f, 0.1f, 0.015f}, kOjo);
             }
         }}},
        {"mesh_face_neon_mask", {Cat::Face,
         [](MeshBuilder& b) {
             // Slightly larger than the bare head (0.19 against 0.17), so it encloses the head if
             // both are drawn. It carries its own neck and a visor in place of Ojos.
             b.Sphere({0, kCabezaY, 0}, {0.19f, 0.2f, 0.19f}, {0.2f, 0.9f, 0.95f, 1}, 10, 7);
             b.Box({0, kCabezaY + 0.02f, -0.17f}, {0.28f, 0.07f, 0.05f}, {1, 0.25f, 0.8f, 1});
             b.Capsule({0, 1.4f, 0}, {0, 1.48f, 0}, 0.06f, {0.15f, 0.6f, 0.65f, 1});
         }}},
        {"mesh_face_shades", {Cat::Face,
         [](MeshBuilder& b) {
             Ojos(b);
             b.Box({0, kCabezaY + 0.02f, -0.172f}, {0.27f, 0.07f, 0.02f}, {0.05f, 0.05f, 0.08f, 1});
         }}},
        // Hair.
        {"mesh_face_hair_gris", {Cat::Hair, [](MeshBuilder& b) { Gorro(b, {0.62f, 0.62f, 0.66f, 1}); }}},
        {"mesh_hair_blue", {Cat::Hair,
         [](MeshBuilder& b) {
             const Color azul{0.2f, 0.45f, 0.95f, 1};
             Gorro(b, azul);
             // Three spikes fan outward: i = -1 sits at x = -0.08 tilted +20 degrees, 0 stands
             // upright in the middle, and 1 sits at x = 0.08 tilted -20 degrees.
             for (int i = -1; i <= 1; ++i)
                 b.Box({0.08f * static_cast<float>(i), kCabezaY + 0.2f, 0}, {0.07f, 0.14f, 0.07f}, azul,
                       Quaternion::Euler({0, 0, -20.0f * static_cast<float>(i)}));
         }}},
        {"mesh_hair_pink", {Cat::Hair,
         [](MeshBuilder& b) {
             const Color rosa{1, 0.45f, 0.7f, 1};
             Gorro(b, rosa);
             for (float s : {-1.0f, 1.0f}) b.Sphere({s * 0.22f, kCabezaY - 0.06f, 0.05f}, {0.07f, 0.1f, 0.07f}, rosa, 8, 5);
         }}},
        {"mesh_hair_gold", {Cat::Hair,
         [](MeshBuilder& b) {
             Gorro(b, kOro);
             b.Box({0, kCabezaY + 0.19f, -0.06f}, {0.22f, 0.1f, 0.16f}, kOro, Quaternion::Euler({-25, 0, 0}));
         }}},
    };
    AgregarSets(formas);
    return formas;
    }();
    return formas;
}

// The outfit sets: each set's garments in its own two colours, one shape per
// garment, so a bot dressed in a set shows the whole set.
Color DeConjunto(conjuntos::Rgb c) { return {c.r, c.g, c.b, 1}; }
// Adds the garments of each set under names made from a prefix and the set's id. Assignment
// through operator[] replaces an entry that already has the name, so a set wins over the literal
// table, and the hair entries after the loop win over a face the loop made under the same name.
void AgregarSets(std::map<std::string, FormaDeRopa>& formas) {
    for (const conjuntos::Conjunto& s : conjuntos::kConjuntos) {
        const std::string id = s.id;
        const Color tela = DeConjunto(s.tela), acento = DeConjunto(s.acento);
        // Captured by value on purpose: the function lives on in the static map, long after `tela`
        // and `acento` of this loop turn are gone.
        formas["mesh_top_" + id] = {Cat::Top, [=](MeshBuilder& b) {
                                        Torso(b, tela, acento, true);
                                        b.Box({0, 1.3f, -0.125f}, {0.42f, 0.06f, 0.02f}, acento);
                                    }};
        formas["mesh_bot_" + id] = {Cat::Bot, [=](MeshBuilder& b) {
                                        Piernas(b, tela, 0.15f);
                                        b.Box({0, 0.96f, 0}, {0.42f, 0.05f, 0.26f}, acento);
                                    }};
        formas["mesh_feet_" + id] = {Cat::Feet, [=](MeshBuilder& b) { Zapatos(b, tela, acento, 0.12f, 0.05f); }};
        // The set with this id gets no face shape from the loop; its other three garments are
        // still added.
        if (id != conjuntos::kSinCara)
            formas["mesh_face_" + id] = {Cat::Face, [=](MeshBuilder& b) {
                                             Ojos(b);
                                             b.Box({0, kCabezaY + 0.02f, -0.165f}, {0.3f, 0.07f, 0.02f}, acento);
                                         }};
    }
    // These three names start with "mesh_face_" but are filed as Hair, so they are offered by the
    // Hair updater and can be worn together with a face garment.
    formas["mesh_face_hood_halloween_mk"] = {Cat::Hair, [](MeshBuilder& b) {
                                                 const Color capucha = DeConjunto(conjuntos::kCapuchaHalloween);
                                                 Gorro(b, capucha);
                                                 b.Sphere({0, kCabezaY + 0.02f, 0.04f}, {0.22f, 0.21f, 0.2f}, capucha, 10, 6);
                                             }};
    formas["mesh_face_dravent"] = {Cat::Hair, [](MeshBuilder& b) {
                                       const Color pelo = DeConjunto(conjuntos::kPeloDravent);
                                       Gorro(b, pelo);
                                       b.Box({0, kCabezaY + 0.16f, -0.08f}, {0.3f, 0.08f, 0.12f}, pelo,
                                             Quaternion::Euler({-30, 0, 0}));
                                   }};
    formas["mesh_face_beanie_velmarino"] = {Cat::Hair, [](MeshBuilder& b) {
                                                const Color lana = DeConjunto(conjuntos::kGorroVelmarino);
                                                b.Sphere({0, kCabezaY + 0.1f, 0.02f}, {0.19f, 0.13f, 0.18f}, lana, 10, 6);
                                                b.Sphere({0, kCabezaY + 0.25f, 0.02f}, {0.05f, 0.05f, 0.05f}, kBlanco, 6, 4);
                                            }};
}

// The rig's own parts: bare head, earrings, the hand variants, trophy, pet.
const std::map<std::string, Forma>& Partes() {
    // Body parts are modelled at their final place on the avatar, with the floor at y = 0, so Rig
    // can add them without offsets. The trophy also stands on y = 0, while the pet is centred on
    // its own origin. Rig forms the hand names as "zun_manos_" plus the variant, so each variant
    // listed there needs an entry here.
    static const std::map<std::string, Forma> partes = {
        {"zun_cabeza",
         [](MeshBuilder& b) {
             b.Sphere({0, kCabezaY, 0}, {0.17f, 0.18f, 0.17f}, kPiel, 10, 7);
             b.Capsule({0, 1.4f, 0}, {0, 1.48f, 0}, 0.06f, kPiel);
             for (float s : {-1.0f, 1.0f}) b.Sphere({s * 0.17f, kCabezaY, 0.01f}, {0.03f, 0.045f, 0.03f}, kPiel, 6, 4);
         }},
        {"zun_aretes",
         [](MeshBuilder& b) {
             for (float s : {-1.0f, 1.0f}) b.Sphere({s * 0.18f, kCabezaY - 0.07f, 0.01f}, {0.02f, 0.02f, 0.02f}, kOro, 6, 4);
         }},
        {"zun_manos", [](MeshBuilder& b) { Manos(b, kPiel); }},
        {"zun_manos_arlequin",
         [](MeshBuilder& b) {
             Manos(b, {0.9f, 0.15f, 0.2f, 1}, 0.065f);
             for (float s : {-1.0f, 1.0f}) b.Box({s * 0.33f, 0.92f, -0.04f}, {0.05f, 0.05f, 0.05f}, {1, 0.85f, 0.2f, 1});
         }},
        {"zun_manos_dravent", [](MeshBuilder& b) { Manos(b, {0.08f, 0.08f, 0.1f, 1}, 0.07f); }},
        {"zun_manos_tesmuro", [](MeshBuilder& b) { Manos(b, {0.25f, 0.7f, 0.3f, 1}, 0.08f); }},
        {"zun_manos_halloween", [](MeshBuilder& b) { Manos(b, {1, 0.5f, 0.1f, 1}, 0.07f); }},
        {"zun_manos_visualizer", [](MeshBuilder& b) { Manos(b, {0.3f, 1, 0.95f, 1}, 0.07f); }},
        {"zun_manos_mansion", [](MeshBuilder& b) { Manos(b, kBlanco, 0.068f); }},
        {"zun_trofeo",
         [](MeshBuilder& b) {
             b.Box({0, 0.04f, 0}, {0.2f, 0.08f, 0.2f}, {0.45f, 0.3f, 0.15f, 1});
             b.Capsule({0, 0.1f, 0}, {0, 0.22f, 0}, 0.025f, kOro);
             b.Sphere({0, 0.32f, 0}, {0.11f, 0.1f, 0.11f}, kOro, 8, 5);
             for (float s : {-1.0f, 1.0f}) b.Sphere({s * 0.12f, 0.34f, 0}, {0.03f, 0.05f, 0.02f}, kOro, 6, 4);
         }},
        {"zun_mascota",
         [](MeshBuilder& b) {
             const Color lila{0.6f, 0.45f, 0.95f, 1};
             b.Sphere({0, 0, 0}, {0.13f, 0.12f, 0.13f}, lila, 10, 6);
             b.Sphere({0, -0.03f, -0.07f}, {0.08f, 0.07f, 0.07f}, {0.85f, 0.8f, 1, 1}, 8, 5);
             for (float s : {-1.0f, 1.0f}) {
                 b.Sphere({s * 0.08f, 0.12f, 0}, {0.035f, 0.06f, 0.035f}, lila, 6, 4);
                 b.Sphere({s * 0.045f, 0.03f, -0.12f}, {0.022f, 0.028f, 0.015f}, kOjo, 6, 4);
             }
         }},
    };
    return partes;
}

// `forma` must hold a function: calling an empty std::function throws std::bad_function_call.
std::shared_ptr<Mesh> Construir(const std::string& name, const Forma& forma) {
    MeshBuilder b;
    forma(b);
    return b.BuildShared(name);
}

// An item whose mesh name has no shape of its own still shows: a plain shape
// of its category in a colour taken from its name.
Forma FormaGenerica(Cat c, const std::string& name) {
    // The hash picks one value per channel, and 8633 is 97 * 89, so each channel uses a different
    // part of it. Channels stay between 0.3 and 0.9, neither black nor white. For h = 10000 the
    // remainders are 9, 14 and 1, giving about 0.36, 0.39 and 0.31.
    size_t h = std::hash<std::string>{}(name);
    Color color{0.3f + 0.6f * static_cast<float>(h % 97) / 97.0f, 0.3f + 0.6f * static_cast<float>((h / 97) % 89) / 89.0f,
                0.3f + 0.6f * static_cast<float>((h / 8633) % 83) / 83.0f, 1};
    switch (c) {
        case Cat::Top: return [color](MeshBuilder& b) { Torso(b, color, color, true); };
        case Cat::Bot: return [color](MeshBuilder& b) { Piernas(b, color, 0.15f); };
        case Cat::Feet: return [color](MeshBuilder& b) { Zapatos(b, color, kOjo, 0.08f, 0.04f); };
        case Cat::Face: return [](MeshBuilder& b) { Ojos(b); };
        case Cat::Hair: return [color](MeshBuilder& b) { Gorro(b, color); };
    }
    // Reached only for a value outside the cases above. The empty function would make Construir
    // throw, so a new category needs its own case in the switch.
    return {};
}

std::shared_ptr<Mesh> Malla(const std::string& name) {
    RegistrarMallasDeAvatar();
    return MeshLibrary::Find(name);
}

// Creates a new material on every call, so a colour or glow set on one renderer's material does
// not spread to the other garments. The glow starts black and at zero power.
std::shared_ptr<Material> MaterialAvatar(const std::string& name) {
    auto m = std::make_shared<Material>(name, "avatar");
    m->SetColor(kBaseColor, Color::White());
    m->SetColor(SkinnedMeshRenderer::kGlowColor, Color::Black());
    m->SetFloat(SkinnedMeshRenderer::kGlowPower, 0);
    return m;
}

// `mesh` may be null: Actualizador uses that for the parent object of the on/off categories, which
// draws nothing itself.
SkinnedMeshRenderer* Render(GameObject* o, std::shared_ptr<Mesh> mesh, const std::string& material) {
    return o->AddComponentWith<SkinnedMeshRenderer>([&](SkinnedMeshRenderer& r) {
        r.sharedMesh = std::move(mesh);
        r.sharedMaterial = MaterialAvatar(material);
    });
}

SkinnedMeshRenderer* Parte(GameObject* parent, const std::string& name, const std::string& mesh) {
    return Render(GameObject::Create(name, parent), Malla(mesh), "zun_" + name);
}

// Returns a reference, so the answer for a catalogue that is not there yet has to be a static
// empty list; a local one would dangle. Callers can loop over the result without a null check.
const RopaList::Lista& ItemsDe(Cat c) {
    static const RopaList::Lista vacia;
    const RopaList* lista = GlobalData::RopaList();
    return lista ? lista->Item(c) : vacia;
}

// The first item's mesh is the renderer's mesh at creation: the rig never
// shows bare where an item has no shape.
void Actualizador(GameObject* cuerpo, Cat c, SkinUpdater::Player player, const std::string& name) {
    // Faces and hair get one child renderer per mesh, to be switched on and off, while the other
    // three categories keep a single renderer whose mesh is replaced. This flag decides both the
    // objects built below and the mode handed to SkinUpdater, and the two must agree.
    const bool prendeApaga = c == Cat::Face || c == Cat::Hair;
    GameObject* o = GameObject::Create(name, cuerpo);
    // Every mesh the category may show: the shapes made for it and whatever
    // else the catalogue names, the first catalogue item's first.
    std::vector<std::string> mallas;
    // Skips empty names and repeats and keeps the first occurrence, so the order of the calls
    // fixes the order of the list. Items naming neon, basic, neon give neon, basic, and then the
    // remaining shapes in the map's alphabetical order.
    auto agregar = [&](const std::string& m) {
        if (!m.empty() && std::find(mallas.begin(), mallas.end(), m) == mallas.end()) mallas.push_back(m);
    };
    for (const auto& item : ItemsDe(c))
        if (item) agregar(item->mesh);
    for (const auto& [malla, forma] : Formas())
        if (forma.categoria == c) agregar(malla);
    if (prendeApaga) {
        Render(o, nullptr, "zun_" + name);
        // Each child object is named after its mesh, which ties it to the catalogue's mesh name.
        // No child is chosen for display at this point.
        for (const std::string& m : mallas) Render(GameObject::Create(m, o), Malla(m), "zun_" + m);
    } else {
        Render(o, mallas.empty() ? nullptr : Malla(mallas.front()), "zun_" + name);
    }
    // Added after the renderers, so they already exist on this object and its children when the
    // updater is set up.
    o->AddComponentWith<SkinUpdater>([&](SkinUpdater& u) {
        u.categoria = c;
        u.modo = prendeApaga ? SkinUpdater::Modo::PrendeApaga : SkinUpdater::Modo::ReemplazaMesh;
        u.player = player;
    });
}

// Moves, turns and squashes a body by the animator's state: each state of the
// avatar's graph has a little motion of its own, so the window shows it.
class PosePorEstado : public Component {
public:
    // The pose tables fill this struct by position, so the order of the fields is part of its use:
    // a field inserted in the middle would silently shift the numbers in every table. New fields
    // belong at the end, with a default.
    struct Pose {
        std::string estado;
        float balanceo = 0;  // degrees of sway about z
        float giro = 0;      // degrees about y over the state
        float salto = 0;     // height of the hops
        int saltos = 1;
        float agache = 0;    // fraction of height lost at the middle
        float inclinacion = 0;  // degrees forward
    };
    PosePorEstado() { wantsUpdate_ = false; }
    Ref<Animator> animator;
    Ref<GameObject> cuerpo;
    std::vector<Pose> poses;

protected:
    void LateUpdate() override {
        Animator* a = animator.Get();
        GameObject* c = cuerpo.Get();
        // Without an animator, a body or a controller the body simply keeps its last transform.
        if (!a || !c || !a->controller()) return;
        const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo();
        const float t = AvanceDeEstado(info);
        const float pi = std::numbers::pi_v<float>;
        // Starts from the rest pose on every frame, so a state with no entry in `poses` stands
        // still and upright, and nothing carries over from the state before.
        Vector3 pos{}, euler{};
        float sy = 1;
        for (const Pose& p : poses) {
            if (!info.IsName(p.estado)) continue;
            // Two full sways per pass of the state: at t = 0.125 the body leans by the whole
            // `balanceo`, and at t = 0.5 it is upright again.
            euler.z = p.balanceo * std::sin(2 * pi * t * 2);
            euler.y = p.giro * t;
            euler.x = p.inclinacion * std::sin(pi * t);
            // The absolute value turns every half wave into a hop above the floor. With `saltos` =
            // 2 the peaks come at t = 0.25 and 0.75, and the body touches down at 0, 0.5 and 1.
            pos.y = p.salto * std::fabs(std::sin(pi * t * static_cast<float>(p.saltos)));
            // Deepest at the middle of the state: "ninja" with 0.25 shrinks the body to 0.75 of
            // its height at t = 0.5. Scaling works from the body's origin, which for the avatar is
            // at its feet, so the feet stay on the floor.
            sy = 1 - p.agache * std::sin(pi * t);
        }
        // Overwrites the local transform completely each frame. Any lasting placement, turn or
        // scale therefore belongs on the parent object; set on the body, it would be lost on the
        // next LateUpdate.
        c->transform().localPosition = pos;
        c->transform().localRotation = Quaternion::Euler(euler);
        c->transform().localScale = {1, sy, 1};
    }
};

// The menu avatar's graph: idle poses and fun animations alternate through
// the state hooks (a fun trigger waits for the idle to end unless
// "interrupt" is set); the extra states answer the driver's own triggers.
std::shared_ptr<AnimatorController> GrafoMenu() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "ZunMenu";
    for (const char* p : {"interrupt", "online_bool"}) c->AddParameter(p, AnimatorParameterType::Bool);
    static const char* const kIdles[] = {"idle_basic", "idle_cruza", "idle_cintura"};
    static const char* const kFun[] = {"ola", "ninja", "grulla", "hora", "mano", "vuelta", "aplauso"};
    static const char* const kExtra[] = {"festejo", "disparo", "pelea", "idle_online", "vestuario"};
    // Every state also gets a trigger of the same name further down, which lets the transition
    // loops use one string for both the target state and its condition.
    for (const char* s : kIdles) c->AddState(s, 2.5f, true);
    for (const char* s : kFun) c->AddState(s, 1.6f);
    c->AddState("festejo", 1.8f);
    c->AddState("disparo", 0.8f);
    c->AddState("pelea", 1.2f, true);
    c->AddState("idle_online", 2.0f, true);
    c->AddState("vestuario", 1.2f);
    for (const char* s : kIdles) c->AddParameter(s, AnimatorParameterType::Trigger);
    for (const char* s : kFun) c->AddParameter(s, AnimatorParameterType::Trigger);
    for (const char* s : kExtra) c->AddParameter(s, AnimatorParameterType::Trigger);
    // An empty source name stands for any state, so these five can start from wherever the graph
    // is, including from one another.
    for (const char* e : kExtra) c->AddTransition("", e).If(e);
    // A tap on the avatar ("interrupt") cuts any menu pose short, but never
    // the online staging's poses.
    std::vector<const char*> cortables(std::begin(kIdles), std::end(kIdles));
    cortables.insert(cortables.end(), std::begin(kFun), std::end(kFun));
    for (const char* e : {"festejo", "disparo", "vestuario"}) cortables.push_back(e);
    for (const char* desde : cortables)
        for (const char* f : kFun)
            if (std::string(desde) != f) c->AddTransition(desde, f).If(f).If("interrupt");
    // Without "interrupt", a fun trigger set during an idle takes effect only when the idle has
    // played through. Fun poses return to an idle in the same way, and there is no direct path
    // from one idle to another.
    for (const char* i : kIdles)
        for (const char* f : kFun) c->AddTransition(i, f).If(f).ExitTime(1);
    for (const char* f : kFun)
        for (const char* i : kIdles) c->AddTransition(f, i).If(i).ExitTime(1);
    // "pelea" and "idle_online" are left out on purpose: an idle trigger does not end them, only
    // another of the five extra states does.
    for (const char* e : {"festejo", "disparo", "vestuario"})
        for (const char* i : kIdles) c->AddTransition(e, i).If(i).ExitTime(1);
    return c;
}

// Names must match the states in GrafoMenu exactly, because PosePorEstado finds the entry by name
// and a misspelt one just leaves the body at rest. Values are sway, turn, hop height, hop count,
// squash and lean. A turn of 360 ends where it began, so there is no jump on leaving the state.
std::vector<PosePorEstado::Pose> PosesMenu() {
    return {{"idle_basic", 2, 0, 0.01f, 2},      {"idle_cruza", 1, 0, 0, 1, 0.02f},
            {"idle_cintura", 4, 0, 0, 1},         {"ola", 10, 0, 0, 1},
            {"ninja", 0, 0, 0, 1, 0.25f},         {"grulla", 0, 0, 0.05f, 1, 0, 12},
            {"hora", 0, 40, 0, 1},                {"mano", 6, 0, 0.08f, 2},
            {"vuelta", 0, 360, 0.05f, 1},         {"aplauso", 0, 0, 0.08f, 3},
            {"festejo", 0, 360, 0.3f, 2},         {"disparo", 0, 0, 0, 1, 0.05f, 20},
            {"pelea", 6, 0, 0.05f, 2, 0.1f},      {"idle_online", 3, 0, 0, 1},
            {"vestuario", 0, 360, 0.05f, 1}};
}

std::shared_ptr<AnimatorController> GrafoMascota() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Mascota";
    c->AddState("Idle", 1.5f, true);
    for (const char* s : {"Dance", "Wink", "Spin", "Celebrate", "Lose"}) {
        c->AddParameter(s, AnimatorParameterType::Trigger);
        c->AddState(s, 1.0f);
        c->AddTransition("", s).If(s);
    }
    c->AddParameter("StayInLose", AnimatorParameterType::Bool);
    c->AddState("Triste", 1.0f, true);
    // "Lose" has two exits due at the same moment, its end. The one to "Triste" is added ahead of
    // the plain return to "Idle" in the loop below; keep that order, since both conditions hold
    // while StayInLose is set.
    c->AddTransition("Lose", "Triste").If("StayInLose").ExitTime(1);
    c->AddTransition("Triste", "Idle").IfNot("StayInLose");
    for (const char* s : {"Dance", "Wink", "Spin", "Celebrate", "Lose"}) c->AddTransition(s, "Idle").ExitTime(1);
    return c;
}

// Shared by the player and the rival. For the rival, `rig`, `anim` and `pet` in the result stay
// null, and its manager is found as a component of `raiz`.
AvatarConstruido Rig(GameObject* parent, Vector3 pos, float escala, bool enMenu, bool rival) {
    RegistrarMallasDeAvatar();
    AvatarConstruido out;
    GameObject* raiz = GameObject::Create(rival ? "ZunRival" : "Zun", parent);
    raiz->transform().localPosition = pos;
    raiz->transform().localScale = {escala, escala, escala};
    out.raiz = raiz;
    // The rig's references come first, so every updater below finds it.
    RivalMeshManager* rivalRig = rival ? raiz->AddComponent<RivalMeshManager>() : nullptr;
    ZunMeshReferences* rig = rival ? nullptr : raiz->AddComponent<ZunMeshReferences>();
    // The body is a separate object under the root because PosePorEstado rewrites its transform
    // every frame, while the root keeps the position and scale set above.
    GameObject* cuerpo = GameObject::Create("Cuerpo", raiz);
    out.cuerpo = cuerpo;
    const SkinUpdater::Player player = rival ? SkinUpdater::Player::RivalPlayer : SkinUpdater::Player::MyPlayer;
    SkinnedMeshRenderer* cabeza = Parte(cuerpo, "Cabeza", "zun_cabeza");
    SkinnedMeshRenderer* aretes = Parte(cuerpo, "Aretes", "zun_aretes");
    GameObject* manos = GameObject::Create("Manos", cuerpo);
    SkinnedMeshRenderer* basicas = Parte(manos, "Basicas", "zun_manos");
    SkinnedMeshRenderer* v[6];
    static const char* const kVariantes[] = {"arlequin", "dravent", "tesmuro", "halloween", "visualizer", "mansion"};
    for (int i = 0; i < 6; ++i) {
        v[i] = Parte(manos, kVariantes[i], std::string("zun_manos_") + kVariantes[i]);
        // Only the basic hands are left enabled; otherwise all seven pairs would be drawn in the
        // same place.
        v[i]->SetEnabled(false);
    }
    // The generic parameter lets one body fill both reference classes, which use the same member
    // names. The indexes follow the order of kVariantes, so reordering that list means changing
    // these lines too.
    auto wire = [&](auto& r) {
        r.meshHeadBasic = cabeza;
        r.meshEarrings1 = aretes;
        r.meshHands = basicas;
        r.meshHandsArlequin = v[0];
        r.meshHandsDravent = v[1];
        r.meshHandsTesmuro = v[2];
        r.meshHandsHalloweenMk = v[3];
        r.meshHandsVisualizer = v[4];
        r.meshHandsMansion = v[5];
    };
    // Attached to the root and not to the body, so the trophy stays on the floor while the avatar
    // hops, sways or spins.
    GameObject* trofeo = GameObject::Create("Trofeo", raiz);
    trofeo->transform().localPosition = {0.42f, 0, -0.05f};
    Render(trofeo, Malla("zun_trofeo"), "zun_trofeo");
    if (rivalRig) {
        wire(*rivalRig);
        rivalRig->trophy = trofeo;
        trofeo->SetActive(false);
    } else {
        wire(*rig);
        rig->trophy = trofeo;
    }
    // Outfit updaters, after the references they dress.
    Actualizador(cuerpo, Cat::Top, player, "Top");
    Actualizador(cuerpo, Cat::Bot, player, "Bot");
    Actualizador(cuerpo, Cat::Feet, player, "Feet");
    Actualizador(cuerpo, Cat::Face, player, "Face");
    Actualizador(cuerpo, Cat::Hair, player, "Hair");

    auto* animator = raiz->AddComponent<Animator>();
    if (enMenu) {
        animator->SetController(GrafoMenu());
        // These names repeat the lists in GrafoMenu and have to stay equal to them, because the
        // hooks pick out states by name.
        static const char* const kIdles[] = {"idle_basic", "idle_cruza", "idle_cintura"};
        static const char* const kFun[] = {"ola", "ninja", "grulla", "hora", "mano", "vuelta", "aplauso"};
        raiz->AddComponentWith<OnAnimIdle>([&](OnAnimIdle& h) { h.estados.assign(std::begin(kIdles), std::end(kIdles)); });
        raiz->AddComponentWith<OnAnimFun>([&](OnAnimFun& h) { h.estados.assign(std::begin(kFun), std::end(kFun)); });
        raiz->AddComponentWith<OnAnimExtra>([&](OnAnimExtra& h) {
            // The flag is true for exactly the three states that GrafoMenu plays once and links
            // back to the idles; the two online poses have it false.
            h.estados = {{"festejo", true}, {"disparo", true}, {"vestuario", true}, {"pelea", false}, {"idle_online", false}};
        });
        raiz->AddComponentWith<PosePorEstado>([&](PosePorEstado& p) {
            p.animator = animator;
            p.cuerpo = cuerpo;
            p.poses = PosesMenu();
        });
        if (!rival) out.anim = raiz->AddComponent<AnimZunMenu>();
    } else {
        // In a level the avatar hops on a hit and shakes on a miss.
        animator->SetController(GrafoDeDisparos("NotaZun", "Idle", {{"note_hit", "Hit", 0.25f}, {"note_miss", "Miss", 0.4f}}));
        raiz->AddComponentWith<PosePorEstado>([&](PosePorEstado& p) {
            p.animator = animator;
            p.cuerpo = cuerpo;
            p.poses = {{"Idle", 2, 0, 0.01f, 2}, {"Hit", 0, 0, 0.12f, 1}, {"Miss", 12, 0, 0, 1, 0.1f}};
        });
    }
    // Null for the rival, which therefore gets neither a pet nor an online position.
    if (rig) {
        rig->anim = out.anim;
        GameObject* lugar = GameObject::Create("LugarMascota", parent);
        // The pet and its spot are children of `parent`, not of the scaled root, so the offset is
        // multiplied by `escala` by hand. At 0.45 the spot is 0.225 to the left, 0.1575 up and
        // 0.045 to the front of the avatar.
        lugar->transform().localPosition = pos + Vector3{-0.5f * escala, 0.35f * escala, -0.1f * escala};
        GameObject* mascota = GameObject::Create("Mascota", parent);
        mascota->transform().localPosition = lugar->transform().localPosition;
        mascota->transform().localScale = {escala, escala, escala};
        // The visible pet hangs below the object that carries PetController, so the pose animation
        // on the figure and the placement of the pet itself do not overwrite each other.
        GameObject* figura = GameObject::Create("Figura", mascota);
        Render(figura, Malla("zun_mascota"), "zun_mascota");
        auto* animPet = mascota->AddComponent<Animator>();
        animPet->SetController(GrafoMascota());
        mascota->AddComponentWith<PosePorEstado>([&](PosePorEstado& p) {
            p.animator = animPet;
            p.cuerpo = figura;
            p.poses = {{"Idle", 0, 0, 0.03f, 1}, {"Dance", 15, 0, 0.05f, 2}, {"Wink", 0, 0, 0, 1, 0.3f},
                       {"Spin", 0, 360, 0, 1},    {"Celebrate", 0, 360, 0.25f, 2}, {"Lose", 0, 0, 0, 1, 0.4f},
                       {"Triste", 0, 0, 0, 1, 0.3f, 30}};
        });
        out.pet = mascota->AddComponentWith<PetController>([&](PetController& p) {
            p._pointToAvoid = raiz;
            p._mySpot = lugar;
            p._animator = animPet;
            if (!enMenu) {
                // Close round the avatar and over the floor, clear of the highway.
                p._orbitDistance = 0.35f * escala / 0.45f;
                p._amplitude = 0.08f;
                p._movementSpeed = 1.2f;
            }
        });
        rig->pet = out.pet;
        rig->onlinePosition = GameObject::Create("PosicionOnline", parent);
        // For the vote it keeps its place at the left of the menu's framing
        // and turns toward the rival across the songs.
        rig->onlinePosition->transform().localPosition = pos + Vector3{0.1f * escala, 0, 0};
    }
    out.rig = rig;
    return out;
}

}  // namespace

bool TieneFormaPropia(const std::string& mesh) { return Formas().count(mesh) != 0; }

void RegistrarMallasDeAvatar() {
    for (const auto& [name, forma] : Partes())
        if (!MeshLibrary::Find(name)) MeshLibrary::Register(Construir(name, forma));
    const RopaList* lista = GlobalData::RopaList();
    for (const auto& [name, forma] : Formas())
        if (!MeshLibrary::Find(name)) MeshLibrary::Register(Construir(name, forma.forma));
    if (!lista) return;
    for (int c = 0; c < RopaData::kCategorias; ++c)
        for (const auto& item : lista->Item(static_cast<Cat>(c)))
            if (item && !item->mesh.empty() && !MeshLibrary::Find(item->mesh))
                MeshLibrary::Register(Construir(item->mesh, FormaGenerica(item->categoria, item->mesh)));
}

AvatarConstruido ConstruirAvatar(GameObject* parent, Vector3 pos, float escala, bool enMenu) {
    return Rig(parent, pos, escala, enMenu, false);
}

RivalMeshManager* ConstruirAvatarRival(GameObject* parent, Vector3 pos, float escala) {
    // The rival is built with the menu graph and poses but without AnimZunMenu, which Rig adds for
    // the player only.
    AvatarConstruido a = Rig(parent, pos, escala, true, true);
    return a.raiz ? a.raiz->GetComponent<RivalMeshManager>() : nullptr;
}

}  // namespace game
