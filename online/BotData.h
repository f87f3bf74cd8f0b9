#pragma once
// The bot's identity: a display name of the kind players choose and an outfit
// from the catalogue. The name tables are content ("bot_names"), read once
// and shared by every participant.
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/content/RopaData.h"

namespace game {

class BotData {
public:
    enum class TipoDeNombres { Masculino = 0, Femenino = 1, DiminutivosMasculinos = 2, DiminutivosFemeninos = 3,
                               Bizarros = 4, Otros = 5 };

    struct Tablas {
        std::vector<std::string> nombresMasculinos, nombresFemeninos, diminutivosMasculinos, diminutivosFemeninos,
            bizarros, trap, zun, sets;
    };

    BotData();

    const std::vector<std::string>& nombresMasculinos() const { return tablas_->nombresMasculinos; }
    const std::vector<std::string>& nombresFemeninos() const { return tablas_->nombresFemeninos; }
    const std::vector<std::string>& diminutivosMasculinos() const { return tablas_->diminutivosMasculinos; }
    const std::vector<std::string>& diminutivosFemeninos() const { return tablas_->diminutivosFemeninos; }
    const std::vector<std::string>& bizarros() const { return tablas_->bizarros; }
    const std::vector<std::string>& trap() const { return tablas_->trap; }
    const std::vector<std::string>& zun() const { return tablas_->zun; }
    const std::vector<std::string>& sets() const { return tablas_->sets; }

    std::string GenerateRandomName() const;
    std::pair<std::string, std::string> GetPrefijoSufijo(TipoDeNombres categoriaActual) const;
    // Five item ids in category order: Top, Bot, Feet, Face, Hair.
    std::vector<std::string> GenerateSkin() const;
    std::string SetSkinTop(const std::string& ID) const;
    std::string SetSkinBot(const std::string& ID) const;
    std::string SetSkinFeet(const std::string& ID) const;
    std::string SetSkinFace(const std::string& ID) const;
    std::string SetSkinHair(const std::string& ID) const;

    // The shared tables: loaded from content on first use; tests put their own.
    static std::shared_ptr<const Tablas> TablasCompartidas();
    static void UsarTablas(std::shared_ptr<const Tablas> tablas);
    static Tablas TablasDeJson(const platform::Json& j);

private:
    std::string PorPrefijo(RopaData::Categoria cat, const std::string& prefijo, const std::string& ID) const;
    std::shared_ptr<const Tablas> tablas_;
};

}  // namespace game
