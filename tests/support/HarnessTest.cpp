/*
 * Checks that the harness gives a test its own data folder and preferences, and that scripted keys
 * arrive on exact frames. A component notes key edges with the frame count, and the inner block
 * ends the first harness before its folder and stored value are looked for.
 */
#include <gtest/gtest.h>

#include "platform/store/Files.h"
#include "platform/store/Preferences.h"
#include "tests/support/Harness.h"

using platform::Input;
using platform::KeyCode;

namespace {

class KeyWatcher : public platform::Component {
public:
    std::vector<std::string> seen;

protected:
    void Update() override {
        if (Input::GetKeyDown(KeyCode::S)) seen.push_back("down@" + std::to_string(platform::Time::frameCount()));
        if (Input::GetKeyUp(KeyCode::S)) seen.push_back("up@" + std::to_string(platform::Time::frameCount()));
    }
};

TEST(Harness, FreshDataFolderEachTimeAndScriptedKeys) {
    std::filesystem::path first;
    {
        testsupport::Harness h;
        first = h.dataDir();
        EXPECT_EQ(platform::DataFolder::Root(), first);
        platform::Preferences::SetInt("x", 3);
        auto* w = platform::GameObject::Create("w")->AddComponent<KeyWatcher>();
        h.Frames(2);
        h.TapKey(KeyCode::S);
        h.Frames(2);
        h.At(0.1, [&] { platform::InputFeed::KeyDown(KeyCode::S); });
        h.Seconds(0.2);
        // Frames 1 and 2 pass idle, so the tap lands on 3 and 4. At 60 steps a second, 0.1 s is
        // reached at frame 6.
        EXPECT_EQ(w->seen, (std::vector<std::string>{"down@3", "up@4", "down@6"}));
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    testsupport::Harness h2;
    EXPECT_NE(h2.dataDir(), first);
    EXPECT_EQ(platform::Preferences::GetInt("x", -1), -1);
}

}  // namespace
