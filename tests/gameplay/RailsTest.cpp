#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "gameplay/RailsController.h"

namespace {

using game::Rail;
using game::RailsController;

struct Recorder {
    std::vector<std::string> calls;
    RailsController Make(int n) {
        return RailsController(
            n, [this](Rail& r) { calls.push_back("down" + std::to_string(r.id)); },
            [this](Rail& r) { calls.push_back("up" + std::to_string(r.id)); },
            [this](Rail& r) { calls.push_back("hold" + std::to_string(r.id)); });
    }
};

TEST(RailTest, FirstFingerPressesLastReleasesAndDuplicatesAreRefused) {
    Rail rail(2);
    std::vector<std::string> calls;
    rail.OnDown.AddListener([&](Rail&) { calls.push_back("down"); });
    rail.OnUp.AddListener([&](Rail&) { calls.push_back("up"); });
    rail.Press(4);
    rail.Press(5);
    EXPECT_EQ(rail.PressCount(), 2);
    EXPECT_THROW(rail.Press(4), std::logic_error);
    EXPECT_EQ(rail.PressCount(), 2);
    rail.Release(4);
    EXPECT_TRUE(rail.IsPressed());
    rail.ForceReleaseAll();
    EXPECT_FALSE(rail.IsPressed());
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "up"}));
}

TEST(RailsControllerTest, FingerMapRoutesReleasesAndHolds) {
    Recorder rec;
    RailsController rails = rec.Make(4);
    rails.Press(1, 10);
    rails.Press(1, 11);  // a second finger presses nothing new
    rails.Release(99);   // unmapped: ignored
    rails.UpdateHold();
    rails.Release(10);
    rails.Release(11);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"down1", "hold1", "up1"}));
    EXPECT_FALSE(rails.IsRailPressed(1));
}

// A key and a touch with the same id, or a touch whose lift was lost: the old
// rail lets go, and nothing stays pressed by a finger that is gone.
TEST(RailsControllerTest, ReusedFingerReleasesItsOldRailFirst) {
    Recorder rec;
    RailsController rails = rec.Make(4);
    rails.Press(0, 0);
    rails.Press(2, 0);
    EXPECT_FALSE(rails.IsRailPressed(0));
    EXPECT_TRUE(rails.IsRailPressed(2));
    EXPECT_EQ(rails.RailOfFinger(0), 2);
    rails.Release(0);
    for (int r = 0; r < 4; ++r) EXPECT_FALSE(rails.IsRailPressed(r)) << r;
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"down0", "up0", "down2", "up2"}));
    rails.Press(7, 1);  // outside the level: ignored
    EXPECT_EQ(rails.RailOfFinger(1), -1);
}

}  // namespace
