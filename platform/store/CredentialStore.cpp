#include "platform/store/CredentialStore.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/serial/Json.h"
#include "platform/store/Files.h"

namespace platform {

namespace {

constexpr int kFormat = 1;

void Wipe(std::string& s) {
    // volatile, so the clearing of a buffer about to go is not optimised away
    volatile char* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

}  // namespace

bool CredentialStore::ValidToken(const std::string& token) {
    if (token.size() < 16 || token.size() > 512) return false;
    // Bytes from 0x80 up fail whether char is signed (negative, so not above 0x20) or unsigned
    // (not below 0x7f).
    return std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

bool CredentialStore::ValidAccount(const std::string& account) {
    if (account.empty() || account.size() > 254) return false;
    // The cast lets the bytes of non-ASCII UTF-8 text pass; as negative chars they would look like
    // control characters.
    return std::none_of(account.begin(), account.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

std::string CredentialStore::Format(const Credential& credential) {
    Json j = Json::object();
    j["format"] = kFormat;
    j["account"] = credential.account;
    j["token"] = credential.token;
    return j.dump();
}

std::optional<CredentialStore::Credential> CredentialStore::Parse(const std::string& text) {
    if (text.size() > kMaxBytes) return std::nullopt;
    std::string error;
    std::optional<Json> j = TryParseJson(text, error);
    if (!j || !j->is_object()) return std::nullopt;
    auto format = j->find("format");
    auto account = j->find("account");
    auto token = j->find("token");
    if (format == j->end() || !format->is_number_integer() || format->get<long long>() != kFormat)
        return std::nullopt;
    if (account == j->end() || !account->is_string() || token == j->end() || !token->is_string())
        return std::nullopt;
    Credential c{account->get<std::string>(), token->get<std::string>()};
    if (!ValidAccount(c.account) || !ValidToken(c.token)) return std::nullopt;
    return c;
}

bool CredentialStore::Save(const std::string& account, const std::string& token) {
    if (!ValidAccount(account) || !ValidToken(token)) {
        Log::Error("CredentialStore: credencial no valida; no se guarda");
        return false;
    }
    std::string text = Format({account, token});
    bool ok = Files::WriteText(kFileName, text);
    Wipe(text);
    if (!ok) Log::Error("CredentialStore: no se pudo escribir {0}", kFileName);
    return ok;
}

std::optional<std::string> CredentialStore::Load(const std::string& account) {
    // A write cut short leaves its temporary file, which holds a token too.
    Files::RemoveUnfinishedWrites(kFileName);
    Files::Read file = Files::ReadOwn(kFileName, kMaxBytes);
    if (file.status == Files::Read::Status::Missing) return std::nullopt;
    if (file.status == Files::Read::Status::NotAFile || file.status == Files::Read::Status::TooLarge) {
        // Not a file this store wrote, so no token of its own: kept, as other files are.
        std::optional<std::filesystem::path> aside = Files::KeepAside(kFileName);
        Log::Error("CredentialStore: {0} ({1}); apartado como {2}", kFileName, file.Why(),
                   aside ? aside->filename().string() : std::string("(no se pudo apartar)"));
        return std::nullopt;
    }
    std::optional<Credential> c = file ? Parse(file.bytes) : std::nullopt;
    Wipe(file.bytes);
    if (!c) {
        // It may hold a secret and is worth nothing unread: gone, not kept aside.
        Files::Delete(kFileName);
        Log::Error("CredentialStore: {0} no se pudo leer; se borra", kFileName);
        return std::nullopt;
    }
    if (c->account != account) {
        Wipe(c->token);
        return std::nullopt;
    }
    return std::move(c->token);
}

bool CredentialStore::Delete() { return Files::Delete(kFileName); }

bool CredentialStore::Exists() { return Files::Exists(kFileName); }

}  // namespace platform
