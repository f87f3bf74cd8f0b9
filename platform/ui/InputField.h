#pragma once
// A one-line text box. It is focused by a press on it (it becomes the
// EventSystem's selection) and loses focus when something else is selected or
// the text is submitted. While focused it takes Backspace and Return from the
// keyboard; typed text arrives through TypeText (the window forwards its text
// input to InputField::Focused()).
//
// Each typed character goes through the content type, the character limit and
// then onValidateInput, which returns the character to insert or 0 to refuse it.
// Text is UTF-8; characters are code points.
#include <functional>
#include <string>

#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace platform {

// Appends one code point to UTF-8 text.
void AppendUtf8(std::string& s, char32_t c);

enum class InputContentType {
    Standard,
    Alphanumeric,   // letters and digits
    IntegerNumber,  // digits, a leading '-'
    DecimalNumber,  // digits, a leading '-', one '.'
    EmailAddress,   // letters, digits and !#$%&'*+-/=?^_`{|}~.@
    Password,       // any character, shown as '*'
    Pin,            // digits, shown as '*'
};

class InputField : public Selectable {
public:
    InputField() { wantsUpdate_ = true; }

    int characterLimit = 0;  // 0: none
    InputContentType contentType = InputContentType::Standard;
    // (text so far, insertion index in characters, character) -> character or 0.
    std::function<char32_t(const std::string& text, int charIndex, char32_t c)> onValidateInput;
    Ref<Text> textComponent;  // shows the text
    Ref<Graphic> placeholder;  // shown while the text is empty

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    Event<const std::string&> onSelect;
    Event<const std::string&> onDeselect;

    const std::string& text() const { return text_; }
    void SetText(const std::string& value);  // notifies onValueChanged when it changed
    void SetTextWithoutNotify(const std::string& value);
    bool isFocused() const { return focused_; }
    // The focused field, or null.
    static InputField* Focused();

    // Typing, as the keyboard would: focuses the field first when it is not.
    void TypeText(const std::string& utf8);
    void Backspace();
    // Ends the edit (onEndEdit) and gives up the focus.
    void Submit();
    // Gives up the focus, ending the edit.
    void Deactivate();

    void OnSelect() override;
    void OnDeselect() override;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    bool Accepts(char32_t c) const;
    void Refresh();
    void Changed(bool notify);
    std::string text_;
    bool focused_ = false;
};

}  // namespace platform
