#include "gameplay/GameRielesRenderer.h"

#include <algorithm>

#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/DefinicionDificultad.h"
#include "gameplay/MngGameplay.h"

namespace game {

MngGameplay* GameRielesRenderer::Gameplay() const {
    if (MngGameplay* g = gameplay.Get()) return g;
    return MngGameplay::Singleton();
}

bool GameRielesRenderer::Invertir() const { return MngGameplay::Editando(); }

double GameRielesRenderer::TiempoFuturoMostrado() const {
    MngGameplay* g = Gameplay();
    if (g && g->dificultad && !MngGameplay::Editando()) return g->dificultad->TiempoVistoFuturo();
    return GlobalData::PuntosCombosEtc()->tiempoFuturoMostradoBase;
}

float GameRielesRenderer::AnchoRieles() const {
    MngGameplay* g = Gameplay();
    int n = g ? g->CantidadSeccionesRiel() : -1;
    if (n <= 0) return 1;
    float w = g->anchoTotal;
    return (1 - static_cast<float>(n - 1) * espacioProporcionalEntreRieles) * w / static_cast<float>(n);
}

float GameRielesRenderer::ProgresoDeTiempo(double tiempoBuscado) const {
    double s = Invertir() ? -1 : 1;
    double f = TiempoFuturoMostrado();
    return static_cast<float>(1 - s * (tiempoBuscado - t) / (f > 0 ? f : 1));
}

float GameRielesRenderer::ZDestinoNotas() const {
    MngGameplay* g = Gameplay();
    return g && MngGameplay::Editando() ? g->offsetCeroEditando.z : offsetPuntoCero;
}

platform::Vector3 GameRielesRenderer::Pos3DEnDestinoSpace(float progresoNota, int riel) const {
    MngGameplay* g = Gameplay();
    float ancho = g ? g->anchoTotal : 1;
    float w = AnchoRieles();
    float gap = ancho * espacioProporcionalEntreRieles;
    float x = w / 2 - ancho / 2 + (w + gap) * static_cast<float>(riel);
    float z = longitudTotal + progresoNota * (ZDestinoNotas() - longitudTotal);
    return {x, 0, z};
}

void GameRielesRenderer::OnControlTimeStart() {
    MngGameplay* g = Gameplay();
    if (!g || !g->notas) return;
    const auto& notas = *g->notas;
    double f = TiempoFuturoMostrado();
    int menor = -1, mayor = -1;
    for (int i = 0; i < static_cast<int>(notas.size()) && (menor < 0 || mayor < 0); ++i) {
        const auto& n = *notas[static_cast<size_t>(i)];
        if (menor < 0 && n.SegundoFinal() > t - f) menor = i;
        if (mayor < 0 && n.segundo > t + f) mayor = i;
    }
    if (menor < 0 && mayor < 0) menor = mayor = 0;
    else if (menor < 0) menor = mayor;
    else if (mayor < 0) mayor = menor;
    indiceMenorVisible = menor;
    indiceMayorVisible = mayor;
}

void GameRielesRenderer::SetTime(double time) {
    MngGameplay* g = Gameplay();
    if (!g || !g->notas || g->notas->empty()) return;
    const auto& notas = *g->notas;
    int count = static_cast<int>(notas.size());
    if (indiceMayorVisible >= count || (Invertir() && indiceMenorVisible >= count)) {
        t = 0;
        indiceMenorVisible = indiceMayorVisible = 0;
    }
    double previo = t;
    t = time;
    double f = TiempoFuturoMostrado();
    auto nota = [&](int i) -> const LevelData::Nota& { return *notas[static_cast<size_t>(i)]; };
    if (time >= previo) {
        int i = std::clamp(indiceMenorVisible, 0, count - 1);
        while (i < count - 1 && !(nota(i).SegundoFinal() > t - f)) ++i;
        indiceMenorVisible = i;
        int j = std::clamp(indiceMayorVisible, 0, count - 1);
        while (j < count - 1 && !(nota(j).segundo > t + f)) ++j;
        indiceMayorVisible = j;
    } else {
        int i = std::min(indiceMenorVisible, count) - 1;
        while (i >= 0 && !(nota(i).SegundoFinal() <= t - f)) --i;
        indiceMenorVisible = i + 1;
        int j = std::min(indiceMayorVisible, count) - 1;
        while (j >= 0 && !(nota(j).segundo <= t + f)) --j;
        indiceMayorVisible = j + 1;
    }
}

}  // namespace game
