/*
 * Turns the controller's note events into life, combo, score and bonus tier, and announces the
 * changes through events of its own. During play the handlers change state through the setters
 * Vida, Combo and Puntos, which also raise those events. A hit heals, then raises the combo, then
 * scores, so its multiplier already counts that note. Wrong taps and missed notes pass the pause
 * check and the shield before they cost life or break the combo. Start computes the maximum score
 * that Puntos measures the stars against, so the controller's note list has to be filled by then.
 */
#include "gameplay/MngVidaYPuntos.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/state/GlobalData.h"
#include "core/state/PowerupManager.h"
#include "gameplay/MngGameplay.h"
#include "online/RoomServiceManager.h"
#include "services/AudioManager.h"

namespace game {

namespace {
using TipoDeNota = LevelData::TipoDeNota;

float Multiplicador(const DefinicionDePuntajesCombosEtc::ComboBonus* tier) {
    return static_cast<float>(DefinicionDePuntajesCombosEtc::ComboBonus::ComoEntero(tier));
}

void PlaySound(AudioId id) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(id);
}
}  // namespace

MngGameplay* MngVidaYPuntos::Gameplay() const {
    if (MngGameplay* g = gameplay.Get()) return g;
    return MngGameplay::Singleton();
}

const DefinicionDePuntajesCombosEtc* MngVidaYPuntos::PuntajesCombosEtc() const {
    return GlobalData::PuntosCombosEtc();
}

// With no controller or no difficulty the ceiling is 999999, which also keeps the division in
// Vida(int) away from zero.
int MngVidaYPuntos::VidaMaxima() const {
    MngGameplay* g = Gameplay();
    return g && g->dificultad ? g->dificultad->VidaMaxima() : 999999;
}

float MngVidaYPuntos::DificultadEstrellas() const {
    MngGameplay* g = Gameplay();
    return g && g->dificultad ? g->dificultad->dificultadEstrellas : 0.f;
}

void MngVidaYPuntos::Awake() {
    // Starting from the tier of combo 0 lets Combo(int) compare against a real tier, so a first
    // hit that stays in it announces no bonus change.
    bonus = PuntajesCombosEtc()->BonusSegunCombo(0);
    Subscribe();
}

// Without a controller this leaves subscribed_ false, which is what makes Start try again.
void MngVidaYPuntos::Subscribe() {
    MngGameplay* g = Gameplay();
    if (!g) return;
    tocar_ = {g->AlTocarNota, [this](LevelData::Nota* n) { OnAlTocarNota(n); }};
    perder_ = {g->AlPerderNota, [this](LevelData::Nota* n) { OnAlPerderNota(n); }};
    fallar_ = {g->AlFallarNota, [this](int riel) { OnAlFallarNota(riel); }};
    cargar_ = {g->AlCargarNotaLarga, [this](LevelData::Nota* n, double v) { OnAlCargarNotaLarga(n, v); }};
    subscribed_ = true;
}

void MngVidaYPuntos::Start() {
    // Made before the controller in the scene: it is there by now.
    if (!subscribed_) Subscribe();
    puntajeMaximo = CalcularPuntajeMaximo();
    // Written straight to the field, so no life event is raised for the starting value.
    vida = VidaMaxima();
}

// The handlers capture this, so they are released before the component goes away.
void MngVidaYPuntos::OnDestroy() {
    tocar_.Reset();
    perder_.Reset();
    fallar_.Reset();
    cargar_.Reset();
    subscribed_ = false;
}

