#pragma once
// What the window draws of a part of the screen, read from the frame's UI
// draw list: the pictures (by sprite name; "" for a plain box) and the texts
// shown under an object, so a test sees a button or a dialog as a player does.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/ui/UiDrawList.h"

namespace boottest {

struct Dibujado {
    std::map<std::string, int> sprites;  // pictures shown, by name; "" counts plain boxes
    std::vector<std::string> textos;     // texts shown, each label's runs joined

    bool Muestra(const std::string& sprite) const { return sprites.count(sprite) > 0; }
    bool Dice(const std::string& texto) const {
        for (const std::string& t : textos)
            if (t == texto) return true;
        return false;
    }
};

inline bool Bajo(const platform::GameObject* o, const platform::GameObject* raiz) {
    for (; o; o = o->parent())
        if (o == raiz) return true;
    return false;
}

// Everything drawn this frame under `raiz` (itself included) that a player can see.
inline Dibujado DibujadoBajo(const platform::GameObject* raiz) {
    Dibujado d;
    for (const platform::UiDrawItem& item : platform::BuildUiDrawList()) {
        if (!Bajo(item.source, raiz)) continue;
        if (item.kind == platform::UiDrawItem::Kind::Image) {
            if (item.color.a > 0.01f) ++d.sprites[item.sprite];
            continue;
        }
        std::string texto;
        for (const platform::TextRun& run : item.runs)
            if (run.color.a > 0.01f) texto += run.text;
        if (!texto.empty()) d.textos.push_back(texto);
    }
    return d;
}

}  // namespace boottest
