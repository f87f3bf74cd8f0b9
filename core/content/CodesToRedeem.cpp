/*
 * Loads the redeem-code table from JSON and finds the entry a typed code stands for. A look-up
 * upper-cases the text, hashes it and compares the digest with each available entry, so no
 * readable code is needed in memory.
 */
#include "core/content/CodesToRedeem.h"

#include "platform/engine/Log.h"
#include "platform/serial/Sha256.h"

namespace game {

using platform::Json;

std::string CodesToRedeem::NormalizarCodigo(const std::string& typed) {
    std::string out = typed;
    // Changes a to z only; digits, spaces and accented bytes stay, so "ab 1" becomes "AB 1" and
    // the space counts in the hash.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string CodesToRedeem::HashCodigo(const std::string& typed) { return platform::Sha256::Hex(NormalizarCodigo(typed)); }

const CodesData* CodesToRedeem::Buscar(const std::string& typed) const {
    std::string hash = HashCodigo(typed);
    // The result points into data, so adding or removing entries can leave it dangling.
    for (const CodesData& c : data)
        if (c.isAvailable && c.codeHash == hash) return &c;
    return nullptr;
}

void CodesToRedeem::CheckRemoteValue() {
    for (CodesData& c : data) c.CheckRemoteValue();
}

CodesToRedeem CodesToRedeem::FromJson(const Json& j) {
    CodesToRedeem t;
    const Json* d = platform::JsonMember(j, "data");
    if (!d || !d->is_array()) return t;
    for (const Json& e : *d) {
        CodesData c;
        c.ID = platform::JsonString(e, "ID");
        c.codeHash = platform::JsonString(e, "codeHash");
        // Only the plain code is dropped: the entry still loads and is matched by its codeHash.
        if (e.contains("code")) platform::Log::Error("El codigo {0} esta en claro en el contenido; se ignora", c.ID);
        c.gift = static_cast<TypeOfPremio>(platform::JsonInt(e, "gift"));
        c.cantidad = platform::JsonInt(e, "cantidad");
        c.ropa = platform::JsonString(e, "ropa");
        c.unlockFunc = static_cast<DesbloquearFuncion>(platform::JsonInt(e, "unlockFunc"));
        c.textoAdicional = platform::JsonString(e, "textoAdicional");
        c.isAvailable = platform::JsonBool(e, "isAvailable");
        t.data.push_back(std::move(c));
    }
    return t;
}

}  // namespace game
