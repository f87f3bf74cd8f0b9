// A request as zunquenzo-server reads it: the first line names the operation,
// the second is the session ("@" for a live one), the rest is the body, read
// within the operation's budget and answered by the service.
#include <cstdlib>

#include "platform/hosted/BackendProtocol.h"
#include "platform/hosted/BackendStore.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

struct Service {
    platform::BackendStore store{platform::BackendStore::ForTests(fuzzsupport::DataFolder() / "backend.db")};
    std::string token;
    Service() {
        store.Register("fuzz@example.com", "fuzz-password");
        token = store.LoginWithEmail("fuzz@example.com", "fuzz-password").value.sessionToken;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Service service;
    std::string text = fuzzsupport::Text(data, size);
    std::size_t first = text.find('\n');
    std::size_t second = first == std::string::npos ? std::string::npos : text.find('\n', first + 1);
    if (second == std::string::npos) return 0;
    std::string op = text.substr(0, first);
    std::string token = text.substr(first + 1, second - first - 1);
    if (token == "@") token = service.token;
    std::string why;
    auto body = platform::TryParseJson(text.substr(second + 1), why,
                                       {platform::BackendMaxRequestBytes(op), platform::kBackendMaxRequestValues});
    if (!body) return 0;
    platform::Json answer = platform::BackendDispatch(service.store, op, token, *body);
    if (!answer.is_object() || !answer.contains("code") || !answer["code"].is_number_integer()) abort();
    platform::JsonCompact(answer);
    return 0;
}
