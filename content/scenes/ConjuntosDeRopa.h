#pragma once
// The outfit sets of the catalogue, each in its own two colours: the avatar's
// meshes and the art tool's garment previews are drawn from this one table,
// so a set looks the same on the avatar and on its slot.
namespace game::conjuntos {

struct Rgb {
    float r, g, b;
};
struct Conjunto {
    const char* id;  // the garments are "top_<id>", "bot_<id>", "feet_<id>", "face_<id>"
    Rgb tela, acento;
};

inline constexpr Conjunto kConjuntos[] = {
    {"carvelo", {0.55f, 0.1f, 0.12f}, {0.95f, 0.8f, 0.3f}},
    {"carvelo_arlequin", {0.85f, 0.2f, 0.3f}, {0.15f, 0.2f, 0.6f}},
    {"ombrial", {0.12f, 0.12f, 0.14f}, {0.55f, 0.55f, 0.6f}},
    {"pindralo", {0.2f, 0.55f, 0.3f}, {0.95f, 0.9f, 0.75f}},
    {"lusparo", {0.95f, 0.75f, 0.2f}, {0.4f, 0.2f, 0.1f}},
    {"traje_spotify", {0.1f, 0.1f, 0.1f}, {0.2f, 0.85f, 0.4f}},
    {"dravent", {0.35f, 0.15f, 0.55f}, {0.9f, 0.9f, 0.95f}},
    {"tesmuro", {0.6f, 0.45f, 0.3f}, {0.25f, 0.2f, 0.15f}},
    {"fostrel", {0.2f, 0.6f, 0.85f}, {1, 1, 1}},
    {"velmarino", {0.1f, 0.25f, 0.45f}, {0.9f, 0.35f, 0.2f}},
    {"halloween_mk", {0.95f, 0.45f, 0.05f}, {0.08f, 0.06f, 0.08f}},
};
// The set whose head piece is its hair has no face piece of its own.
inline constexpr const char* kSinCara = "dravent";

// The head pieces worn in place of hair.
inline constexpr Rgb kCapuchaHalloween{0.95f, 0.45f, 0.05f};
inline constexpr Rgb kPeloDravent{0.9f, 0.9f, 0.95f};
inline constexpr Rgb kGorroVelmarino{0.9f, 0.35f, 0.2f};

}  // namespace game::conjuntos
