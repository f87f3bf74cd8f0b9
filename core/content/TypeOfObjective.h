#pragma once
// A level objective, described by "objective_combo", "objective_combo_less",
// "objective_stars" and "objective_fail".
namespace game {

enum class TypeOfObjective { None = 0, ComboMayor = 1, ComboMenor = 2, Estrellas = 3, NotasPerdidas = 4 };

}  // namespace game
