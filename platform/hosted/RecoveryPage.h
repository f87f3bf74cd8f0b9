#pragma once
// The page a recovery mail links to: a plain HTML form that sets a new password
// with the mail's single-use code. zunquenzo-server serves it at /reset (GET
// shows the form for the link's code, POST takes the form).
#include <string>
#include <utility>
#include <vector>

namespace platform {

class BackendStoreApi;

struct RecoveryPageAnswer {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;  // beside Content-Type (HTML, UTF-8): no caching, no referrer, no framing
    std::string html;
};

RecoveryPageAnswer RecoveryPageForm(BackendStoreApi& store, const std::string& code);
// `formBody` is the form as sent (application/x-www-form-urlencoded); it holds
// the new password and is wiped.
RecoveryPageAnswer RecoveryPageSubmit(BackendStoreApi& store, std::string& formBody);

// Text made safe to place in HTML, inside elements or quoted attributes.
std::string HtmlEscape(const std::string& text);

}  // namespace platform
