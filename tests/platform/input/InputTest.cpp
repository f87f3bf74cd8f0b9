/*
 * Feeds raw touch, key and mouse events into the input layer and checks what a reader sees, frame
 * by frame. A scripted case is a list of frames: each one begins an input frame, runs its events
 * and compares a one-line text of the readable state with the expected line. The input state is
 * static and shared, so the fixture resets it around each test and the script loop resets it
 * between cases. The other tests cover what that text leaves out: single fields, exceptions and
 * the pointer-over-UI query.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Format.h"
#include "platform/input/Input.h"

using namespace platform;

namespace {

// The phase's value is the index, so the names must stay in the order of TouchPhase; a phase added
// there needs its name here, or the lookup reads past the array.
const char* PhaseName(TouchPhase p) {
    static const char* names[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    return names[static_cast<int>(p)];
}

// Each word brings a trailing space and the last one is dropped: down and held give "down held".
// No flag gives an empty string, which Reading takes as a reason to leave the key or button out.
std::string Flags(bool down, bool held, bool up) {
    std::string s;
    if (down) s += "down ";
    if (held) s += "held ";
    if (up) s += "up ";
    if (!s.empty()) s.pop_back();
    return s;
}

// The whole reading of a frame as one line, e.g. "T1 Moved 15,20 +5,0 | A:held | M0:down held".
std::string Reading() {
    // Expected lines must follow this order: touches as Input lists them, then the keys in table
    // order, then mouse buttons by number.
    std::vector<std::string> parts;
    for (const Touch& t : Input::Touches()) {
        std::string s =
            Format("T{0} {1} {2},{3}", t.fingerId, PhaseName(t.phase), t.position.x, t.position.y);
        // A touch can be Moved with no net change, and then shows no delta, as in "T1 Moved
        // 18,25". The plus is a fixed character, not the sign of the number.
        if (t.deltaPosition != Vector2{})
            s += Format(" +{0},{1}", t.deltaPosition.x, t.deltaPosition.y);
        parts.push_back(s);
    }
    // Only these keys are reported. A script may press another one, as the last script does with
    // D, and the line stays silent about it.
    const std::pair<KeyCode, const char*> keys[] = {{KeyCode::A, "A"},
                                                    {KeyCode::S, "S"},
                                                    {KeyCode::Escape, "Escape"},
                                                    {KeyCode::Space, "Space"}};
    for (auto [key, name] : keys) {
        std::string f = Flags(Input::GetKeyDown(key), Input::GetKey(key), Input::GetKeyUp(key));
        if (!f.empty()) parts.push_back(Format("{0}:{1}", name, f));
    }
    // Goes one past the valid buttons 0 to 2 on both sides, so a press wrongly accepted for -1 or
    // 3 would show up in the line.
    for (int b = -1; b <= 3; ++b) {
        std::string f = Flags(Input::GetMouseButtonDown(b), Input::GetMouseButton(b),
                              Input::GetMouseButtonUp(b));
        if (!f.empty()) parts.push_back(Format("M{0}:{1}", b, f));
    }
    std::string line;
    for (const std::string& p : parts) line += (line.empty() ? "" : " | ") + p;
    return line;
}

using Call = std::function<void()>;
// This and the builders below capture their arguments by value and touch nothing yet, so a whole
// table can be written first and its events run later, in the right frame.
Call Down(int id, float x, float y) {
    return [=] { InputFeed::TouchDown(id, {x, y}); };
}
Call Move(int id, float x, float y) {
    return [=] { InputFeed::TouchMove(id, {x, y}); };
}
Call Up(int id, float x, float y) {
    return [=] { InputFeed::TouchUp(id, {x, y}); };
}
Call Cancel(int id) {
    return [=] { InputFeed::TouchCancel(id); };
}
Call KDown(KeyCode k) {
    return [=] { InputFeed::KeyDown(k); };
}
Call KUp(KeyCode k) {
    return [=] { InputFeed::KeyUp(k); };
}
Call MDown(int b) {
    return [=] { InputFeed::MouseButtonDown(b); };
}
Call MUp(int b) {
    return [=] { InputFeed::MouseButtonUp(b); };
}

// The events run in the order given, and the expected line is read once, after the last of them.
struct Frame {
    std::vector<Call> feed;
    std::string want;
};

// Frames share state: each continues from where the one before it ended, and the first starts from
// a reset.
struct Script {
    const char* name;
    std::vector<Frame> frames;
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { InputFeed::Reset(); }
    void TearDown() override {
        InputFeed::Reset();
        // Reset leaves the query installed, so it is cleared separately; otherwise a test's
        // lambda, with its references to dead locals, would stay behind for the next test.
        Input::SetPointerOverUiQuery({});
    }
};

}  // namespace

// A finger shows one phase a frame, and events that would overwrite it wait. In the tap, down at
// 5,5 and the move to 6,5 merge into "Began 6,5", while the lift to 7,5 waits and reads "Ended 7,5
// +1,0" a frame later. Moves within a frame add up: from 15,20 through 16,22 to 18,25 gives +3,5.
TEST_F(InputTest, ScriptedFrames) {
    // Keys and buttons follow the same rule: S pressed and released in one frame reads "down
    // held", then "up" in the next. Waiting is per key, so A's delayed release does not hold back
    // Space, whose press shows at once.
    const Script scripts[] = {
        {"touch held, moved and lifted",
         {{{Down(1, 10, 20)}, "T1 Began 10,20"},
          {{}, "T1 Stationary 10,20"},
          {{Move(1, 15, 20)}, "T1 Moved 15,20 +5,0"},
          {{Move(1, 16, 22), Move(1, 18, 25)}, "T1 Moved 18,25 +3,5"},
          {{Move(1, 18, 25)}, "T1 Moved 18,25"},
          {{Up(1, 19, 25)}, "T1 Ended 19,25 +1,0"},
          {{}, ""}}},
        {"tap within one frame shows Began, then Ended",
         {{{Down(2, 5, 5), Move(2, 6, 5), Up(2, 7, 5)}, "T2 Began 6,5"},
          {{}, "T2 Ended 7,5 +1,0"},
          {{}, ""}}},
        {"cancel", {{{Down(4, 1, 1)}, "T4 Began 1,1"}, {{Cancel(4)}, "T4 Canceled 1,1"}, {{}, ""}}},
        {"fingers keep the order they began in",
         {{{Down(3, 0, 0), Down(1, 9, 9)}, "T3 Began 0,0 | T1 Began 9,9"},
          {{Up(3, 0, 0), Down(2, 4, 4)}, "T3 Ended 0,0 | T1 Stationary 9,9 | T2 Began 4,4"},
          {{}, "T1 Stationary 9,9 | T2 Stationary 4,4"}}},
        {"finger lifted and put down again in one frame",
         {{{Down(1, 0, 0)}, "T1 Began 0,0"},
          {{Up(1, 0, 0), Down(1, 9, 9), Move(1, 9, 8)}, "T1 Ended 0,0"},
          {{}, "T1 Began 9,8"},
          {{}, "T1 Stationary 9,8"}}},
        {"down, up, down within one frame spreads over three",
         {{{Down(1, 0, 0), Up(1, 0, 0), Down(1, 5, 5)}, "T1 Began 0,0"},
          {{}, "T1 Ended 0,0"},
          {{}, "T1 Began 5,5"}}},
        {"a second down of a finger on the screen moves it",
         {{{Down(1, 0, 0)}, "T1 Began 0,0"}, {{Down(1, 2, 0)}, "T1 Moved 2,0 +2,0"}}},
        {"moves and lifts of unknown fingers are ignored",
         {{{Move(9, 1, 1), Up(9, 1, 1), Cancel(8)}, ""}, {{}, ""}}},
        {"key held, repeated and released",
         {{{KDown(KeyCode::A)}, "A:down held"},
          {{}, "A:held"},
          {{KDown(KeyCode::A)}, "A:held"},
          {{KUp(KeyCode::A)}, "A:up"},
          {{KUp(KeyCode::A)}, ""}}},
        {"quick key tap is not lost",
         {{{KDown(KeyCode::S), KUp(KeyCode::S)}, "S:down held"}, {{}, "S:up"}, {{}, ""}}},
        {"key released and pressed again in one frame",
         {{{KDown(KeyCode::Escape)}, "Escape:down held"},
          {{KUp(KeyCode::Escape), KDown(KeyCode::Escape)}, "Escape:up"},
          {{}, "Escape:down held"},
          {{}, "Escape:held"}}},
        {"keys wait independently",
         {{{KDown(KeyCode::A), KUp(KeyCode::A), KDown(KeyCode::Space)},
           "A:down held | Space:down held"},
          {{KUp(KeyCode::Space)}, "A:up | Space:up"}}},
        {"mouse buttons 0 to 2, others ignored",
         {{{MDown(0), MDown(2), MUp(2), MDown(3), MDown(-1)}, "M0:down held | M2:down held"},
          {{}, "M0:held | M2:up"},
          {{MUp(0)}, "M0:up"},
          {{}, ""}}},
        {"touches, keys and mouse together",
         {{{Down(0, 1, 2), KDown(KeyCode::D), MDown(1)}, "T0 Began 1,2 | M1:down held"},
          {{Up(0, 1, 2), MUp(1)}, "T0 Ended 1,2 | M1:up"}}},
    };
    for (const Script& script : scripts) {
        // Some scripts end with a finger down or a key held, which would leak into the next
        // script's first frame.
        InputFeed::Reset();
        for (size_t i = 0; i < script.frames.size(); ++i) {
            // Must come before the events: it ends the previous frame's phases and lets waiting
            // events in. A frame with no events still advances, turning Began into Stationary.
            InputFeed::BeginFrame(0.02f);
            for (const Call& call : script.frames[i].feed) call();
            EXPECT_EQ(Reading(), script.frames[i].want) << script.name << ", frame " << i + 1;
        }
    }
}

TEST_F(InputTest, TouchRecordAndReaders) {
    InputFeed::BeginFrame(0.016f);
    InputFeed::TouchDown(5, {3, 4});
    ASSERT_EQ(Input::TouchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 5);
    EXPECT_EQ(t.position, (Vector2{3, 4}));
    EXPECT_EQ(t.deltaTime, 0.016f);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    // With one touch only index 0 is valid; both ends of the range are checked.
    EXPECT_THROW(Input::GetTouch(1), std::out_of_range);
    EXPECT_THROW(Input::GetTouch(-1), std::out_of_range);
    InputFeed::BeginFrame(0.033f);
    // The time comes from the latest BeginFrame, even for a finger that had no event since.
    EXPECT_EQ(Input::GetTouch(0).deltaTime, 0.033f);

    InputFeed::MouseMove({640, 360});
    EXPECT_EQ(Input::MousePosition(), (Vector3{640, 360, 0}));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::None) == false);
    // Key codes equal character codes, with letters in lower case.
    EXPECT_EQ(static_cast<int>(KeyCode::H), 'h');
    EXPECT_EQ(static_cast<int>(KeyCode::Digit7), '7');
    EXPECT_EQ(static_cast<int>(KeyCode::Return), 13);

    InputFeed::KeyDown(KeyCode::G);
    InputFeed::KeyUp(KeyCode::G);  // waiting for the next frame
    InputFeed::Reset();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::MousePosition(), (Vector3{}));
    InputFeed::BeginFrame();
    EXPECT_EQ(Reading(), "");
}

TEST_F(InputTest, PointerOverUiAsksTheInstalledQuery) {
    EXPECT_FALSE(Input::IsPointerOverUi(-1));
    std::vector<int> asked;
    Input::SetPointerOverUiQuery([&](int finger) {
        asked.push_back(finger);
        return finger == -1 || finger == 2;
    });
    InputFeed::Reset();  // input state only; the query stays
    EXPECT_TRUE(Input::IsPointerOverUi(-1));
    EXPECT_TRUE(Input::IsPointerOverUi(2));
    EXPECT_FALSE(Input::IsPointerOverUi(0));
    // Each question reached the query once and in order, so no answer was cached or guessed.
    EXPECT_EQ(asked, (std::vector<int>{-1, 2, 0}));
    // An empty function removes the query; finger 2, which it answered with true, now reads false.
    Input::SetPointerOverUiQuery({});
    EXPECT_FALSE(Input::IsPointerOverUi(2));
}
