/*
 * Edits the UTF-8 text of a one-line box and keeps its visible label and placeholder in step.
 * Edits pass through Changed, which redraws first and then notifies listeners, so a listener sees
 * the label already up to date. Focus is held twice, as a flag on the field and as a single slot
 * shared by all fields; OnSelect sets both and Deactivate clears them. Submitting, deselecting and
 * disabling all end in Deactivate, whose first test lets the end-of-edit events fire once per
 * focus.
 */
#include "platform/ui/InputField.h"

#include <cstring>

#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"

namespace platform {
namespace {

Ref<InputField>& FocusedSlot() {
    static Ref<InputField> focused;
    return focused;
}

// Decodes one code point at `i` and moves past it; bad bytes come out as U+FFFD.
char32_t NextCodePoint(const std::string& s, size_t& i) {
    unsigned char b = static_cast<unsigned char>(s[i++]);
    // The top bits of the lead byte give the number of bytes that follow: 0xE2 >> 4 is 0xE, so two
    // more are read. A stray continuation byte matches nothing and gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xe ? 2 : (b >> 3) == 0x1e ? 3 : -1;
    if (extra < 0) return 0xfffd;
    // Keeps the payload bits of the lead byte: 0x1F for one extra byte, 0x0F for two, 0x07 for
    // three.
    char32_t c = extra == 0 ? b : b & (0x3f >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so a cut-off sequence costs one U+FFFD and decoding
        // resumes at that byte.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xc0) != 0x80) return 0xfffd;
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3f);
    }
    return c;
}


int CountCodePoints(const std::string& s) {
    int n = 0;
    for (size_t i = 0; i < s.size();) {
        NextCodePoint(s, i);
        ++n;
    }
    return n;
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

void AppendUtf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xc0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xe0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        s += static_cast<char>(0xf0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (c & 0x3f));
    }
}

InputField* InputField::Focused() { return FocusedSlot().Get(); }

void InputField::Awake() {
    Selectable::Awake();
    Refresh();
}

void InputField::Update() {
    if (!focused_) return;
    if (Input::GetKeyDown(KeyCode::Backspace)) Backspace();
    if (Input::GetKeyDown(KeyCode::Return)) Submit();
}

void InputField::OnDisable() { Deactivate(); }

// Setting the same text again does nothing, so a listener that writes the value back does not
// start an endless round of events.
void InputField::SetText(const std::string& value) {
    if (value == text_) return;
    text_ = value;
    Changed(true);
}

void InputField::SetTextWithoutNotify(const std::string& value) {
    text_ = value;
    Changed(false);
}

bool InputField::Accepts(char32_t c) const {
    if (c < 0x20 || c == 0x7f) return false;
    // Characters are added at the end, so a '-' can lead only while the text is empty.
    bool first = text_.empty();
    switch (contentType) {
        case InputContentType::Standard:
        case InputContentType::Password:
            return true;
        case InputContentType::Alphanumeric:
            return IsDigit(c) || IsAsciiLetter(c);
        case InputContentType::IntegerNumber:
            return IsDigit(c) || (c == '-' && first);
        case InputContentType::DecimalNumber:
            return IsDigit(c) || (c == '-' && first) || (c == '.' && text_.find('.') == std::string::npos);
        case InputContentType::EmailAddress:
            // The range test must come before strchr, as the cast to char would turn a larger code
            // point into another character. Zero, which strchr would match at the terminator, was
            // refused above.
            return IsDigit(c) || IsAsciiLetter(c) ||
                   (c < 0x80 && std::strchr("!#$%&'*+-/=?^_`{|}~.@", static_cast<char>(c)));
        case InputContentType::Pin:
            return IsDigit(c);
    }
    return false;
}

void InputField::TypeText(const std::string& utf8) {
    if (!IsInteractable()) return;
    if (!focused_) Select();
    // Select may leave the field without focus, so the flag is tested again before any text is
    // taken.
    if (!focused_) return;
    // A validator or an onValueChanged listener may end the edit partway through; the rest of the
    // input is then dropped.
    for (size_t i = 0; i < utf8.size() && focused_;) {
        char32_t c = NextCodePoint(utf8, i);
        if (c == '\n' || c == '\r') {
            Submit();
            return;
        }
        if (!Accepts(c)) continue;
        int count = CountCodePoints(text_);
        // Skips the character instead of stopping, so a line break later in the input still
        // submits a full field.
        if (characterLimit > 0 && count >= characterLimit) continue;
        // The validator's replacement is inserted as it is, without going through Accepts again.
        if (onValidateInput) c = onValidateInput(text_, count, c);
        if (c == 0) continue;
        AppendUtf8(text_, c);
        Changed(true);
    }
}

void InputField::Backspace() {
    if (!focused_ || text_.empty()) return;
    // Steps back over continuation bytes (10xxxxxx) to the lead byte, so a whole code point goes:
    // for C3 A9, end moves from A9 to C3 and both bytes are erased.
    size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xc0) == 0x80) --end;
    text_.erase(end);
    Changed(true);
}

void InputField::Submit() { Deactivate(); }

void InputField::OnSelect() {
    if (focused_ || !IsInteractable()) return;
    focused_ = true;
    FocusedSlot().Reset(this);
    onSelect.Invoke(text_);
}

void InputField::OnDeselect() { Deactivate(); }

void InputField::Deactivate() {
    if (!focused_) return;
    // Cleared before anything else is called: dropping the selection below can lead back here
    // through OnDeselect, and that inner call must return at once.
    focused_ = false;
    // Another field may already have taken the slot, and its focus must survive.
    if (FocusedSlot().Get() == this) FocusedSlot().Reset();
    // The selection is dropped only while it is still this object, so one that has moved on to
    // another control is kept.
    if (EventSystem* es = EventSystem::current(); es && es->selectedGameObject() == gameObject())
        es->SetSelectedGameObject(nullptr);
    onEndEdit.Invoke(text_);
    onDeselect.Invoke(text_);
}

void InputField::Changed(bool notify) {
    Refresh();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::Refresh() {
    if (Text* t = textComponent.Get()) {
        t->supportRichText = false;  // shown as typed, tags and all
        bool hidden = contentType == InputContentType::Password || contentType == InputContentType::Pin;
        // One star for each code point, not each byte, so the mask has the length the user typed.
        t->text = hidden ? std::string(CountCodePoints(text_), '*') : text_;
    }
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

}  // namespace platform
