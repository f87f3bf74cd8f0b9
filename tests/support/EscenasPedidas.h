#pragma once
// The scene changes asked of the transition, in order, for fixtures where no
// scene change can happen: the transition is disabled (the test loads scenes
// itself) or the scene asked for is not registered. The transition says so
// in the log with the scene's name, once for each request it takes; a request
// dropped while one runs writes nothing.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"

namespace testsupport {

class EscenasPedidas {
public:
    std::vector<std::string> Lista() const {
        static constexpr std::string_view kSinInstancia =
            "TransicionManager: no hay instancia activa, no se cambia a la escena ";
        static constexpr std::string_view kNoExiste = "TransicionManager: la escena ";
        static constexpr std::string_view kNoExisteFin = " no existe";
        std::vector<std::string> out;
        for (const platform::LogEntry& e : log_.Entries()) {
            std::string_view t = e.text;
            if (t.starts_with(kSinInstancia)) {
                out.emplace_back(t.substr(kSinInstancia.size()));
            } else if (t.starts_with(kNoExiste) && t.ends_with(kNoExisteFin)) {
                t.remove_prefix(kNoExiste.size());
                t.remove_suffix(kNoExisteFin.size());
                out.emplace_back(t);
            }
        }
        return out;
    }
    void Clear() { log_.Clear(); }

private:
    platform::LogCapture log_;
};

}  // namespace testsupport
