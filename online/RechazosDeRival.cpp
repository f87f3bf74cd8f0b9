#include "online/RechazosDeRival.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace game {

namespace {
// Senders quiet this long are forgotten, so the table stays small.
constexpr double kOlvidoSegundos = 10.0;
}  // namespace

void RechazosDeRival::Resumen(int actor, Cuenta& c) {
    if (c.calladas == 0) return;
    platform::Log::Error("Rival: {0} rechazos mas del actor {1} en un segundo; el ultimo: {2}", c.calladas, actor,
                         c.ultima);
    c.calladas = 0;
    c.ultima.clear();
}

void RechazosDeRival::Rechazar(int actor, std::string linea) {
    const double ahora = platform::Time::unscaledTimeAsDouble();
    Cuenta& c = cuentas_[actor];
    if (c.escritas == 0 && c.calladas == 0) c.desde = ahora;
    // A clock that went back (a new run of the engine) starts a new second too.
    if (ahora < c.desde || ahora - c.desde >= kVentanaSegundos) {
        Resumen(actor, c);
        c.desde = ahora;
        c.escritas = 0;
    }
    if (c.escritas < kLineasPorSegundo) {
        ++c.escritas;
        platform::Log::Error(std::move(linea));
        return;
    }
    ++c.calladas;
    c.ultima = std::move(linea);
}

void RechazosDeRival::Resumir() {
    const double ahora = platform::Time::unscaledTimeAsDouble();
    for (auto it = cuentas_.begin(); it != cuentas_.end();) {
        Cuenta& c = it->second;
        if (ahora < c.desde || ahora - c.desde >= kVentanaSegundos) Resumen(it->first, c);
        if (ahora < c.desde || ahora - c.desde >= kOlvidoSegundos)
            it = cuentas_.erase(it);
        else
            ++it;
    }
}

}  // namespace game
