/*
 * Builds the HTML answers for choosing a new password with a recovery code. RecoveryPageForm shows
 * the form for a live code, and RecoveryPageSubmit parses the posted body, checks it and asks the
 * store to change the password. Both answer through Page, which repeats the form when it is given
 * a code and shows a bare message otherwise. The submitted body is overwritten as soon as it is
 * parsed or refused for its size.
 */
#include "platform/hosted/RecoveryPage.h"

#include <map>

#include "platform/hosted/BackendStore.h"

namespace platform {

namespace {

// Compared with the body as sent, before decoding: 4096 bytes pass, 4097 get a 413.
constexpr std::size_t kMaxFormBytes = 4096;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%2B" becomes 2 * 16 + 11 = 43, a plus sign, while a bare '+' becomes a space. A '%' without two
// hex digits after it is kept as it stands, so "100%" comes through unchanged.
std::string FormDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Splitting comes before decoding, so an encoded "%26" or "%3D" stays inside its value. A piece
// without '=' is skipped, and of two fields with the same name the last one counts.
std::map<std::string, std::string> ParseForm(const std::string& body) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(start, end - start);
        std::size_t eq = pair.find('=');
        if (eq != std::string::npos) fields[FormDecode(pair.substr(0, eq))] = FormDecode(pair.substr(eq + 1));
        WipeSecret(pair);
        start = end + 1;
    }
    return fields;
}

RecoveryPageAnswer Page(int status, const std::string& message, const std::string& code) {
    RecoveryPageAnswer a;
    a.status = status;
    a.headers = {{"Cache-Control", "no-store"},
                 {"Referrer-Policy", "no-referrer"},
                 {"X-Content-Type-Options", "nosniff"},
                 {"Content-Security-Policy",
                  "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
                  "frame-ancestors 'none'"}};
    a.html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width\">"
        "<title>ZUN Quenzo: a new password</title>"
        "<style>body{font-family:sans-serif;max-width:26em;margin:3em auto;padding:0 1em}"
        "input{display:block;margin:.3em 0 1em;width:100%}</style></head><body>"
        "<h1>A new password</h1><p>" +
        HtmlEscape(message) + "</p>";
    // The code travels in a hidden field so that the POST carries it back. The length limits here
    // act in the browser alone; RecoveryPageSubmit tests the password again.
    if (!code.empty())
        a.html +=
            "<form method=\"post\" action=\"reset\">"
            "<input type=\"hidden\" name=\"code\" value=\"" +
            HtmlEscape(code) +
            "\"><label>New password (6 to 128 characters)<input type=\"password\" "
            "name=\"password\" minlength=\"6\" maxlength=\"128\" required "
            "autocomplete=\"new-password\"></label>"
            "<label>The same again<input type=\"password\" name=\"again\" minlength=\"6\" "
            "maxlength=\"128\" required autocomplete=\"new-password\"></label>"
            "<button type=\"submit\">Set the new password</button></form>";
    a.html += "</body></html>\n";
    return a;
}

// Stricter than HexDigit: capital A to F are refused, so a code has one accepted spelling.
bool LooksLikeCode(const std::string& code) {
    if (code.size() != 32) return false;
    for (char c : code)
        if (HexDigit(c) < 0 || (c >= 'A' && c <= 'F')) return false;
    return true;
}

const char* kSpent =
    "This link has been used or is more than an hour old. Ask the game for a new "
    "recovery mail.";

}  // namespace

// Works in one pass over the input, so the '&' of an entity it has just written is not escaped
// again: "<b>" gives "&lt;b&gt;".
std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

RecoveryPageAnswer RecoveryPageForm(BackendStoreApi& store, const std::string& code) {
    // The format test comes first, so a malformed code does not reach the store. It gets the same
    // answer as a dead one.
    if (!LooksLikeCode(code) || !store.ResetCodeLive(code)) return Page(404, kSpent, {});
    return Page(200, "Choose the new password of your account. The link works once, within the hour.",
                code);
}

RecoveryPageAnswer RecoveryPageSubmit(BackendStoreApi& store, std::string& formBody) {
    if (formBody.size() > kMaxFormBytes) {
        WipeSecret(formBody);
        return Page(413, "The form is too large.", {});
    }
    auto fields = ParseForm(formBody);
    WipeSecret(formBody);
    // A missing field reads as an empty string: no code ends in the 404 below, and a missing
    // repeat fails the comparison with a typed password.
    std::string code = fields["code"];
    std::string password = std::move(fields["password"]), again = std::move(fields["again"]);
    for (auto& [k, v] : fields) WipeSecret(v);
    // Wipes both passwords on every return below. It is declared after the strings it refers to,
    // so it is destroyed before them.
    struct Wipe {
        std::string &a, &b;
        ~Wipe() {
            WipeSecret(a);
            WipeSecret(b);
        }
    } wipe{password, again};
    if (!LooksLikeCode(code)) return Page(404, kSpent, {});
    // Answers that pass the code on show the form again, so the player can retry without reopening
    // the link.
    if (password != again) return Page(400, "The two passwords are not the same; try again.", code);
    if (!BackendStore::ValidPassword(password))
        return Page(400, "A password has 6 to 128 characters; try again.", code);
    auto r = store.ResetPassword(code, password);
    // ResetCodeLive is not asked here; the store's own NotFound covers a code that died after the
    // form was shown.
    if (r.code == BackendCode::NotFound) return Page(404, kSpent, {});
    if (!r.Ok()) return Page(500, "The password could not be changed now; try again later.", code);
    return Page(200,
                "Your password is changed, and every device logged in to the account is logged out. "
                "Log in in the game with the new password.",
                {});
}

}  // namespace platform
