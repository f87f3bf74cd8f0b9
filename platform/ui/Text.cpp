/*
 * Turns a label's marked-up string into runs of evenly styled text. ParseRichText scans for tags,
 * ApplyTag updates the running Style, and Append makes a run of each finished piece or joins it to
 * the previous one. Text::runs caches the result against the text and the rich-text flag it came
 * from. ResolvedRuns works on a copy, so the cached runs keep their "use the label's" marks and a
 * new label colour or size needs no new parse.
 */
#include "platform/ui/Text.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

struct NamedColor {
    const char* name;
    unsigned rgba;
};
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffffff},  {"black", 0x000000ff},     {"blue", 0x0000ffff},   {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},  {"darkblue", 0x0000a0ff}, {"fuchsia", 0xff00ffff}, {"green", 0x008000ff},
    {"grey", 0x808080ff},  {"gray", 0x808080ff},     {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff}, {"maroon", 0x800000ff}, {"navy", 0x000080ff},   {"olive", 0x808000ff},
    {"orange", 0xffa500ff}, {"purple", 0x800080ff},  {"red", 0xff0000ff},    {"silver", 0xc0c0c0ff},
    {"teal", 0x008080ff},  {"white", 0xffffffff},    {"yellow", 0xffff00ff},
};

// Red is in the top byte and alpha in the lowest: 0xffa500ff gives 1, about 0.647, 0 and 1.
Color FromRgba(unsigned v) {
    return {((v >> 24) & 0xff) / 255.0f, ((v >> 16) & 0xff) / 255.0f, ((v >> 8) & 0xff) / 255.0f,
            (v & 0xff) / 255.0f};
}

std::string Unquote(std::string v) {
    // The length check keeps a lone quote mark from counting as both the opening and the closing
    // one.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool ParseSize(const std::string& value, float& out) {
    std::string v = Unquote(value);
    if (v.empty()) return false;
    char* end = nullptr;
    float f = std::strtof(v.c_str(), &end);
    // Text left after the number rejects the value, so "12px" fails. Zero is refused as well,
    // because a run size of 0 means the label's own size.
    if (*end != '\0' || f <= 0) return false;
    out = f;
    return true;
}

// The style in force at one point of the scan. Bold and italic count their open tags, so closing
// one of two nested b tags leaves the text bold. Colours and sizes are stacks: the last entry
// applies, and closing it brings back the one before.
struct Style {
    int bold = 0, italic = 0;
    std::vector<Color> colors;
    std::vector<float> sizes;
};

// Applies a tag to the style; false when it is not one we understand here.
bool ApplyTag(const std::string& tag, Style& st) {
    auto valueOf = [&](const char* name, std::string& value) {
        size_t n = std::strlen(name);
        // The equals sign must follow the name directly, so "colors=red" is not taken for a color
        // tag.
        if (tag.compare(0, n, name) != 0 || tag.size() <= n || tag[n] != '=') return false;
        value = tag.substr(n + 1);
        return true;
    };
    std::string value;
    if (tag == "b") return ++st.bold, true;
    if (tag == "i") return ++st.italic, true;
    // A closing tag with nothing of its kind open returns false and so stays in the text. Each
    // kind is tracked apart, so tags of different kinds may overlap without nesting properly.
    if (tag == "/b") return st.bold > 0 && (--st.bold, true);
    if (tag == "/i") return st.italic > 0 && (--st.italic, true);
    if (tag == "/color") return !st.colors.empty() && (st.colors.pop_back(), true);
    if (tag == "/size") return !st.sizes.empty() && (st.sizes.pop_back(), true);
    if (valueOf("color", value)) {
        Color c;
        // The value is checked before anything is pushed: the caller does not restore the style
        // after a refused tag.
        if (!ParseHtmlColor(Unquote(value), c)) return false;
        st.colors.push_back(c);
        return true;
    }
    if (valueOf("size", value)) {
        float f;
        if (!ParseSize(value, f)) return false;
        st.sizes.push_back(f);
        return true;
    }
    return false;
}

void Append(std::vector<TextRun>& runs, const Style& st, const std::string& piece) {
    if (piece.empty()) return;
    TextRun r;
    r.text = piece;
    r.bold = st.bold > 0;
    r.italic = st.italic > 0;
    r.hasColor = !st.colors.empty();
    if (r.hasColor) r.color = st.colors.back();
    r.size = st.sizes.empty() ? 0 : st.sizes.back();
    if (!runs.empty()) {
        TextRun& last = runs.back();
        // Runs without a colour all hold the default white here, so comparing the colours does not
        // keep them apart.
        if (last.bold == r.bold && last.italic == r.italic && last.hasColor == r.hasColor &&
            last.color == r.color && last.size == r.size) {
            last.text += piece;
            return;
        }
    }
    runs.push_back(std::move(r));
}

}  // namespace

bool ParseHtmlColor(const std::string& value, Color& out) {
    if (!value.empty() && value[0] == '#') {
        std::string hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return false;
        for (char ch : hex)
            if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
        unsigned v = static_cast<unsigned>(std::strtoul(hex.c_str(), nullptr, 16));
        // Six digits carry no alpha, so they move up one byte and get full opacity: ff0000 becomes
        // 0xff0000ff.
        out = FromRgba(hex.size() == 6 ? (v << 8) | 0xff : v);
        return true;
    }
    // The comparison is exact, so "Red" is not found although "red" is.
    for (const NamedColor& n : kNamedColors)
        if (value == n.name) {
            out = FromRgba(n.rgba);
            return true;
        }
    return false;
}

std::vector<TextRun> ParseRichText(const std::string& text) {
    std::vector<TextRun> runs;
    Style st;
    std::string piece;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            if (close != std::string::npos) {
                // The text gathered so far belongs to the style before this tag, while ApplyTag
                // changes st in place.
                Style before = st;
                if (ApplyTag(text.substr(i + 1, close - i - 1), st)) {
                    Append(runs, before, piece);
                    piece.clear();
                    i = close + 1;
                    continue;
                }
            }
        }
        // Takes a single character, even after a '<' that began no known tag, so a real tag
        // starting right behind it is still found.
        piece += text[i++];
    }
    Append(runs, st, piece);
    return runs;
}

// The reference leads into the cache: a later call after a change of text or supportRichText
// rewrites the runs behind it.
const std::vector<TextRun>& Text::runs() const {
    if (!parsed_ || parsedText_ != text || parsedRich_ != supportRichText) {
        parsedText_ = text;
        parsedRich_ = supportRichText;
        parsed_ = true;
        if (supportRichText) {
            runs_ = ParseRichText(text);
        } else {
            runs_.clear();
            if (!text.empty()) runs_.push_back(TextRun{text});
        }
    }
    return runs_;
}

std::string Text::PlainText() const {
    std::string out;
    for (const TextRun& r : runs()) out += r.text;
    return out;
}

std::vector<TextRun> Text::ResolvedRuns() const {
    std::vector<TextRun> out = runs();
    bool bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    bool italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    for (TextRun& r : out) {
        // The label's style can only add to a run; no tag turns off a bold label.
        r.bold = r.bold || bold;
        r.italic = r.italic || italic;
        if (!r.hasColor) r.color = color;
        r.hasColor = true;
        if (r.size <= 0) r.size = static_cast<float>(fontSize);
    }
    return out;
}

}  // namespace platform
