#pragma once
// Rules and a song catalogue installed for one test, and a fresh data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/SongList.h"
#include "core/state/GlobalData.h"
#include "platform/store/Files.h"

namespace game::test {

// Grades 0.9 / 0.6 / 0.3 / 0 / -1 and tiers at 0, 10, 25, 50.
inline std::shared_ptr<DefinicionDePuntajesCombosEtc> MakeRules(int rielesBase = 4) {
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
class ConContenido : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalData::SetPuntosCombosEtc(MakeRules());
        songs = MakeSongs();
        GlobalData::SetSongs(songs);
    }
    void TearDown() override {
        GlobalData::SetPuntosCombosEtc(nullptr);
        GlobalData::SetSongs(nullptr);
    }
    std::shared_ptr<SongList> songs;
};

// A data folder of its own for each test.
class ConCarpetaDeDatos : public ConContenido {
protected:
    void SetUp() override {
        ConContenido::SetUp();
        std::string tmpl = (std::filesystem::temp_directory_path() / "zq-content-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        platform::DataFolder::SetRoot(root);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(root, ec);
        ConContenido::TearDown();
    }
    std::filesystem::path root;
};

}  // namespace game::test
