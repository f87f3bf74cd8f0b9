#pragma once
// The credential of the automatic log-in: the session token the back end
// issued at the last log-in (revocable, expiring), with the account's e-mail,
// in one owner-only file of the data folder. Never a password. Written
// atomically, so a crash leaves the old credential or the new one.
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

class CredentialStore {
public:
    static constexpr const char* kFileName = "credential.json";
    // More than any credential this store writes (an account and a token, each capped).
    static constexpr std::size_t kMaxBytes = 4096;

    struct Credential {
        std::string account;  // the account's e-mail
        std::string token;
    };

    // False (with a logged error) when the token or account is not one the
    // store keeps, or the file cannot be written.
    static bool Save(const std::string& account, const std::string& token);
    // The stored token of that account; none when there is no file, when it is
    // another account's, or when the file is damaged (then deleted, logged; a link,
    // a special file or one larger than kMaxBytes is kept aside instead).
    static std::optional<std::string> Load(const std::string& account);
    // True when no credential is stored afterwards.
    static bool Delete();
    static bool Exists();

    // The file's text read back; none for anything this store did not write.
    static std::optional<Credential> Parse(const std::string& text);
    static std::string Format(const Credential& credential);
    // What a token may be: printable ASCII without spaces, 16 to 512 bytes.
    static bool ValidToken(const std::string& token);
    static bool ValidAccount(const std::string& account);
};

}  // namespace platform
