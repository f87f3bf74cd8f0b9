#pragma once
// A level's difficulty: overrides the rules' life and look-ahead (-1 = the
// rules' default) and places the level between the star table's columns.
#include <string>

#include "platform/serial/Json.h"

namespace game {

class DefinicionDificultad {
public:
    // Shared by every level without a difficulty of its own; made on first use.
    static const DefinicionDificultad* DificultadVacia();

    int CantidadDeRieles() const;
    int VidaMaxima() const;
    double TiempoVistoFuturo() const;

    static DefinicionDificultad FromJson(const platform::Json& j);
    platform::Json ToJson() const;

    std::string name;  // asset name
    int cantidadDeRieles = -1;
    int vidaMaxima = -1;
    float tiempoVistoFuturo = -1;
    float dificultadEstrellas = 0;
    bool editable = true;  // run-time only; the shared empty one is not
};

}  // namespace game
