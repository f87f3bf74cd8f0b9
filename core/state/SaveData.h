#pragma once
// The save tree: plain records of everything the player keeps. Field names are
// part of both stored forms ("save.dat" and the cloud body), so they are written
// exactly as the records declare them, in declaration order.
//
// Every record lists its fields once, in VisitFields; the NRBF and JSON forms
// both walk that list.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/state/PowerUpType.h"

namespace game {

// The contest entrant's contact record; every field false or absent when fresh.
struct PlayerInfo {
    static constexpr const char* kClassName = "PlayerInfo";
    bool agreedment = false;
    bool argentina = false;
    std::optional<std::string> userName;
    std::optional<std::string> realName;
    std::optional<std::string> dni;
    std::optional<std::string> city;
    std::optional<std::string> streetAdrees;
    std::optional<std::string> phone;
    std::optional<std::string> mail;
    bool readyToPlay = false;

    template <class S, class V>
    static void VisitFields(S& s, V&& v) {
        v("agreedment", s.agreedment);
        v("argentina", s.argentina);
        v("userName", s.userName);
        v("realName", s.realName);
        v("dni", s.dni);
        v("city", s.city);
        v("streetAdrees", s.streetAdrees);
        v("phone", s.phone);
        v("mail", s.mail);
        v("readyToPlay", s.readyToPlay);
    }
    bool operator==(const PlayerInfo&) const = default;
};

struct GlobalDataSave {
    static constexpr const char* kClassName = "GlobalDataSave";
    std::int32_t currentLevelIndex = 0;
    std::string authorName;
    std::int32_t version = 0;
    std::int32_t rankPoints = 0;
    std::int32_t trophies = 0;
    bool trophyHidden = false;
    bool rewardChainActivated = false;
    std::int32_t currentRewardIndex = 0;
    std::string InitialRewardTime;
    std::int32_t currentDailyRewardIndex = 0;
    std::string initialDailyRewardTime;
    PlayerInfo dremloChallengePlayerInfo;

    template <class S, class V>
    static void VisitFields(S& s, V&& v) {
        v("currentLevelIndex", s.currentLevelIndex);
        v("authorName", s.authorName);
        v("version", s.version);
        v("rankPoints", s.rankPoints);
        v("trophies", s.trophies);
        v("trophyHidden", s.trophyHidden);
        v("rewardChainActivated", s.rewardChainActivated);
        v("currentRewardIndex", s.currentRewardIndex);
        v("InitialRewardTime", s.InitialRewardTime);
        v("currentDailyRewardIndex", s.currentDailyRewardIndex);
        v("initialDailyRewardTime", s.initialDailyRewardTime);
        v("dremloChallengePlayerInfo", s.dremloChallengePlayerInfo);
    }
    bool operator==(const GlobalDataSave&) const = default;
};

struct CurrencyDataSave {
    static constexpr const char* kClassName = "CurrencyDataSave";
    std::int32_t monedas = 0;
    std::int32_t gemas = 0;

    template <class S, class V>
    static void VisitFields(S& s, V&& v) {
        v("monedas", s.monedas);
        v("gemas", s.gemas);
    }
    bool operator==(const CurrencyDataSave&) const = default;
};

struct RopaDataSave {
    static constexpr const char* kClassName = "RopaDataSave";
    std::vector<std::string> ropasID;
    // Indexed by outfit category: Top, Bot, Feet, Face, Hair.
    std::array<std::string, 5> ropaEquipadaPorCategoria{"top_basic", "bot_basic", "feet_basic", "face_empty",
                                                        "face_hair_gris"};

    template <class S, class V>
    static void VisitFields(S& s, V&& v) {
        v("ropasID", s.ropasID);
        v("ropaEquipadaPorCategoria", s.ropaEquipadaPorCategoria);
    }
    bool operator==(const RopaDataSave&) const = default;
};

struct LevelDataSave {
    static constexpr const char* kClassName = "LevelDataSave";
    // Element i: the JSON text of the result of campaign list index i.
    std::vector<std::string> levelsResults;

    template <class S, class V>
    static void VisitFields(S& s, V&& v) {
        v("levelsResults", s.levelsResults);
    }
    bool operator==(const LevelDataSave&) const = default;
};

struct PetDataSave {
    static constexpr const char* kClassName = "PetDataSave";
    std::vector<std::string> pets;

    template <class S, class V>
    static void VisitFields(S& s, V&& v) {
        v("pets", s.pets);
    }
    bool operator==(const PetDataSave&) const = default;
};

// One challenge's progress.
struct ChallengeLevelSaveData {
    static constexpr const char* kClassName = "ChallengeLevelSaveData";
    ChallengeLevelSaveData() = default;
    ChallengeLevelSaveData(std::string id, bool active_, bool inGame_)
        : challengeLevelId(std::move(id)), active(active_), inGame(inGame_) {}

