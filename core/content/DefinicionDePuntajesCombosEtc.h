#pragma once
// The scoring rules: grades by precision, combo tiers, values per note kind and
// the star thresholds. One asset is in force for the run (GlobalData).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/content/TipoDeNota.h"
#include "platform/engine/Math.h"
#include "platform/serial/Json.h"

namespace game {

class DefinicionDePuntajesCombosEtc {
public:
    struct ValorDePrecision {
        std::string nombreDePrecision = "Bien";
        float precisionMinimaNecesaria = 1;  // negative: a miss grade
        platform::Color colorDePrecision = platform::Color::White();
        bool aumentaCombo = false;
        float porcentajePuntaje = 1;
        float impactoEnCalculoDePrecision = 1;

        bool EsPifia() const { return precisionMinimaNecesaria < 0; }
        static ValorDePrecision FromJson(const platform::Json& j);
        platform::Json ToJson() const;
    };

    struct ComboBonus {
        int comboMinimo = 0;
        int multiplicador = 1;
        std::string materialDeNotas;  // material name; resolved by the highway

        // A tier counts as its multiplier; no tier counts as 0.
        static int ComoEntero(const ComboBonus* tier) { return tier ? tier->multiplicador : 0; }
        static ComboBonus FromJson(const platform::Json& j);
        platform::Json ToJson() const;
    };

    // One integer per note kind, absolute or as factors over a base table.
    class ValoresSegunTipoDeNota {
    public:
        ValoresSegunTipoDeNota();
        explicit ValoresSegunTipoDeNota(ValoresSegunTipoDeNota* base);
        // The base is referenced, not owned; a table never outlives its rules asset.
        ValoresSegunTipoDeNota(const ValoresSegunTipoDeNota&) = delete;
        ValoresSegunTipoDeNota& operator=(const ValoresSegunTipoDeNota&) = delete;

        int operator[](TipoDeNota tipo) const { return Get(tipo); }
        int Get(TipoDeNota tipo) const;
        void Set(TipoDeNota tipo, int valor);

        bool EsRelativo() const { return esRelativo; }
        void EsRelativo(bool valor) { esRelativo = valor && relativoAQue != nullptr; }
        ValoresSegunTipoDeNota* RelativoAQue() const { return relativoAQue; }
        // Refuses a base that would make the chain of bases loop back here.
        void RelativoAQue(ValoresSegunTipoDeNota* base);

        void BeforeSerialize();
        void AfterDeserialize();

        static std::unique_ptr<ValoresSegunTipoDeNota> FromJson(const platform::Json& j);
        platform::Json ToJson() const;

        bool esRelativo = false;
        std::map<int, int> valores;
        std::map<int, int> valoresRelativos;
        std::vector<int> valoresSerializados;
        std::vector<int> valoresRelativosSerializados;

    private:
        int Get(int tipo) const;
        ValoresSegunTipoDeNota* relativoAQue = nullptr;
    };

    DefinicionDePuntajesCombosEtc() = default;
    virtual ~DefinicionDePuntajesCombosEtc() = default;
    // Moves keep the tables where they are, so healing still points at damage.
    DefinicionDePuntajesCombosEtc(DefinicionDePuntajesCombosEtc&&) = default;
    DefinicionDePuntajesCombosEtc& operator=(DefinicionDePuntajesCombosEtc&&) = default;

    const ValorDePrecision* PrecisionDeNota(float precision, bool devuelveMiss) const;
    template <class NotaT>
        requires requires(const NotaT& n) { n.PrecisionToque(); }
    const ValorDePrecision* PrecisionDeNota(const NotaT& nota, bool devuelveMiss) const {
        return PrecisionDeNota(nota.PrecisionToque(), devuelveMiss);
    }
    const ComboBonus* BonusSegunCombo(int comboInput) const;
    // Throws std::out_of_range for a star the table does not hold.
    float ValorEstrellaSegundDificultad(int indice, float dificultadEstrella) const;
    float PorcentajeDeEstrella(int indiceEstrella, float puntaje, float puntajeMaximo,
                               float dificultadEstrella) const;

    virtual void OnBeforeSerialize();
    virtual void OnAfterDeserialize();

    // Reads the stored fields and rebuilds the tables (OnAfterDeserialize).
    static DefinicionDePuntajesCombosEtc FromJson(const platform::Json& j);
    platform::Json ToJson();

    double tiempoFuturoMostradoBase = 4.2;
    int cantidadDeRielesBase = 4;
    int cantRielesMinimo = 2;
    int cantRielesMaximo = 6;
    int vidaMaximaBase = 1000;
    std::unique_ptr<ValoresSegunTipoDeNota> dano;
    std::unique_ptr<ValoresSegunTipoDeNota> curacion;  // its base is always dano
    std::unique_ptr<ValoresSegunTipoDeNota> puntos;
    std::unique_ptr<ValoresSegunTipoDeNota> comboDa;
    std::unique_ptr<ValoresSegunTipoDeNota> comboQuita;
    std::vector<ValorDePrecision> valorDePrecisions;  // strictest first
    std::vector<ComboBonus> comboBonus;                // lowest minimum first
    std::vector<platform::Vector2> estrellasDificultad = std::vector<platform::Vector2>(5);
};

}  // namespace game