float MngVidaYPuntos::CalcularPuntajeMaximo() const {
    MngGameplay* g = Gameplay();
    if (!g || !g->notas) return 0;
    const DefinicionDePuntajesCombosEtc* rules = PuntajesCombosEtc();
    const auto* perfecta = rules->PrecisionDeNota(1.f, true);
    float porcentaje = perfecta ? perfecta->porcentajePuntaje : 0.f;
    float cola = static_cast<float>(PuntosPorNota()[TipoDeNota::ColaDeLarga]);
    // A note scores, and raises the combo, when it is done: a tap when it is hit,
    // a long note when its hold ends. A long note over later notes is done after
    // them and takes a higher tier, so the notes are counted in the order a
    // perfect play finishes them; notes done together are taken lowest first,
    // the order that scores most, so no play can score above the maximum.
    struct Hecha {
        // The moment the note is done. A long note from second 1 lasting 4 s gets 5 and sorts
        // after taps at 2 and 3, so it is counted at combo 3, not 1.
        double fin;
        float nota, cuerpo;
    };
    std::vector<Hecha> orden;
    orden.reserve(g->notas->size());
    for (const auto& nota : *g->notas)
        orden.push_back({nota->segundo + std::max(0.0, nota->duracion),
                         porcentaje * static_cast<float>(PuntosPorNota()[nota->Tipo()]),
                         porcentaje * (static_cast<float>(nota->duracion) * cola)});
    std::stable_sort(orden.begin(), orden.end(), [](const Hecha& a, const Hecha& b) {
        if (a.fin != b.fin) return a.fin < b.fin;
        return a.nota + a.cuerpo < b.nota + b.cuerpo;
    });
    float total = 0;
    int k = 0;
    for (const Hecha& h : orden) {
        // k + 1 because OnAlTocarNota raises the combo before it reads the multiplier: the first
        // note done scores at combo 1.
        float mult = Multiplicador(rules->BonusSegunCombo(k + 1));
        total += h.nota * mult + h.cuerpo * mult;
        ++k;
    }
    return total;
}

float MngVidaYPuntos::PuntajeMaximoHasta(double segundo) const {
    MngGameplay* g = Gameplay();
    if (!g || !g->notas) return 0;
    // The key is the exact time and the note count; a repeat with both unchanged skips the scan
    // and the sort.
    if (segundo == hastaSegundo_ && g->notas->size() == hastaNotas_) return hastaValor_;
    const DefinicionDePuntajesCombosEtc* rules = PuntajesCombosEtc();
    float porcentaje = 0;
    for (const auto& v : rules->valorDePrecisions) porcentaje = std::max(porcentaje, v.porcentajePuntaje);
    const float cola = static_cast<float>(PuntosPorNota()[TipoDeNota::ColaDeLarga]);
    std::vector<float> valores;
    // The body weighs at least 1 because OnAlTocarNota adds hold points without the grade: with a
    // best grade of 0.8 the body must still count in full for the bound to hold.
    for (const auto& nota : *g->notas)
        if (nota->segundo <= segundo)
            valores.push_back(porcentaje * static_cast<float>(PuntosPorNota()[nota->Tipo()]) +
                              std::max(1.f, porcentaje) * cola * static_cast<float>(std::max(0.0, nota->duracion)));
    // A combo never exceeds the notes done, so the k-th note done scores at most
    // the tier of combo k; the sum is largest with the values in rising order.
    std::sort(valores.begin(), valores.end());
    float total = 0;
    // For example, values 100 and 300 with multipliers 1 and 2 give 700 in rising order, but 500
    // the other way round.
    for (size_t k = 0; k < valores.size(); ++k)
        total += valores[k] * Multiplicador(rules->BonusSegunCombo(static_cast<int>(k) + 1));
    hastaSegundo_ = segundo;
    hastaNotas_ = g->notas->size();
    hastaValor_ = total;
    return total;
}

// The loss fires on the crossing from above zero, so further damage at zero or below does not
// repeat it. Perder runs while vida still holds the old value. Only the upper end is limited.
void MngVidaYPuntos::Vida(int v) {
    if (v <= 0 && vida > 0)
        if (MngGameplay* g = Gameplay()) g->Perder(false);
    int maximo = VidaMaxima();
    if (v > maximo) v = maximo;
    vida = v;
    AlVariarVida.Invoke(v);
    AlVariarVidaNormalizada.Invoke(static_cast<float>(vida) / static_cast<float>(maximo));
}

void MngVidaYPuntos::Puntos(float s) {
    puntos = s;
    AlVariarPuntaje.Invoke(s);
    const DefinicionDePuntajesCombosEtc* rules = PuntajesCombosEtc();
    float dificultad = DificultadEstrellas();
    int estrellas = static_cast<int>(rules->estrellasDificultad.size());
    for (int i = 0; i < estrellas; ++i)
        AlVariarEstrellas.Invoke(i, rules->PorcentajeDeEstrella(i, puntos, puntajeMaximo, dificultad));
}

void MngVidaYPuntos::Combo(int c) {
    combo = c;
    const ComboBonus* tier = PuntajesCombosEtc()->BonusSegunCombo(c);
    // Tiers are compared by address: a combo growing inside one tier, or a reset while already in
    // the lowest, plays no sound and raises no bonus event.
    if (tier != bonus) {
        const ComboBonus* anterior = bonus;
        bonus = tier;
        if (c <= 0) {
            PlaySound(AudioId::PerdioBonus);
        } else {
            switch (ComboBonus::ComoEntero(tier)) {
                case 2: PlaySound(AudioId::ObtuvoBonus2); break;
                case 3: PlaySound(AudioId::ObtuvoBonus3); break;
                case 4: PlaySound(AudioId::ObtuvoBonus4); break;
                default: break;
            }
        }
        AlVariarBonus.Invoke(anterior, tier);
    }
    if (c > maxCombo) {
        maxCombo = c;
        AlVariarMaxCombo.Invoke(c);
    }
    AlVariarCombo.Invoke(c);
}

