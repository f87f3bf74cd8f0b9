/*
 * Creates the long-lived manager objects one after another, testing before each whether its
 * instance already exists. This makes a repeated call harmless: only the missing ones are made.
 * The order of the calls matters, because a manager may rely on those created before it.
 */
#include "content/scenes/PersistentManagers.h"

#include <string>

#include "backend/AdManager.h"
#include "backend/BackendManager.h"
#include "backend/NotificationManager.h"
#include "backend/ServerTimeManager.h"
#include "core/state/GlobalData.h"
#include "core/state/PetsManager.h"
#include "core/state/PowerupManager.h"
#include "core/state/SaveManager.h"
#include "menu/CosasGratisManager.h"
#include "platform/engine/GameObject.h"
#include "services/UISuperiorManager.h"

namespace game {
namespace {

// Makes an object named `nombre` with a single T on it, unless `existe` is true. The caller does
// the test because the managers expose their instance in different ways, some as a variable and
// some as a function.
template <class T>
void Crear(bool existe, const std::string& nombre) {
    if (existe) return;
    platform::GameObject* o = platform::GameObject::Create(nombre);
    o->AddComponent<T>();
    // Without this the object would be destroyed with the scene that created it.
    platform::DontDestroyOnLoad(o);
}

}  // namespace

void CreatePersistentManagers() {
    // The back end first: the save manager's start asks it to log in.
    Crear<BackendManager>(BackendManager::Instance != nullptr, "BackendManager");
    Crear<ServerTimeManager>(ServerTimeManager::Instance() != nullptr, "ServerTimeManager");
    Crear<AdManager>(AdManager::Instance() != nullptr, "AdManager");
    // Re-arms the reminders at every start.
    Crear<NotificationManager>(NotificationManager::Instance() != nullptr, "NotificationManager");
    Crear<SaveManager>(SaveManager::Instance != nullptr, "SaveManager");
    Crear<GlobalData>(GlobalData::Singleton() != nullptr, "GlobalData");
    Crear<PetsManager>(PetsManager::Instance() != nullptr, "PetsManager");
    Crear<PowerupManager>(PowerupManager::Instance() != nullptr, "PowerupManager");
    Crear<CosasGratisManager>(CosasGratisManager::Instance() != nullptr, "CosasGratisManager");
    Crear<UISuperiorManager>(UISuperiorManager::Instance() != nullptr, "UISuperiorManager");
}

}  // namespace game
