/*
 * Checks the scoring rules from look-up to storage: grades by precision, tiers by combo, star
 * thresholds, and per-note tables that may be factors of another table. Most cases build rules
 * from inline JSON or MakeRules, then follow values through FromJson, the look-ups and ToJson.
 * Others hold the authored rules to the ordering those look-ups need, and cover difficulties and
 * globals that fall back to the rules or to code defaults.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ContentTestSupport.h"
#include "core/content/ContentLoader.h"
#include "core/content/DefinicionDificultad.h"
#include "core/content/DefinicionObjetivo.h"
#include "platform/engine/Log.h"

namespace game::test {
namespace {

using Reglas = DefinicionDePuntajesCombosEtc;
using Tabla = Reglas::ValoresSegunTipoDeNota;
using platform::Json;

Reglas RulesFrom(const char* text) { return Reglas::FromJson(Json::parse(text)); }

TEST(ScoringRules, GradeOfAPrecision) {
    std::shared_ptr<Reglas> r = MakeRules();
    struct Case {
        float precision;
        bool devuelveMiss;
        int grade;  // -1: none
    } cases[] = {{0.95f, true, 0}, {0.9f, true, 0}, {0.6f, true, 1}, {0.59f, false, 2}, {0.0f, true, 3},
                 {-1.0f, true, 4}, {-1.0f, false, 4}, {-5.0f, true, 4}, {-5.0f, false, -1}, {1.5f, false, 0}};
    for (const Case& c : cases) {
        const Reglas::ValorDePrecision* g = r->PrecisionDeNota(c.precision, c.devuelveMiss);
        const Reglas::ValorDePrecision* want =
            c.grade < 0 ? nullptr : &r->valorDePrecisions[static_cast<size_t>(c.grade)];
        // Addresses are compared, since the look-up returns a pointer into the rules' own list.
        // That pointer must not be used once the rules are gone.
        EXPECT_EQ(g, want) << c.precision << " " << c.devuelveMiss;
    }
    EXPECT_TRUE(r->valorDePrecisions[4].EsPifia());
    EXPECT_FALSE(r->valorDePrecisions[3].EsPifia());
    // With no grades there is no miss grade to hand back, so even devuelveMiss true yields null.
    Reglas vacias;
    for (float p : {1.0f, 0.0f, -1.0f}) EXPECT_EQ(vacias.PrecisionDeNota(p, true), nullptr);
}

// The tier is the highest one whose minimum has been reached: 24 is still tier 1 and 25 is tier 2.
// A combo under the first minimum has no tier and gives null.
TEST(ScoringRules, ComboTier) {
    std::shared_ptr<Reglas> r = MakeRules();
    struct Case {
        int combo, tier;
    } cases[] = {{0, 0}, {9, 0}, {10, 1}, {24, 1}, {25, 2}, {50, 3}, {1000, 3}, {-1, -1}};
    for (const Case& c : cases) {
        const Reglas::ComboBonus* b = r->BonusSegunCombo(c.combo);
        EXPECT_EQ(b, c.tier < 0 ? nullptr : &r->comboBonus[static_cast<size_t>(c.tier)]) << c.combo;
    }
    EXPECT_EQ(Reglas::ComboBonus::ComoEntero(r->BonusSegunCombo(30)), 3);
    Reglas desdeUno = RulesFrom(R"({"comboBonus": [{"comboMinimo": 1, "multiplicador": 2}]})");
    EXPECT_EQ(desdeUno.BonusSegunCombo(0), nullptr);
    // ComoEntero takes the pointer as an argument, so it can accept a missing tier and turn it
    // into 0.
    EXPECT_EQ(Reglas::ComboBonus::ComoEntero(desdeUno.BonusSegunCombo(0)), 0);
}

TEST(ScoringRules, StarThresholdsAndFill) {
    Reglas r = RulesFrom(R"({"estrellasDificultad": [
        {"x": 0.2, "y": 0.4}, {"x": 0.5, "y": 0.5}, {"x": 0.5, "y": 0.5}, {"x": 0.8, "y": 0.9}, {"x": 1, "y": 1}]})");
    // The threshold moves from x at difficulty 0 to y at difficulty 1: halfway between 0.2 and 0.4
    // is 0.3. Difficulties outside 0 to 1 are clamped, but a star index outside 0 to 4 throws.
    EXPECT_FLOAT_EQ(r.ValorEstrellaSegundDificultad(0, 0.5f), 0.3f);
    EXPECT_FLOAT_EQ(r.ValorEstrellaSegundDificultad(0, -1.0f), 0.2f);
    EXPECT_FLOAT_EQ(r.ValorEstrellaSegundDificultad(0, 2.0f), 0.4f);
    EXPECT_THROW(r.ValorEstrellaSegundDificultad(5, 0), std::out_of_range);
    EXPECT_THROW(r.ValorEstrellaSegundDificultad(-1, 0), std::out_of_range);

    // At difficulty 0 with a maximum of 1000 the thresholds are 200, 500, 500, 800 and 1000. Each
    // star fills from the previous threshold to its own, so 350 on star 1 is (350 - 200) / 300 =
    // 0.5, and 250 on star 0 is capped at 1. Star 2 runs from 500 to 500; with no width it stays
    // at 0 for any score instead of dividing by zero.
    struct Case {
        int star;
        float score, fill;
    } cases[] = {{0, 0, 0}, {0, 100, 0.5f}, {0, 250, 1}, {1, 200, 0}, {1, 350, 0.5f},
                 {2, 0, 0}, {2, 1000, 0}, {3, 650, 0.5f}, {4, 1000, 1}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(r.PorcentajeDeEstrella(c.star, c.score, 1000, 0), c.fill) << c.star << " " << c.score;
    EXPECT_FLOAT_EQ(Reglas().PorcentajeDeEstrella(0, 10, 1000, 0), 0) << "default thresholds are all zero";
}

TEST(ScoringRules, RelativeTables) {
    Tabla dano;
    for (auto [k, v] : {std::pair{TipoDeNota::SinNota, 5}, {TipoDeNota::Simple, 10}, {TipoDeNota::Larga, 20},
                        {TipoDeNota::ColaDeLarga, 3}})
        dano.Set(k, v);
    // A table built on a base is relative from the start: a look-up multiplies its factor by the
    // base's value for the same note kind.
    Tabla cura(&dano);
    EXPECT_TRUE(cura.EsRelativo());
    EXPECT_EQ(cura[TipoDeNota::Larga], 20) << "factors start at 1";
    cura.Set(TipoDeNota::Simple, 2);  // a relative table stores factors
    EXPECT_EQ(cura[TipoDeNota::Simple], 20);
    // Factors and absolute values are stored apart, so setting the factor 2 leaves the absolute
    // entry for Simple at 0.
    EXPECT_EQ(cura.valores[1], 0);

    Tabla sobreCura(&cura);  // a base may itself be relative
    // The look-up goes down the chain: factor 1 times cura's 2 times dano's 10 is 20.
    EXPECT_EQ(sobreCura[TipoDeNota::Simple], 20);

    cura.RelativoAQue(&cura);
    EXPECT_EQ(cura.RelativoAQue(), &dano) << "a table is not its own base";
    EXPECT_TRUE(cura.EsRelativo());
    // sobreCura already rests on cura and cura on dano, so accepting this base would close a loop
    // that no look-up could leave. The refusal leaves dano without a base.
    dano.RelativoAQue(&sobreCura);
    EXPECT_EQ(dano.RelativoAQue(), nullptr) << "nor the base of its own base";
    EXPECT_FALSE(dano.EsRelativo());

    Tabla sola;
    sola.EsRelativo(true);
    EXPECT_FALSE(sola.EsRelativo()) << "no base, not relative";
    // Turning the flag off switches reading back to the absolute store, where Simple was never
    // set; the factor 2 no longer counts.
    cura.EsRelativo(false);
    EXPECT_EQ(cura[TipoDeNota::Simple], 0) << "absolute values again";
}

TEST(ScoringRules, LoadingRebuildsTables) {
    // Tables absent from the JSON are still created. Healing defaults to relative with factors of
    // 1, so it equals damage, while points start at 0.
    Reglas sinCuracion = RulesFrom(R"({"dano": {"valoresSerializados": [5, 10, 20, 3]}})");
    ASSERT_TRUE(sinCuracion.curacion && sinCuracion.puntos && sinCuracion.comboDa && sinCuracion.comboQuita);
    for (int k = 0; k < kCantidadTiposDeNota; ++k) {
        auto t = static_cast<TipoDeNota>(k);
        EXPECT_EQ((*sinCuracion.curacion)[t], (*sinCuracion.dano)[t]) << "healing mirrors damage, kind " << k;
        EXPECT_EQ((*sinCuracion.puntos)[t], 0);
    }

    Reglas relativa = RulesFrom(R"({
        "dano": {"esRelativo": false, "valoresSerializados": [5, 10, 20, 3]},
        "curacion": {"esRelativo": true, "valoresRelativosSerializados": [0, 2, 1, 1]}})");
    // Damage times factor for each kind: 5 x 0, 10 x 2, 20 x 1 and 3 x 1.
    int want[] = {0, 20, 20, 3};
    for (int k = 0; k < 4; ++k) EXPECT_EQ((*relativa.curacion)[static_cast<TipoDeNota>(k)], want[k]);
    EXPECT_EQ(relativa.curacion->RelativoAQue(), relativa.dano.get());

    // The flag picks which stored list counts, so the factor 9 has no effect here. Two of four
    // values are given, and the remaining kinds stay at 0.
    Reglas absoluta = RulesFrom(R"({
        "dano": {"valoresSerializados": [5, 10, 20, 3]},
        "curacion": {"esRelativo": false, "valoresSerializados": [1, 2], "valoresRelativosSerializados": [9]}})");
    EXPECT_FALSE(absoluta.curacion->EsRelativo());
    EXPECT_EQ((*absoluta.curacion)[TipoDeNota::Simple], 2);
    EXPECT_EQ((*absoluta.curacion)[TipoDeNota::Larga], 0) << "missing stored values leave the defaults";
    EXPECT_EQ(absoluta.curacion->RelativoAQue(), absoluta.dano.get()) << "the base is set either way";

    // A move keeps healing pointed at the moved damage table.
    Reglas movida = std::move(relativa);
    // 10 x 2 again, now read through the moved object: healing keeps an address of the damage
    // table, which has to stay valid across the move.
    EXPECT_EQ((*movida.curacion)[TipoDeNota::Simple], 20);
}

TEST(ScoringRules, JsonRoundTrip) {
    Reglas r = RulesFrom(R"({
        "tiempoFuturoMostradoBase": 3.3, "cantidadDeRielesBase": 5, "vidaMaximaBase": 700,
        "dano": {"valoresSerializados": [5, 10, 20, 3]},
        "puntos": {"valoresSerializados": [0, 100, 120, 30]},
        "valorDePrecisions": [{"nombreDePrecision": "Perfecto", "precisionMinimaNecesaria": 0.9,
                               "colorDePrecision": {"r": 0.1, "g": 0.2, "b": 0.3, "a": 0.4},
                               "aumentaCombo": true, "porcentajePuntaje": 0.7}],
        "comboBonus": [{"comboMinimo": 0, "multiplicador": 1, "materialDeNotas": "NotaX1"}],
        "estrellasDificultad": [{"x": 0.1, "y": 0.3}]})");
    // ToJson first copies the live tables into their serialized lists, so it changes r as well as
    // returning the JSON.
    Json stored = r.ToJson();
    EXPECT_EQ(stored["dano"]["valoresSerializados"], Json::parse("[5, 10, 20, 3]"));
    EXPECT_EQ(r.dano->valoresSerializados, (std::vector<int>{5, 10, 20, 3})) << "OnBeforeSerialize ran";
    EXPECT_TRUE(stored["curacion"]["esRelativo"].get<bool>());
    Reglas back = Reglas::FromJson(stored);
    // Comparing whole documents shows that reloading loses nothing that was written. A field
    // ToJson itself left out would be missing from both sides, hence the separate checks of values
    // below.
    EXPECT_EQ(back.ToJson(), stored);
    EXPECT_DOUBLE_EQ(back.tiempoFuturoMostradoBase, 3.3);
    EXPECT_EQ(back.vidaMaximaBase, 700);
    ASSERT_EQ(back.valorDePrecisions.size(), 1u);
    EXPECT_EQ(back.valorDePrecisions[0].colorDePrecision, (platform::Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_FLOAT_EQ(back.valorDePrecisions[0].porcentajePuntaje, 0.7f);
    // This key is not in the input, so the value is the default of 1 carried through both
    // conversions.
    EXPECT_FLOAT_EQ(back.valorDePrecisions[0].impactoEnCalculoDePrecision, 1);
    EXPECT_EQ(back.comboBonus[0].materialDeNotas, "NotaX1");
    EXPECT_EQ((*back.puntos)[TipoDeNota::Larga], 120);
    // No healing table was given, so after the reload it must again be relative to damage: 10 x 1.
    EXPECT_EQ((*back.curacion)[TipoDeNota::Simple], 10);
}

// The look-ups depend on sorted rows, so the authored data is checked for order: grades strictly
// falling, combo minimums strictly rising. Two equal minimums would leave one of the rows
// unreachable.
TEST(ScoringRules, AuthoredRulesAreConsistent) {
    std::optional<Json> j = ContentLoader::Load("rules");
    ASSERT_TRUE(j);
    Reglas r = Reglas::FromJson(*j);
    ASSERT_FALSE(r.valorDePrecisions.empty());
    for (size_t i = 1; i < r.valorDePrecisions.size(); ++i)
        EXPECT_LT(r.valorDePrecisions[i].precisionMinimaNecesaria, r.valorDePrecisions[i - 1].precisionMinimaNecesaria);
    EXPECT_TRUE(r.PrecisionDeNota(-1, true) && r.PrecisionDeNota(-1, true)->EsPifia()) << "unhit notes get a miss grade";
    ASSERT_FALSE(r.comboBonus.empty());
    // Starting at 0 gives a combo of zero a tier; otherwise the look-up would return null for it.
    EXPECT_EQ(r.comboBonus[0].comboMinimo, 0);
    for (size_t i = 1; i < r.comboBonus.size(); ++i) EXPECT_GT(r.comboBonus[i].comboMinimo, r.comboBonus[i - 1].comboMinimo);
    ASSERT_EQ(r.estrellasDificultad.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        // x applies at the lowest star difficulty and y at the highest, so a harder level never
        // asks for less.
        EXPECT_LE(r.estrellasDificultad[i].x, r.estrellasDificultad[i].y);
        if (i > 0) {
            // Equal neighbours would leave a star with no width, which never fills.
            EXPECT_LT(r.estrellasDificultad[i - 1].x, r.estrellasDificultad[i].x);
        }
    }
    EXPECT_GT((*r.puntos)[TipoDeNota::Simple], 0);
    EXPECT_GT((*r.dano)[TipoDeNota::Simple], 0);
}

// Both ends of the range must climb from star to star. The second case repeats x at 0.2, and the
// third has rising x but y falling from 0.6 to 0.5. Loading warns and still keeps both rows, so a
// warning does not mean the data was rejected.
TEST(ScoringRules, StarThresholdsThatDoNotClimbWarn) {
    struct Case {
        const char* stars;
        bool warns;
    } cases[] = {
        {R"([{"x":0.2,"y":0.3},{"x":0.4,"y":0.5}])", false},
        {R"([{"x":0.2,"y":0.3},{"x":0.2,"y":0.5}])", true},
        {R"([{"x":0.2,"y":0.6},{"x":0.4,"y":0.5}])", true},
    };
    for (const Case& c : cases) {
        platform::LogCapture log;
        Reglas r = Reglas::FromJson(Json::parse(std::string(R"({"estrellasDificultad": )") + c.stars + "}"));
        EXPECT_EQ(log.Contains(platform::LogLevel::Warning, "no crecientes"), c.warns) << c.stars;
        EXPECT_EQ(r.estrellasDificultad.size(), 2u);
    }
}

class DifficultyTest : public ConContenido {};

TEST_F(DifficultyTest, MinusOneMeansTheRulesDefault) {
    const DefinicionDificultad* vacia = DefinicionDificultad::DificultadVacia();
    // The empty difficulty is one shared object, so callers may recognise it by address.
    EXPECT_EQ(vacia, DefinicionDificultad::DificultadVacia());
    EXPECT_FALSE(vacia->editable);
    EXPECT_EQ(vacia->VidaMaxima(), 1000);
    EXPECT_EQ(vacia->CantidadDeRieles(), 4);
    EXPECT_DOUBLE_EQ(vacia->TiempoVistoFuturo(), 4.2);
    EXPECT_EQ(vacia->dificultadEstrellas, 0);

    // The same object now answers 6 instead of 4, so the fallback is resolved on each call and
    // nothing is cached from the earlier rules.
    GlobalData::SetPuntosCombosEtc(MakeRules(6));
    EXPECT_EQ(vacia->CantidadDeRieles(), 6) << "the rules in force are read each time";

    DefinicionDificultad d = DefinicionDificultad::FromJson(
        Json::parse(R"({"vidaMaxima": -2, "tiempoVistoFuturo": 2.5, "cantidadDeRieles": 5, "dificultadEstrellas": 0.3})"));
    // Just -1 stands for the default; another negative number such as -2 is returned as it is.
    EXPECT_EQ(d.VidaMaxima(), -2);
    EXPECT_DOUBLE_EQ(d.TiempoVistoFuturo(), 2.5);
    EXPECT_EQ(d.CantidadDeRieles(), 5);
    DefinicionDificultad back = DefinicionDificultad::FromJson(d.ToJson());
    EXPECT_EQ(back.ToJson(), d.ToJson());
    EXPECT_FLOAT_EQ(back.dificultadEstrellas, 0.3f);

    DefinicionObjetivo o = DefinicionObjetivo::FromJson(Json::parse(R"({"strName": "combo", "value": 30})"));
    EXPECT_EQ(o.strName, "combo");
    EXPECT_EQ(o.value, 30);
}

TEST(GlobalRules, FallBackToCodeDefaults) {
    // Cleared explicitly so the test does not depend on what ran before it. The getter then
    // returns default rules, not null, with their tables already built.
    GlobalData::SetPuntosCombosEtc(nullptr);
    const Reglas* r = GlobalData::PuntosCombosEtc();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->cantidadDeRielesBase, 4);
    EXPECT_EQ(r->vidaMaximaBase, 1000);
    ASSERT_TRUE(r->curacion);
    EXPECT_EQ((*r->puntos)[TipoDeNota::Simple], 0);
}

}  // namespace
}  // namespace game::test
