#pragma once
// What the running game holds: the component types of every live object
// (inactive ones too), so a test can tell a placed component from one that
// only a unit test adds by hand.
#include <map>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace boottest {

// Type name -> how many live components of it.
inline std::map<std::string, int> ComponentTypes(const platform::Engine& engine) {
    std::map<std::string, int> out;
    for (platform::Component* c : engine.FindObjectsOfType<platform::Component>(true)) ++out[c->TypeName()];
    return out;
}

// "A x2, B, C": for a failure message or a look at a scene.
inline std::string Describe(const std::map<std::string, int>& types) {
    std::string s;
    for (const auto& [name, n] : types) {
        if (!s.empty()) s += ", ";
        s += name;
        if (n > 1) s += " x" + std::to_string(n);
    }
    return s;
}

}  // namespace boottest
