/*
 * Plain data types whose constructors store their arguments; the two-bound constructors of the
 * limit marker also repair a reversed range. Markers without fields speak by their presence alone.
 * Parameters that a constructor does not take keep their defaults, so a reader of a marker has to
 * know which form was used or check its flags.
 */
#pragma once
// Markers that the content editor reads on fields of the game's components. They
// carry their parameters and do nothing at run time.
#include <string>

namespace game {

// The two longer constructors are alternatives: one sets the child search, the other the named
// field, and the parameter not given keeps its default of false or empty.
struct AnimatorStringListAttribute {
    enum class Tipo { Parametros = 0, Estados = 1, Todo = 2 };
    explicit AnimatorStringListAttribute(Tipo queListar_) : queListar(queListar_) {}
    AnimatorStringListAttribute(Tipo queListar_, bool buscarEnChildren_)
        : queListar(queListar_), buscarEnChildren(buscarEnChildren_) {}
    AnimatorStringListAttribute(Tipo queListar_, std::string buscarCampoEspecifico_)
        : queListar(queListar_), buscarCampoEspecifico(std::move(buscarCampoEspecifico_)) {}
    Tipo queListar;
    bool buscarEnChildren = false;
    std::string buscarCampoEspecifico;
};

// A bound counts only while its flag is true; a 0 beside a false flag means nothing. No field
// records whether the int or the float form was used. The overloads choose by argument type, so
// write 0.5f and not 0.5: a double converts equally well to both and does not compile.
struct ConstraintPropertyAttribute {
    ConstraintPropertyAttribute() = default;
    ConstraintPropertyAttribute(int minimoIncluye, int maximoIncluye);
    ConstraintPropertyAttribute(float minimoIncluye, float maximoIncluye);
    static ConstraintPropertyAttribute Minimo(int minimoIncluye);
    static ConstraintPropertyAttribute Minimo(float minimoIncluye);
    static ConstraintPropertyAttribute Maximo(int maximoIncluye);
    static ConstraintPropertyAttribute Maximo(float maximoIncluye);

    bool min = false;
    bool max = false;
    int minInt = 0;
    int maxInt = 0;
    float minFloat = 0;
    float maxFloat = 0;
};

struct CopyCurrentPathOrSearchAttribute {};
struct CreameScriptableAttribute {};
struct DisabledPropertyAttribute {};
struct EnumFlagAttribute {};
struct TextAssetEsJSONAttribute {
    class DummyClass {};
};

struct EncontrarTagAttribute {
    explicit EncontrarTagAttribute(std::string queTag) : tag(std::move(queTag)) {}
    std::string tag;
};

// The int and float forms store one value as both ends of a range: a value of 3 gives intMin and
// intMax 3, with the floats left at 0. The form without a value leaves all four at 0 and sets only
// the name and the inverter.
struct OcultadorAttribute {
    OcultadorAttribute(std::string nombreData_, bool negarValorBool)
        : nombreData(std::move(nombreData_)), xorInverter(negarValorBool) {}
    OcultadorAttribute(std::string nombreData_, int valInt, bool negarValorBool)
        : nombreData(std::move(nombreData_)), intMin(valInt), intMax(valInt), xorInverter(negarValorBool) {}
    OcultadorAttribute(std::string nombreData_, float valFloat, bool negarValorBool)
        : nombreData(std::move(nombreData_)), floatMin(valFloat), floatMax(valFloat),
          xorInverter(negarValorBool) {}
    std::string nombreData;
    int intMin = 0, intMax = 0;
    float floatMin = 0, floatMax = 0;
    bool xorInverter = false;
};

struct SceneAssetPathAsStringAttribute {
    SceneAssetPathAsStringAttribute() = default;
    explicit SceneAssetPathAsStringAttribute(bool incluirTodoElPath_) : incluirTodoElPath(incluirTodoElPath_) {}
    bool incluirTodoElPath = false;
};

// All four values are required; min and max are stored as given, without the ordering step of the
// limit marker.
struct GlobalShaderDecorator {
    GlobalShaderDecorator(std::string label_, std::string variable_, float min_, float max_)
        : label(std::move(label_)), variable(std::move(variable_)), min(min_), max(max_) {}
    std::string label;
    std::string variable;
    float min;
    float max;
};

}  // namespace game
