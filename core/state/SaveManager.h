#pragma once
// Owner of the save tree: reads it from "save.dat" at start (or builds it fresh),
// rewrites the whole file on every save, and copies it to the player's cloud file
// when forced or every 900 s.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/state/SaveData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace game {

class SaveManager : public platform::Component {
public:
    static inline SaveManager* Instance = nullptr;
    // The one save tree; empty until loaded or created. Replaced whole at start,
    // after a cloud download and at log-out: hold no section across those points.
    static inline std::shared_ptr<SaveData> save;
    static inline bool initialized = false;
    static inline std::filesystem::path _path;

    static constexpr const char* CloudFileName = "SaveCloud.dat";
    static constexpr int COUNTER_LIMIT = 100;
    static constexpr int COUNTER_LIMIT_LONG = 400;
    // The reader's own memory budget: no save the game writes comes near it, and a
    // larger "save.dat" is refused before it is read, as a damaged one.
    static constexpr std::uintmax_t TAMANO_MAXIMO_SAVE = std::uintmax_t{16} << 20;

    float timeToSaveInCloud = 900;
    float lastTimeSaveCloud = 0;
    int saveCloudCoroutine = 0;
    int loadCloudCoroutine = 0;

    bool CanCloudSave() const;

    void SaveGameData(bool forceToCloud);
    void SaveWithoutCloud();
    void InitializeSaveManager();
    void LoadGameData();
    static bool DataExists();
    void StopCloudCoroutine();
    void WaitForCloudData(std::function<void()> action);

    // The copy of the last good file, used when "save.dat" cannot be read.
    static std::filesystem::path BackupPath();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void StartManager();
    // Reads "save.dat", or the backup in its place when it is missing or unusable
    // (restoring it as "save.dat"); false, with anything unusable kept aside, when
    // neither holds a save.
    bool LoadFromDisk();
    // A fresh tree, written at once. Trusted when it replaces nothing the player had.
    void InitializeFresh(bool trusted);
    // Writes the tree to "save.dat", keeping the file it replaces as the backup.
    bool WriteLocal();
    void MakeSave(SaveData tree, bool trusted);
    platform::Routine WaitToSaveCoroutine();
    platform::Routine DownloadSaveOnCloud(std::function<void()> action);

    // The bytes "save.dat" holds, as this run last read or wrote them; empty when
    // unknown. They become the backup at the next write.
    std::vector<std::uint8_t> onDisk_;
    // The tree descends from a good load (or from a first run): only such a tree may
    // replace a backup that exists, so a fresh tree made in place of the player's
    // data never pushes out the last good copy of it.
    bool trusted_ = false;
    bool onDiskTrusted_ = false;  // the same, for the tree in onDisk_
};

}  // namespace game
