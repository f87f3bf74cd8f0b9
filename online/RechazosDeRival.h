#pragma once
// Refusals of what a rival's game sent, counted per sender: the first few of
// each second are logged whole, the rest of that second only as a count in one
// summary line, so a flood of bad calls costs a bounded number of log lines.
#include <map>
#include <string>

namespace game {

class RechazosDeRival {
public:
    static constexpr int kLineasPorSegundo = 8;
    static constexpr double kVentanaSegundos = 1.0;

    // One refused call of `actor`, with the line that says why.
    static void Rechazar(int actor, std::string linea);
    // Writes the summary of every second that is over; once a frame.
    static void Resumir();

private:
    struct Cuenta {
        double desde = 0;
        int escritas = 0;
        int calladas = 0;
        std::string ultima;
    };
    static void Resumen(int actor, Cuenta& c);
    static inline std::map<int, Cuenta> cuentas_;
};

}  // namespace game
