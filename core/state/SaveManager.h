#pragma once
// Owner of the save tree: reads it from "save.dat" at start (or builds it fresh),
// rewrites the whole file on every save, and copies it to the player's cloud file
// when forced or every 900 s.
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
    // Writes the tree to "save.dat", keeping the file it replaces as the backup.
    bool WriteLocal();
    void MakeSave(SaveData tree);
    platform::Routine WaitToSaveCoroutine();
    platform::Routine DownloadSaveOnCloud(std::function<void()> action);
};

}  // namespace game
