/*
 * Supplies the small, fixed content that the content tests run on. MakeRules and MakeSongs build
 * it from inline JSON, and ContenidoInstalado places it in GlobalData and takes it out again. Two
 * fixtures wrap that in SetUp and TearDown, one of them on top of a temporary data folder.
 */
#pragma once
// Rules and a song catalogue installed for one test, and a fresh data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/SongList.h"
#include "core/state/GlobalData.h"
#include "platform/store/Files.h"
#include "platform/store/TempDataFolder.h"  // tests/platform/store

namespace game::test {

// Grades 0.9 / 0.6 / 0.3 / 0 / -1 and tiers at 0, 10, 25, 50.
inline std::shared_ptr<DefinicionDePuntajesCombosEtc> MakeRules(int rielesBase = 4) {
    // Grades run from high to low and combo tiers from low to high, and tests refer to both by
    // position, so reordering the rows changes expected results. Settings left out keep their code
    // defaults, which the difficulty tests count on.
    platform::Json j = platform::Json::parse(R"({
        "valorDePrecisions": [
            {"nombreDePrecision": "Perfecto", "precisionMinimaNecesaria": 0.9},
            {"nombreDePrecision": "Genial", "precisionMinimaNecesaria": 0.6},
            {"nombreDePrecision": "Bien", "precisionMinimaNecesaria": 0.3},
            {"nombreDePrecision": "Mal", "precisionMinimaNecesaria": 0},
            {"nombreDePrecision": "Fallo", "precisionMinimaNecesaria": -1}
        ],
        "comboBonus": [
            {"comboMinimo": 0, "multiplicador": 1}, {"comboMinimo": 10, "multiplicador": 2},
            {"comboMinimo": 25, "multiplicador": 3}, {"comboMinimo": 50, "multiplicador": 4}
        ]
    })");
    // Changed after parsing so a test can install rules that differ in one number.
    j["cantidadDeRielesBase"] = rielesBase;
    return std::make_shared<DefinicionDePuntajesCombosEtc>(DefinicionDePuntajesCombosEtc::FromJson(j));
}

inline std::shared_ptr<SongList> MakeSongs() {
    return std::make_shared<SongList>(SongList::FromJson(platform::Json::parse(R"({"canciones": [
        {"name": "song_alpha", "strSongId": "alpha_id", "strSongName": "Alpha"},
        {"name": "song_beta", "strSongId": "beta_id", "strSongName": "Beta"},
        {"name": "song_gamma", "strSongId": "gamma_id", "strSongName": "Gamma"}
    ]})")));
}

// Installs the rules and catalogue above; leaves nothing set afterwards.
struct ContenidoInstalado {
    std::shared_ptr<SongList> songs;
    void Instalar() {
        GlobalData::SetPuntosCombosEtc(MakeRules());
        songs = MakeSongs();
        GlobalData::SetSongs(songs);
    }
    // Static because it clears globals and nothing else; the songs member holds its list until the
    // fixture object is destroyed.
    static void Quitar() {
        GlobalData::SetPuntosCombosEtc(nullptr);
        GlobalData::SetSongs(nullptr);
    }
};

class ConContenido : public ::testing::Test, protected ContenidoInstalado {
protected:
    void SetUp() override { Instalar(); }
    void TearDown() override { Quitar(); }
};

// The same, with a data folder of its own for each test.
class ConCarpetaDeDatos : public TempDataFolder, protected ContenidoInstalado {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        Instalar();
    }
    // Undoes SetUp in reverse order: the content goes first and the folder under it last.
    void TearDown() override {
        Quitar();
        TempDataFolder::TearDown();
    }
};

}  // namespace game::test