void MngVidaYPuntos::OnAlTocarNota(LevelData::Nota* nota) {
    if (!nota) return;
    TipoDeNota tipo = nota->Tipo();
    // The press of a long note scores nothing; it scores when it ends.
    if (tipo == TipoDeNota::Larga && nota->duracionTocado <= 0) return;
    Vida(vida + CuracionPorNota()[tipo]);
    if (NotaSubeCombo()[tipo] >= 1) Combo(combo + 1);
    // The tier is kept on the note, and the hold points below use it, so head and body share one
    // multiplier. With 100 points, grade 0.5 and multiplier 2 the head gives 100; a body of 10
    // points a second held 1.5 s adds 30.
    nota->comboBonus = bonus;
    float porcentaje = nota->tipoDePrecision ? nota->tipoDePrecision->porcentajePuntaje : 0.f;
    Puntos(puntos + porcentaje * static_cast<float>(PuntosPorNota()[tipo]) * Multiplicador(bonus));
    if (tipo == TipoDeNota::Larga)
        Puntos(puntos + static_cast<float>(PuntosPorNota()[TipoDeNota::ColaDeLarga]) *
                            static_cast<float>(nota->duracionTocado) * Multiplicador(nota->comboBonus));
    if (RoomServiceManager* room = RoomServiceManager::Instance())
        if (NetworkingPlayer* me = room->myPlayer.Get()) me->SubmitLocalScore(puntos);
}

// Not a plain query: a true result has already called UsarEscudo, so ask once per fault. The
// caller then returns at once, leaving life and combo as they were.
bool MngVidaYPuntos::EscudoAbsorbe() {
    PowerupManager* shields = PowerupManager::Instance();
    if (!shields || !shields->TieneEscudoEquipado()) return false;
    LevelMode mode = GlobalData::ModoDeNivel();
    if (mode != LevelMode::Campaign && mode != LevelMode::Challenge) return false;
    if (MngGameplay* g = Gameplay()) g->UsarEscudo();
    return true;
}

void MngVidaYPuntos::OnAlFallarNota(int /*riel*/) {
    MngGameplay* g = Gameplay();
    // Checked before the shield, so a tap during a pause does not spend it.
    if (g && g->TimelinePausado()) return;
    if (EscudoAbsorbe()) return;
    Vida(vida - DanoPorNota()[TipoDeNota::SinNota]);
    if (NotaPerdidaCortaCombo()[TipoDeNota::SinNota] > 0) Combo(0);
}

void MngVidaYPuntos::OnAlPerderNota(LevelData::Nota* nota) {
    MngGameplay* g = Gameplay();
    if (!nota || !g || g->Editando()) return;
    if (g->TimelinePausado()) return;
    // A miss the shield takes plays no sound and stays out of cuentaMiss.
    if (EscudoAbsorbe()) return;
    PlaySound(AudioId::PerdioNota);
    ++cuentaMiss;
    TipoDeNota tipo = nota->Tipo();
    Vida(vida - DanoPorNota()[tipo]);
    if (NotaPerdidaCortaCombo()[tipo] > 0) Combo(0);
}

void MngVidaYPuntos::OnAlCargarNotaLarga(LevelData::Nota* nota, double valorAnterior) {
    if (!nota) return;
    // Whole heal points earned so far, less those already given: the total does
    // not depend on the frame rate, and time going back (a rewind) heals nothing.
    double porSegundo = CuracionPorNota()[TipoDeNota::ColaDeLarga];
    // At 2 points a second, going from 0.4 s to 0.6 s truncates 0.8 to 0 and 1.2 to 1, healing 1;
    // from 0.6 s to 0.9 s both give 1, healing nothing. duracionTocado must already hold the new
    // time when the event is raised.
    double ahora = std::trunc(nota->duracionTocado * porSegundo);
    double antes = std::trunc(valorAnterior * porSegundo);
    int cura = static_cast<int>(ahora - antes);
    if (cura > 0) Vida(vida + cura);
}

}  // namespace game
