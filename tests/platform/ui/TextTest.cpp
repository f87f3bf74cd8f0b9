/*
 * Checks how rich text is split into styled runs and how a Text label fills in what the tags leave
 * open. Describe turns a list of runs into one string, so the expected result of a case fits on a
 * line and a failure prints readably. The first test calls the parser alone, the second goes
 * through a label and its settings.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Format.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestScene.h"

using namespace platform;

namespace {

std::string Hex(Color c) {
    // Adding a half rounds to the nearest step, so a component that comes out slightly under 128
    // still prints as 80.
    auto byte = [](float v) { return static_cast<int>(v * 255 + 0.5f); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}

// Runs as "b i c=RRGGBBAA s=N'text'", separated by " | ".
std::string Describe(const std::vector<TextRun>& runs) {
    std::string out;
    for (const TextRun& r : runs) {
        if (!out.empty()) out += " | ";
        if (r.bold) out += "b ";
        if (r.italic) out += "i ";
        // Colour and size are printed when a tag set them, which keeps a run without a colour
        // apart from a black one.
        if (r.hasColor) out += "c=" + Hex(r.color) + " ";
        if (r.size > 0) out += Format("s={0} ", r.size);
        out += "'" + r.text + "'";
    }
    return out;
}

}  // namespace

TEST(RichText, ParsesTheTagsTheGameUses) {
    struct Case {
        const char* text;
        const char* runs;
    };
    // A colour without alpha counts as opaque, closing an inner colour brings back the outer one,
    // neighbours of equal style join into one run, and a tag left open holds to the end.
    const Case cases[] = {
        {"plain", "'plain'"},
        {"<b>Hola</b> mundo", "b 'Hola' | ' mundo'"},
        {"<i><b>x</b></i>y", "b i 'x' | 'y'"},
        {"<color=#FF000080>r</color>", "c=FF000080 'r'"},
        {"<color=#00ff00>g</color>", "c=00FF00FF 'g'"},
        {"<color=red>r</color><color=\"yellow\">y</color>", "c=FF0000FF 'r' | c=FFFF00FF 'y'"},
        {"<color=red>a<color=#0000FF>b</color>c</color>", "c=FF0000FF 'a' | c=0000FFFF 'b' | c=FF0000FF 'c'"},
        {"<size=40>big</size> small", "s=40 'big' | ' small'"},
        {"<b>un</b><b>ido</b>", "b 'unido'"},
        {"<b>abierto", "b 'abierto'"},
        {"", ""},
        // Not understood: shown as written.
        {"<u>x</u>", "'<u>x</u>'"},
        {"<color=#12>x</color>", "'<color=#12>x</color>'"},
        {"<color=nocolor>x", "'<color=nocolor>x'"},
        {"<size=-3>x", "'<size=-3>x'"},
        {"a</b>", "'a</b>'"},
        {"3 < 4 > 2", "'3 < 4 > 2'"},
        {"<b>sin cierre", "b 'sin cierre'"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.runs, Describe(ParseRichText(c.text))) << c.text;
}

TEST(RichText, LabelKeepsTheRawTextAndFillsInItsOwnStyle) {
    uitest::UiTestScene ui;
    auto* label = GameObject::Create("label", ui.canvasObject)->AddComponent<Text>();
    label->text = "<b>50</b> <color=#00FF00>monedas</color>";
    label->color = {0, 0, 0, 1};
    label->fontSize = 20;
    EXPECT_EQ("50 monedas", label->PlainText());
    // The tags win and the label's own colour and size fill the gaps. The space between the two
    // tags is a run of its own, as its style matches neither neighbour.
    EXPECT_EQ("b c=000000FF s=20 '50' | c=000000FF s=20 ' ' | c=00FF00FF s=20 'monedas'",
              Describe(label->ResolvedRuns()));

    label->text = "<i>otro</i>";  // parsed again after a change
    EXPECT_EQ("i 'otro'", Describe(label->runs()));
    // The text is unchanged here, so the switch alone must make the label parse again.
    label->supportRichText = false;
    EXPECT_EQ("'<i>otro</i>'", Describe(label->runs()));
}
