/*
 * Drives an InputField with simulated presses, keys and typed text, then checks its text, its
 * focus, the label it writes to and the order of its events. The tests build a FieldScene, which
 * puts the field on the canvas and logs its events as "name text" strings. Taps and keys go
 * through InputFeed and need engine frames to reach the field, while TypeText and Backspace act on
 * it at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/InputField.h"
#include "tests/platform/ui/UiTestScene.h"

using namespace platform;
using uitest::UiTestScene;

namespace {

struct FieldScene : UiTestScene {
    std::vector<std::string> events;
    InputField* field = nullptr;
    Text* shown = nullptr;
    // The field covers x 100..300 and y 100..150, so (150, 125) hits it and (900, 600) falls on
    // empty canvas.
    Vector2 onField{150, 125}, elsewhere{900, 600};
    FieldScene() {
        RectTransform* rt = Box("Field", canvasObject, {100, 100, 200, 50});
        rt->gameObject()->AddComponent<Image>();
        shown = Box("Text", rt->gameObject(), {0, 0, 200, 50})->gameObject()->AddComponent<Text>();
        field = rt->gameObject()->AddComponentWith<InputField>([&](InputField& f) { f.textComponent = shown; });
        field->onSelect.AddListener([this](const std::string& t) { events.push_back("select " + t); });
        field->onValueChanged.AddListener([this](const std::string& t) { events.push_back("value " + t); });
        field->onEndEdit.AddListener([this](const std::string& t) { events.push_back("end " + t); });
        field->onDeselect.AddListener([this](const std::string& t) { events.push_back("deselect " + t); });
    }
    // The engine goes after this scene's members, and a field that goes ends its edit.
    ~FieldScene() {
        // The listeners push into events, which C++ destroys before the base class and its engine.
        // A field still being edited at that point would write to a dead vector, so the two events
        // that an ending edit raises are cut off here.
        field->onEndEdit.RemoveAllListeners();
        field->onDeselect.RemoveAllListeners();
    }
    // Press and release are fed in separate frames, so the engine sees the key go down in one step
    // and up in the next.
    void Key(KeyCode k) {
        InputFeed::BeginFrame();
        InputFeed::KeyDown(k);
        Frame();
        InputFeed::BeginFrame();
        InputFeed::KeyUp(k);
        Frame();
    }
};

}  // namespace

TEST(InputField, PressTypeAndPressElsewhereRaiseTheEventsInOrder) {
    FieldScene ui;
    ui.Tap(ui.onField);
    EXPECT_TRUE(ui.field->isFocused());
    EXPECT_EQ(ui.field, InputField::Focused());
    ui.field->TypeText("ab");
    ui.Key(KeyCode::Backspace);
    ui.Tap(ui.elsewhere);
    EXPECT_FALSE(ui.field->isFocused());
    EXPECT_EQ(nullptr, InputField::Focused());
    // Typing raises one value event per character, so "ab" gives two and Backspace a third. Losing
    // the focus raises the end of the edit before the deselect.
    EXPECT_EQ((std::vector<std::string>{"select ", "value a", "value ab", "value a", "end a", "deselect a"}),
              ui.events);
    EXPECT_EQ("a", ui.shown->text);
}

TEST(InputField, ValidatorAndLimitRefuseCharacters) {
    FieldScene ui;
    std::vector<std::string> asked;
    ui.field->characterLimit = 4;
    // Returning 0 drops the character and another result takes its place. The index counts
    // characters, not bytes: after "aXñ", which is four bytes, it is 3.
    ui.field->onValidateInput = [&](const std::string& text, int index, char32_t c) -> char32_t {
        asked.push_back(text + "@" + std::to_string(index));
        if (c >= '0' && c <= '9') return 0;
        return c == 'x' ? U'X' : c;
    };
    // The 1 is refused, x becomes X, and the first z is the fourth character kept. That meets the
    // limit, so the last two z's go without a question.
    ui.field->TypeText("a1x\xc3\xb1zzz");  // a, 1, x, ñ, z, z, z
    EXPECT_EQ("aX\xc3\xb1z", ui.field->text());
    EXPECT_EQ((std::vector<std::string>{"@0", "a@1", "a@1", "aX@2", "aX\xc3\xb1@3"}), asked)
        << "past the limit the validator is not asked";
    ui.field->Backspace();
    ui.field->Backspace();
    EXPECT_EQ("aX", ui.field->text()) << "a two-byte character goes in one";
}

TEST(InputField, ContentTypesFilterAndHide) {
    struct Case {
        InputContentType type;
        const char* typed;
        const char* text;
        const char* shown;
    };
    // A minus counts just at the start and a decimal point just once, so "-12-3.4" becomes -1234
    // and "1.2.3" becomes 1.23. Password and Pin keep the real text and show one asterisk per
    // character, spaces included.
    const Case cases[] = {
        {InputContentType::Standard, "Hi <b>!", "Hi <b>!", "Hi <b>!"},
        {InputContentType::IntegerNumber, "-12-3.4", "-1234", "-1234"},
        {InputContentType::DecimalNumber, "1.2.3", "1.23", "1.23"},
        {InputContentType::Alphanumeric, "a b_9", "ab9", "ab9"},
        {InputContentType::EmailAddress, "yo @x.es", "yo@x.es", "yo@x.es"},
        {InputContentType::Password, "s3 cr", "s3 cr", "*****"},
        {InputContentType::Pin, "12a3", "123", "***"},
    };
    for (const Case& c : cases) {
        // A new scene per case keeps the text typed for one content type out of the next.
        FieldScene ui;
        ui.field->contentType = c.type;
        ui.field->TypeText(c.typed);
        EXPECT_EQ(c.text, ui.field->text()) << c.typed;
        EXPECT_EQ(c.shown, ui.shown->text) << c.typed;
    }
}

TEST(InputField, ReturnSubmitsAndANonInteractableFieldTakesNothing) {
    FieldScene ui;
    ui.field->TypeText("hola");
    ui.Key(KeyCode::Return);
    EXPECT_FALSE(ui.field->isFocused());
    // The last event is the deselect, so the end of the edit is the one before it.
    EXPECT_EQ("end hola", ui.events[ui.events.size() - 2]);
    EXPECT_EQ(nullptr, ui.eventSystem->selectedGameObject());

    ui.field->interactable = false;
    ui.field->TypeText("x");
    ui.Tap(ui.onField);
    EXPECT_EQ("hola", ui.field->text());
    EXPECT_FALSE(ui.field->isFocused());
}
