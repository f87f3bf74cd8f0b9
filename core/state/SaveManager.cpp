#include "core/state/SaveManager.h"

#include <chrono>
#include <ctime>

#include "backend/BackendManager.h"
#include "core/content/MngFiles.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/Files.h"
#include "platform/store/Preferences.h"

namespace game {

namespace Files = platform::Files;
using platform::Log;

namespace {

// What a save file on disk turned out to hold.
struct OnDisk {
    bool present = false;  // something is at the path, a file or not
    std::optional<SaveData> tree;
    std::vector<std::uint8_t> bytes;
    std::string why;  // when there is no tree
};

OnDisk ReadTree(const std::filesystem::path& path) {
    OnDisk found;
    Files::Read file = Files::ReadOwn(path, SaveManager::TAMANO_MAXIMO_SAVE);
    found.present = file.status != Files::Read::Status::Missing;
    switch (file.status) {
        case Files::Read::Status::Missing: found.why = "no existe"; break;
        case Files::Read::Status::NotAFile: found.why = "no es un archivo (un enlace o un archivo especial)"; break;
        case Files::Read::Status::TooLarge:
            found.why = platform::Format("ocupa {0} bytes, mas de lo que puede ocupar un save", file.size);
            break;
        case Files::Read::Status::Failed: found.why = "no se puede leer"; break;
        case Files::Read::Status::Read: {
            std::vector<std::uint8_t> bytes(file.bytes.begin(), file.bytes.end());
            found.tree = SaveData::FromNrbf(bytes, &found.why);
            if (found.tree) found.bytes = std::move(bytes);
            break;
        }
    }
    return found;
}

std::string AsideText(const std::optional<std::filesystem::path>& aside) {
    return aside ? aside->filename().string() : std::string("(no se pudo apartar)");
}

// Local time as "YYYYMMDD-HHMMSS", for the name of a file kept aside.
std::string TimeStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

void SaveManager::Awake() {
    wantsUpdate_ = false;
    wantsLateUpdate_ = false;
    if (!platform::ClaimSingleton(Instance, this, false)) return;
    _path = platform::DataFolder::Root() / "save.dat";
    if (!gameObject()->parent()) platform::DontDestroyOnLoad(gameObject());
}

void SaveManager::Start() {
    if (Instance == this) StartManager();
}

void SaveManager::OnDestroy() {
    if (Instance != this) return;
    // The tree belongs to this manager; a new engine starts from the file again.
    Instance = nullptr;
    save.reset();
    initialized = false;
}

std::filesystem::path SaveManager::BackupPath() {
    std::filesystem::path p = _path;
    p += ".bak";
    return p;
}

bool SaveManager::CanCloudSave() const {
    return timeToSaveInCloud < platform::Time::realtimeSinceStartup() - lastTimeSaveCloud;
}

bool SaveManager::DataExists() { return !_path.empty() && Files::Exists(_path); }

void SaveManager::StartManager() {
    // Writes cut short by a crash leave their temporary files; nothing reads them.
    int stale = Files::RemoveUnfinishedWritesIn(_path.parent_path()) +
                Files::RemoveUnfinishedWritesIn(MngFiles::PathArchivosCreados());
    if (stale > 0) Log::Warning("Se borraron {0} archivos temporales de escrituras interrumpidas", stale);
    if (LoadFromDisk()) {
        if (BackendManager::Instance)
            BackendManager::Instance->StartAndLoginIfNecessary(BackendManager::LoginType::StartGameDontLoadData);
        return;
    }
    // No save to start from: as on a first run, so a fresh tree never logs in by
    // itself and uploads over the account's cloud copy.
    if (platform::Preferences::HasKey("Email")) {
        if (BackendManager::Instance)
            BackendManager::Instance->currentPopUpToShow = BackendManager::PopUpToShowAtStart::SessionClosed;
        platform::Preferences::DeleteKey("Email");
        // The token kept for that e-mail goes with it: nothing would use it again.
        platform::CredentialStore::Delete();
    }
    InitializeFresh(true);
}

void SaveManager::MakeSave(SaveData tree, bool trusted) {
    save = std::make_shared<SaveData>(std::move(tree));
    trusted_ = trusted;
}

void SaveManager::InitializeSaveManager() { InitializeFresh(false); }

void SaveManager::InitializeFresh(bool trusted) {
    MakeSave(SaveData(GlobalDataSave{}, CurrencyDataSave{}, RopaDataSave{}, LevelDataSave{}, PetDataSave{},
                      ChallengeDataSave{}, CodesDataSave{}, PowerUpDataSave{}),
             trusted);
    SaveGameData(false);
    initialized = true;
}

void SaveManager::LoadGameData() {
    if (!LoadFromDisk()) InitializeFresh(true);
}

bool SaveManager::LoadFromDisk() {
    OnDisk main = ReadTree(_path);
    if (main.tree) {
        MakeSave(std::move(*main.tree), true);
        onDisk_ = std::move(main.bytes);
        onDiskTrusted_ = true;
        initialized = true;
        return true;
    }
    OnDisk backup = ReadTree(BackupPath());
    if (backup.tree) {
        MakeSave(std::move(*backup.tree), true);
        initialized = true;
        // The good copy is in place before the unusable file moves aside, so a
        // crash in between still finds a save.
        Files::Replaced restored = Files::WriteBytesKeepingAside(_path, backup.bytes, TimeStamp());
        if (main.present) {
            Log::Error("save.dat no se pudo leer ({0}); apartado como {1}; se usa la copia anterior", main.why,
                       AsideText(restored.aside));
        } else {
            Log::Error("save.dat no existe; se usa la copia anterior");
        }
        if (restored.written) {
            onDisk_ = std::move(backup.bytes);
            onDiskTrusted_ = true;
        } else {
            Log::Error("No se pudo reponer {0} con la copia anterior; se reintenta en el proximo guardado", _path.string());
        }
        return true;
    }
    if (!main.present && !backup.present) return false;
    // Neither holds a save: both are kept for a look later, never overwritten.
    if (main.present)
        Log::Error("save.dat no se pudo leer ({0}); apartado como {1}; se empieza un save nuevo", main.why,
                   AsideText(Files::KeepAside(_path, TimeStamp())));
    if (backup.present)
        Log::Error("save.dat.bak no se pudo leer ({0}); apartado como {1}", backup.why,
                   AsideText(Files::KeepAside(BackupPath(), TimeStamp())));
    return false;
}

bool SaveManager::WriteLocal() {
    std::vector<std::uint8_t> bytes = save->ToNrbf();
    if (bytes.empty()) {
        Log::Error("No se pudo escribir {0}: el save no se pudo serializar", _path.string());
        return false;
    }
    // The file replaced becomes the backup; a backup that exists is only replaced by
    // a file of a tree that came from a good load.
    if (!onDisk_.empty() && (onDiskTrusted_ || !Files::Exists(BackupPath())) &&
        !Files::WriteBytes(BackupPath(), onDisk_)) {
        Log::Error("No se pudo escribir {0}", BackupPath().string());
    }
    if (!Files::WriteBytes(_path, bytes)) {
        // The tree stays in memory; the next save tries again.
        Log::Error("No se pudo escribir {0}", _path.string());
        return false;
    }
    onDisk_ = std::move(bytes);
    onDiskTrusted_ = trusted_;
    return true;
}

void SaveManager::SaveGameData(bool forceToCloud) {
    if (!save) return;
    WriteLocal();
    if (forceToCloud) {
        Log::Message("Fuerzo un save a la nube");
    } else {
        if (!CanCloudSave()) return;
        lastTimeSaveCloud = platform::Time::realtimeSinceStartup();
        Log::Message("Subo un save en la nube, sin forzar");
    }
    BackendManager* backend = BackendManager::Instance;
    if (!backend) return;
    if (backend->globalFileLock == 0) {
        backend->UploadFile(CloudFileName);
        return;
    }
    // One waiting copy is enough: the body is built when the upload begins, so it
    // carries the tree of the latest save.
    if (saveCloudCoroutine == 0 || !platform::Engine::Current().IsRoutineRunning(saveCloudCoroutine))
        saveCloudCoroutine = StartCoroutine(WaitToSaveCoroutine());
}

void SaveManager::SaveWithoutCloud() {
    if (save) WriteLocal();
}

void SaveManager::StopCloudCoroutine() {
    if (saveCloudCoroutine != 0) StopCoroutine(saveCloudCoroutine);
    saveCloudCoroutine = 0;
}

void SaveManager::WaitForCloudData(std::function<void()> action) {
    if (loadCloudCoroutine != 0) StopCoroutine(loadCloudCoroutine);
    loadCloudCoroutine = StartCoroutine(DownloadSaveOnCloud(std::move(action)));
}

platform::Routine SaveManager::WaitToSaveCoroutine() {
    for (bool first = true;; first = false) {
        BackendManager* backend = BackendManager::Instance;
        if (!first && !(backend && backend->loggedWithMail)) co_return;
        if (backend && backend->globalFileLock == 0) {
            backend->UploadFile(CloudFileName);
            co_return;
        }
        co_await platform::EndOfFrame{};
    }
}

platform::Routine SaveManager::DownloadSaveOnCloud(std::function<void()> action) {
    auto backend = [] { return BackendManager::Instance; };
    // Only a definite "no such file" gives a fresh tree. A time-out or a failed
    // transfer keeps the local tree and logs the player out, so that no upload
    // replaces the account's cloud copy with it.
    auto keepLocal = [&](const char* why) {
        Log::Error("No se pudo descargar {0} ({1}); se conserva el save local", CloudFileName, why);
        if (BackendManager* b = backend()) {
            b->LoggedWithMail(false);
            b->currentPopUpToShow = BackendManager::PopUpToShowAtStart::ConectionError;
        }
        if (!save) InitializeSaveManager();
        if (action) action();
    };
    auto waitIdle = [&](int& counter) -> platform::Routine {
        while (backend() && backend()->globalFileLock != 0 && counter < COUNTER_LIMIT_LONG) {
            ++counter;
            co_await platform::EndOfFrame{};
        }
    };

    int counter = 0;
    while (!backend() || !backend()->isLogged) {
        if (counter >= COUNTER_LIMIT) {
            keepLocal("time-out esperando el login");
            co_return;
        }
        ++counter;
        co_await platform::EndOfFrame{};
    }
    // The listing is refused while another transfer runs, so wait for it first.
    counter = 0;
    co_await waitIdle(counter);
    if (!backend() || counter >= COUNTER_LIMIT_LONG) {
        keepLocal("time-out esperando la transferencia");
        co_return;
    }
    backend()->LoadAllFiles();
    counter = 0;
    co_await waitIdle(counter);
    BackendManager* b = backend();
    if (!b || counter >= COUNTER_LIMIT_LONG) {
        keepLocal("time-out esperando la transferencia");
        co_return;
    }
    if (b->fileListingFailed) {
        keepLocal("fallo el listado de archivos");
        co_return;
    }
    auto file = b->entityFileJson.find(CloudFileName);
    if (file == b->entityFileJson.end()) {
        InitializeSaveManager();
    } else if (!file->second) {
        keepLocal("fallo la descarga");
        co_return;
    } else {
        std::optional<SaveData> tree = SaveData::FromCloudJson(*file->second);
        if (!tree) {
            keepLocal("el archivo no es un save");
            co_return;
        }
        MakeSave(std::move(*tree), true);
        SaveWithoutCloud();
        initialized = true;
    }
    if (action) action();
}

}  // namespace game
