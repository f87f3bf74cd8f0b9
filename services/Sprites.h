#pragma once
// The names of the game's sprites. An image shows one by naming it
// (`image->sprite = sprites::kMoneda`); the build's art tool (tools/zq_art)
// draws every name listed in kTodos, and fails the build when one has no
// drawing. A scene that needs a new picture adds its name here and its drawing
// there.
namespace game::sprites {

inline constexpr const char* kMoneda = "moneda";  // a gold coin
inline constexpr const char* kOro = "oro";        // the same coin, as the catalogues name it
inline constexpr const char* kGema = "gema";
inline constexpr const char* kGemas = "gemas";
inline constexpr const char* kEstrellaActiva = "estrella_activa";
inline constexpr const char* kEstrellaInactiva = "estrella_inactiva";
inline constexpr const char* kEstrellaGanada = "estrella_ganada";
inline constexpr const char* kEstrellaGris = "estrella_gris";
inline constexpr const char* kEscudo = "escudo";
inline constexpr const char* kEscudoOn = "escudo_on";
inline constexpr const char* kEscudoOff = "escudo_off";
inline constexpr const char* kCandado = "candado";
inline constexpr const char* kJugar = "jugar";
inline constexpr const char* kJugarBloqueado = "jugar_bloqueado";  // a play button that cannot be pressed
inline constexpr const char* kPausa = "pausa";
inline constexpr const char* kRepetir = "repetir";
inline constexpr const char* kMenu = "menu";
inline constexpr const char* kSiguiente = "siguiente";  // turned half round, it points back
inline constexpr const char* kCerrar = "cerrar";
inline constexpr const char* kCofre = "cofre";
inline constexpr const char* kTrofeo = "trofeo";
inline constexpr const char* kRegalo = "regalo";
inline constexpr const char* kInsignia = "insignia";  // the "something new" dot
inline constexpr const char* kFlechaOn = "flecha_on";
inline constexpr const char* kFlechaOff = "flecha_off";
inline constexpr const char* kMedallaOro = "medalla_oro";
inline constexpr const char* kMedallaPlata = "medalla_plata";
inline constexpr const char* kMedallaBronce = "medalla_bronce";
inline constexpr const char* kPuntoCero = "puntoCero";  // the highway's hit-line marker
inline constexpr const char* kLogo = "logo";
inline constexpr const char* kSalir = "salir";  // the quit question's picture
inline constexpr const char* kFondoMenu = "fondo_menu";
inline constexpr const char* kRiel = "riel";  // one rail with its hit button, for pictures of a highway
// The challenge catalogue's card pictures (content/data/challenges.json).
inline constexpr const char* kHeaderTormenta = "header_tormenta";
inline constexpr const char* kHeaderNeon = "header_neon";
inline constexpr const char* kHeaderSecreto = "header_secreto";
inline constexpr const char* kHeaderSecretoAnim = "header_secreto_anim";
inline constexpr const char* kLogoNeon = "logo_neon";
inline constexpr const char* kLogoSecreto = "logo_secreto";
inline constexpr const char* kVideo = "video";          // a rewarded video: what a button that plays one shows
inline constexpr const char* kDegradado = "degradado";  // white fading down to clear, for a backdrop's gradient
inline constexpr const char* kLogoMarca = "logo_marca";  // the collaboration brand's badge on its garments

inline constexpr const char* kTodos[] = {
    kMoneda, kOro, kGema, kGemas, kEstrellaActiva, kEstrellaInactiva, kEstrellaGanada, kEstrellaGris,
    kEscudo, kEscudoOn, kEscudoOff, kCandado, kJugar, kJugarBloqueado, kPausa, kRepetir, kMenu, kSiguiente, kCerrar,
    kCofre, kTrofeo, kRegalo, kInsignia, kFlechaOn, kFlechaOff, kMedallaOro, kMedallaPlata,
    kMedallaBronce, kPuntoCero, kLogo, kSalir, kFondoMenu, kRiel, kHeaderTormenta, kHeaderNeon,
    kHeaderSecreto, kHeaderSecretoAnim, kLogoNeon, kLogoSecreto, kVideo, kDegradado, kLogoMarca,
    // The online songs' covers (content/data/online_songs.json).
    "thumb_amanecer", "thumb_brisa", "thumb_neon", "thumb_tormenta",
    // The rank ladder's badges (content/data/ranks.json).
    "rank_icon_1", "rank_icon_2", "rank_icon_3", "rank_icon_4", "rank_icon_5", "rank_icon_6", "rank_icon_7",
    "rank_icon_8",
    // The outfit catalogue's garment previews (content/data/outfits.json).
    "preview_top_basic", "preview_top_neon", "preview_top_stripes", "preview_top_star", "preview_top_brand",
    "preview_top_video", "preview_top_old", "preview_bot_basic", "preview_bot_neon", "preview_bot_cargo",
    "preview_bot_skirt", "preview_bot_locked", "preview_bot_brand", "preview_feet_basic", "preview_feet_storm",
    "preview_feet_sandals", "preview_feet_platform", "preview_face_empty", "preview_face_glasses",
    "preview_face_neon_mask", "preview_face_shades", "preview_face_hair_gris", "preview_hair_blue",
    "preview_hair_pink", "preview_hair_gold",
    // The outfit sets' previews (content/scenes/ConjuntosDeRopa.h).
    "preview_top_carvelo", "preview_bot_carvelo", "preview_feet_carvelo", "preview_face_carvelo",
    "preview_top_carvelo_arlequin", "preview_bot_carvelo_arlequin", "preview_feet_carvelo_arlequin",
    "preview_face_carvelo_arlequin", "preview_top_ombrial", "preview_bot_ombrial", "preview_feet_ombrial",
    "preview_face_ombrial", "preview_top_pindralo", "preview_bot_pindralo", "preview_feet_pindralo",
    "preview_face_pindralo", "preview_top_lusparo", "preview_bot_lusparo", "preview_feet_lusparo",
    "preview_face_lusparo", "preview_top_traje_spotify", "preview_bot_traje_spotify", "preview_feet_traje_spotify",
    "preview_face_traje_spotify", "preview_top_dravent", "preview_bot_dravent", "preview_feet_dravent",
    "preview_top_tesmuro", "preview_bot_tesmuro", "preview_feet_tesmuro", "preview_face_tesmuro",
    "preview_top_fostrel", "preview_bot_fostrel", "preview_feet_fostrel", "preview_face_fostrel",
    "preview_top_velmarino", "preview_bot_velmarino", "preview_feet_velmarino", "preview_face_velmarino",
    "preview_top_halloween_mk", "preview_bot_halloween_mk", "preview_feet_halloween_mk",
    "preview_face_halloween_mk", "preview_face_hood_halloween_mk", "preview_face_dravent",
    "preview_face_beanie_velmarino",
    // The brand popup's pictures of the avatar wearing a set, named after the set's top.
    "zun_top_brand",
};

}  // namespace game::sprites
