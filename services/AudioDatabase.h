#pragma once
// The sound library: one row per sound id, with its clip and how it plays.
// The rows are content ("sounds"); clips are the WAV files generated into the
// build tree.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace game {

enum class AudioId {
    MainMenu = 0,
    MenuBotones = 1,
    EquiparRopa = 2,
    SlideDerecha = 3,
    SlideIzquierda = 4,
    PlayDisparo = 5,
    JuntarMonedas = 6,
    ObtuvoBonus2 = 7,
    ObtuvoBonus3 = 8,
    ObtuvoBonus4 = 9,
    PerdioBonus = 10,
    SettingsButton = 11,
    CategoriaRopaBotones = 12,
    TransicionIn = 13,
    TituloGraffiti = 14,
    PerdioNota = 15,
    EquiparRopaYaEquipada = 16,
    TransicionOut = 17,
    CofreLoop = 18,
    CofreOpen = 19,
    PopWinAnim = 20,
    EstrellaPop1 = 21,
    EstrellaPop2 = 22,
    EstrellaPop3 = 23,
    EstrellaPop4 = 24,
    EstrellaPop5 = 25,
    CofreStart = 26,
    EstrellaGame1 = 27,
    EstrellaGame2 = 28,
    EstrellaGame3 = 29,
    EstrellaGame4 = 30,
    EstrellaGame5 = 31,
    PopOptionsOpen = 32,
    ObjetivoCompletado = 33,
    Rebobinar = 34,
    PopReviviste = 35,
    PopPause = 36,
    ObjetivoStart = 37,
    PvpMatchAnimation = 38,
    Timer = 39,
};
inline constexpr int kAudioIdCount = 40;

// "MainMenu" ... "Timer"; nothing for an unknown name.
std::optional<AudioId> AudioIdFromName(const std::string& name);
const char* AudioIdName(AudioId id);

enum class TypeOfAudio { Sfx = 0, Music = 1 };

struct AudioData {
    AudioId audioId = AudioId::MainMenu;
    TypeOfAudio audioType = TypeOfAudio::Sfx;
    std::shared_ptr<const platform::AudioClip> audioClip;
    bool loop = false;
    float audioVolume = 1;
    float audioPitch = 1;
    bool randomVolume = false;
    bool randomPitch = false;
};

struct AudioDatabase {
    std::vector<AudioData> audioLibrary;
    // The menu theme's row, when the content has one.
    std::optional<AudioData> mainTheme;

    // From the content asset: {"mainTheme": row, "audioLibrary": [row...]}, a
    // row being {"id", "type", "clip", "loop", "volume", "pitch",
    // "randomVolume", "randomPitch"}. A clip that cannot be found is a
    // developer warning and leaves its row silent.
    static AudioDatabase Load(const std::string& asset = "sounds");

    // Where clip names are looked up: ZQ_AUDIO_DIR, or audio/ of the build tree.
    // A name is tried as sfx/<name>.wav, then <name>.wav.
    static std::filesystem::path ClipFolder();
    static std::shared_ptr<const platform::AudioClip> FindClip(const std::string& name);
};

}  // namespace game
