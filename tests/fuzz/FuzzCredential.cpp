// "credential.json": read for the stored account (anything this store did not
// write is refused and deleted, or kept aside when larger than any credential),
// and, when it parses, written back the same.
#include <cstdlib>
#include <fstream>

#include "platform/store/CredentialStore.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& root = fuzzsupport::DataFolder();
    // What is too large to be a credential is kept aside: clear it so the folder stays small.
    for (const auto& entry : std::filesystem::directory_iterator(root)) std::filesystem::remove_all(entry.path());
    const std::filesystem::path file = root / platform::CredentialStore::kFileName;
    std::string text = fuzzsupport::Text(data, size);
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    std::optional<platform::CredentialStore::Credential> parsed = platform::CredentialStore::Parse(text);
    std::optional<std::string> token = platform::CredentialStore::Load(parsed ? parsed->account : "ana@example.com");
    // What parses is what loads; what does not is gone from the folder.
    if (parsed.has_value() != token.has_value()) abort();
    if (parsed && *token != parsed->token) abort();
    if (!parsed && std::filesystem::exists(file)) abort();
    if (parsed) {
        std::optional<platform::CredentialStore::Credential> again =
            platform::CredentialStore::Parse(platform::CredentialStore::Format(*parsed));
        if (!again || again->account != parsed->account || again->token != parsed->token) abort();
    }
    return 0;
}
