/*
 * Awake reads the known pet names from content, and StartManager later sorts the saved names into
 * myPets and unknownPets_ by that list. SaveData joins both lists again. StartManager needs the
 * save tree in place, or it ends with no pets and no current one.
 */
#include "core/state/PetsManager.h"

#include <algorithm>

#include "core/content/ContentLoader.h"
#include "core/state/SaveManager.h"
#include "platform/engine/Log.h"

namespace game {

void PetsManager::Awake() {
    wantsUpdate_ = wantsLateUpdate_ = false;
    if (!platform::ClaimSingleton(instance_, this, false)) return;
    if (std::optional<platform::Json> j = ContentLoader::Load("pets"))
        if (const platform::Json* names = platform::JsonMember(*j, "pets"); names && names->is_array()) {
            knownPets.clear();
            for (const platform::Json& n : *names)
                if (n.is_string()) knownPets.push_back(n.get<std::string>());
            // The basic pet is put back when the content omits it; otherwise LoadData would file a
            // saved one under the unknown names.
            if (std::find(knownPets.begin(), knownPets.end(), kBasic) == knownPets.end()) knownPets.push_back(kBasic);
        }
}

void PetsManager::StartManager() {
    myPets.clear();
    unknownPets_.clear();
    CurrentPet(std::nullopt);
    LoadData();
}

void PetsManager::CurrentPet(std::optional<std::string> value) {
    currentPet = std::move(value);
    OnShowPet.Invoke();
}

void PetsManager::SetCurrentPet(int index) {
    // With an empty list even index 0 is ignored, and the current pet stays what it was.
    if (index < 0 || static_cast<size_t>(index) >= myPets.size()) return;
    CurrentPet(myPets[static_cast<size_t>(index)]);
}

void PetsManager::LoadData() {
    if (!SaveManager::save) return;
    myPets.clear();
    unknownPets_.clear();
    for (const std::string& name : SaveManager::save->petData.pets) {
        if (std::find(knownPets.begin(), knownPets.end(), name) != knownPets.end()) {
            myPets.push_back(name);
        } else {
            platform::Log::Warning("Mascota desconocida en el save: {0}; se ignora", name);
            unknownPets_.push_back(name);
        }
    }
    // Does nothing when no saved name is known; the block below then adds the basic pet and
    // selects it.
    SetCurrentPet(0);
    if (std::find(myPets.begin(), myPets.end(), kBasic) == myPets.end()) {
        myPets.push_back(kBasic);
        SetCurrentPet(0);
        SaveData();
    }
}

void PetsManager::SaveData() {
    if (!SaveManager::save) return;
    // Names this version does not know go back as they came, for a newer one.
    std::vector<std::string> pets = myPets;
    // Unknown names move to the end: with X unknown, a saved Basic, X, Y is written back as Basic,
    // Y, X.
    pets.insert(pets.end(), unknownPets_.begin(), unknownPets_.end());
    SaveManager::save->petData.pets = std::move(pets);
    if (SaveManager::Instance) SaveManager::Instance->SaveGameData(false);
}

}  // namespace game