    std::string challengeLevelId;
    std::vector<std::string> levelResults;
    std::int32_t levelIndex = 0;
    std::int32_t actualScore = 0;
    std::int32_t highScore = 0;
    std::int32_t timesWon = 0;
    bool active = false;
    bool inGame = false;
    bool inCloud = false;
    std::string startedTime;

    template <class S, class V>
    static void VisitFields(S& s, V&& v) {
        v("challengeLevelId", s.challengeLevelId);
        v("levelResults", s.levelResults);
        v("levelIndex", s.levelIndex);
        v("actualScore", s.actualScore);
        v("highScore", s.highScore);
        v("timesWon", s.timesWon);
        v("active", s.active);
        v("inGame", s.inGame);
        v("inCloud", s.inCloud);
        v("startedTime", s.startedTime);
    }
    bool operator==(const ChallengeLevelSaveData&) const = default;
};

struct ChallengeDataSave {
    static constexpr const char* kClassName = "ChallengeDataSave";
    std::vector<ChallengeLevelSaveData> challengeLevels;

    template <class S, class V>
    static void VisitFields(S& s, V&& v) {
        v("challengeLevels", s.challengeLevels);
    }
    bool operator==(const ChallengeDataSave&) const = default;
};

struct CodesDataSave {
    static constexpr const char* kClassName = "CodesDataSave";
    std::vector<std::string> codesID;

    template <class S, class V>
    static void VisitFields(S& s, V&& v) {
        v("codesID", s.codesID);
    }
    bool operator==(const CodesDataSave&) const = default;
};

struct PowerUpItemData {
    static constexpr const char* kClassName = "PowerUpItemData";
    PowerUpType powerUpType = PowerUpType::Shield;
    std::int32_t amount = 0;
    bool active = false;

    template <class S, class V>
    static void VisitFields(S& s, V&& v) {
        v("powerUpType", s.powerUpType);
        v("amount", s.amount);
        v("active", s.active);
    }
    bool operator==(const PowerUpItemData&) const = default;
};

struct PowerUpDataSave {
    static constexpr const char* kClassName = "PowerUpDataSave";
    std::vector<PowerUpItemData> powerUps;

    template <class S, class V>
    static void VisitFields(S& s, V&& v) {
        v("powerUps", s.powerUps);
    }
    bool operator==(const PowerUpDataSave&) const = default;
};

class SaveData {
public:
    static constexpr const char* kClassName = "SaveData";
    // Library record of the game's own classes in "save.dat".
    static constexpr const char* kLibraryName = "ZunQuenzo.Save, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

    SaveData() = default;
    SaveData(GlobalDataSave globalData_, CurrencyDataSave currencyData_, RopaDataSave ropaData_,
             LevelDataSave levelData_, PetDataSave petData_, ChallengeDataSave challengesData_,
             CodesDataSave codesData_, PowerUpDataSave powerupData_);

    GlobalDataSave globalData;
    CurrencyDataSave currencyData;
    RopaDataSave ropaData;
    LevelDataSave levelData;
    PetDataSave petData;
    ChallengeDataSave challengesData;
    CodesDataSave codesData;
    PowerUpDataSave powerupData;

    template <class S, class V>
    static void VisitFields(S& s, V&& v) {
        v("globalData", s.globalData);
        v("currencyData", s.currencyData);
        v("ropaData", s.ropaData);
        v("levelData", s.levelData);
        v("petData", s.petData);
        v("challengesData", s.challengesData);
        v("codesData", s.codesData);
        v("powerupData", s.powerupData);
    }
    bool operator==(const SaveData&) const = default;

    // "save.dat": one MS-NRBF stream with this tree as its root. Empty (with a
    // developer error) only when the writer refuses a value.
    std::vector<std::uint8_t> ToNrbf() const;
    // Members are matched by name; unknown ones are skipped, and a missing or null
    // section or contest record takes its defaults. Nothing when the bytes are not
    // a stream whose root is a SaveData record (`error` says why).
    static std::optional<SaveData> FromNrbf(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

    // The cloud body: one compact JSON object, every field, absent strings as "".
    std::string ToCloudJson() const;
    // Unknown members are ignored and missing ones keep their defaults; nothing
    // when the text is not a JSON object.
    static std::optional<SaveData> FromCloudJson(const std::string& text);
};

// The contest record as indented JSON, members in the record's field order.
std::string PlayerInfoJson(const PlayerInfo& info);

}  // namespace game
