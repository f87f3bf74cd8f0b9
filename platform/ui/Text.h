#pragma once
// A label. Keeps the raw text; with rich text on, the tags <b>, <i>,
// <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name> and <size=N> (each closed by
// its </tag>) split it into runs. A tag that is not understood stays as text.
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"

namespace platform {

struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    bool hasColor = false;  // false: the label's colour
    Color color = Color::White();
    float size = 0;  // 0: the label's font size
    bool operator==(const TextRun&) const = default;
};

// Adjacent pieces with the same style come out as one run; empty runs are dropped.
std::vector<TextRun> ParseRichText(const std::string& text);
// "red", "#ff000080", ... false when not a colour.
bool ParseHtmlColor(const std::string& value, Color& out);

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;
    // Breaks lines at spaces to stay inside the rectangle's width.
    bool wrap = true;
    // A rim of this colour and width (canvas units) round the letters, so a
    // label reads over a busy picture; none while the colour is clear.
    Color outlineColor = Color::Clear();
    float outlineWidth = 0;

    // Takes another label's text and look (for copies of a template).
    void CopyFrom(const Text& from) {
        text = from.text;
        fontSize = from.fontSize;
        fontStyle = from.fontStyle;
        alignment = from.alignment;
        supportRichText = from.supportRichText;
        wrap = from.wrap;
        color = from.color;
        raycastTarget = from.raycastTarget;
        outlineColor = from.outlineColor;
        outlineWidth = from.outlineWidth;
    }

    // The runs of the current text (parsed again only when it changed).
    const std::vector<TextRun>& runs() const;
    // The text without its tags.
    std::string PlainText() const;
    // Runs with the label's colour, style and size filled in.
    std::vector<TextRun> ResolvedRuns() const;

private:
    mutable std::string parsedText_;
    mutable bool parsedRich_ = false;
    mutable bool parsed_ = false;
    mutable std::vector<TextRun> runs_;
};

}  // namespace platform
