#pragma once
// The player's pets and the current one, kept in the save tree's pet section.
// The player always owns the basic pet.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace game {

enum class PetsNames { Basic = 0 };

class PetsManager : public platform::Component {
public:
    static PetsManager* Instance() { return instance_; }
    static constexpr const char* kBasic = "Basic";

    // Raised on every change of the current pet, also to none.
    static inline platform::Event<> OnShowPet;
    // Raised by screens that need the pet out of sight.
    static inline platform::Event<> OnHidePet;

    void StartManager();
    const std::optional<std::string>& CurrentPet() const { return currentPet; }
    void CurrentPet(std::optional<std::string> value);
    // Ignored past the end of the list.
    void SetCurrentPet(int index);
    void LoadData();
    void SaveData();

    // The pet names the game knows (content "pets"); other saved names are
    // kept in the save but never shown.
    std::vector<std::string> knownPets{kBasic};
    std::vector<std::string> myPets;
    std::optional<std::string> currentPet;

protected:
    void Awake() override;
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline PetsManager* instance_ = nullptr;
    std::vector<std::string> unknownPets_;
};

}  // namespace game
