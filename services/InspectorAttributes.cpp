/*
 * Builds the numeric limit markers. Each bound has its own flag, and int and float limits have
 * separate fields, so a constructor or factory fills only the fields of its type and leaves the
 * others at 0.
 */
#include "services/InspectorAttributes.h"

#include "platform/engine/Log.h"

namespace game {

namespace {
// A reversed pair is logged and its upper bound raised to the lower: (5, 2) becomes (5, 5), a
// range of one value. Equal bounds pass unchanged.
template <class T>
void FixBounds(const T& minimo, T& maximo) {
    if (maximo < minimo) {
        platform::Log::Error(
            "(maximo < minimo) esto asi no va, lo cambio por maximo==minimo\nlo cual da un valor inmovil jaja");
        maximo = minimo;
    }
}
}  // namespace

ConstraintPropertyAttribute::ConstraintPropertyAttribute(int minimoIncluye, int maximoIncluye)
    : min(true), max(true), minInt(minimoIncluye), maxInt(maximoIncluye) {
    FixBounds(minInt, maxInt);
}

ConstraintPropertyAttribute::ConstraintPropertyAttribute(float minimoIncluye, float maximoIncluye)
    : min(true), max(true), minFloat(minimoIncluye), maxFloat(maximoIncluye) {
    FixBounds(minFloat, maxFloat);
}

// Minimo(3) sets min and minInt to 3; maxInt stays 0, but max is false, so that 0 is not a limit.
ConstraintPropertyAttribute ConstraintPropertyAttribute::Minimo(int minimoIncluye) {
    ConstraintPropertyAttribute a;
    a.min = true;
    a.minInt = minimoIncluye;
    return a;
}

ConstraintPropertyAttribute ConstraintPropertyAttribute::Minimo(float minimoIncluye) {
    ConstraintPropertyAttribute a;
    a.min = true;
    a.minFloat = minimoIncluye;
    return a;
}

// The mirror case: with only an upper bound there is no pair to put in order, so FixBounds is not
// called.
ConstraintPropertyAttribute ConstraintPropertyAttribute::Maximo(int maximoIncluye) {
    ConstraintPropertyAttribute a;
    a.max = true;
    a.maxInt = maximoIncluye;
    return a;
}

ConstraintPropertyAttribute ConstraintPropertyAttribute::Maximo(float maximoIncluye) {
    ConstraintPropertyAttribute a;
    a.max = true;
    a.maxFloat = maximoIncluye;
    return a;
}

}  // namespace game
