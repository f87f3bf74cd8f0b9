/*
 * Checks the wallet at three levels: the static balances, the copy in the save tree and the file
 * on disk. Additions and subtractions copy the balance to the tree and write the file only when
 * their flag asks for it, while the plain setters change the balance alone. LoadData has to run
 * after the SaveManager has started.
 */
#include "core/state/MngCurrency.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/state/SaveManager.h"
#include "platform/store/Files.h"
#include "tests/support/Harness.h"

namespace game {
namespace {

class MngCurrencyTest : public ::testing::Test {
protected:
    testsupport::Harness h;
    void SetUp() override {
        platform::GameObject::Create("Save")->AddComponent<SaveManager>();
        h.Frames(1);
        // The balances are static, so this load also clears what an earlier test left in them.
        MngCurrency::LoadData();
    }
    SaveData OnDisk() { return *SaveData::FromNrbf(*platform::Files::ReadBytes(h.dataDir() / "save.dat")); }
};

TEST_F(MngCurrencyTest, SubtractionsMayGoBelowZeroAndAreCopiedAndWritten) {
    MngCurrency::AddGemas(30, false);
    EXPECT_EQ(OnDisk().currencyData.gemas, 0) << "not written without asking";
    EXPECT_EQ(SaveManager::save->currencyData.gemas, 30);
    MngCurrency::RestGemas(50, true);
    EXPECT_EQ(MngCurrency::Gemas(), -20);
    EXPECT_EQ(SaveManager::save->currencyData.gemas, -20);
    EXPECT_EQ(OnDisk().currencyData.gemas, -20);
}

TEST_F(MngCurrencyTest, SettersLeaveTheSaveAloneUntilTheNextChange) {
    MngCurrency::Monedas(100);
    EXPECT_EQ(SaveManager::save->currencyData.monedas, 0);
    EXPECT_TRUE(MngCurrency::CanBuy(100, 0));
    EXPECT_FALSE(MngCurrency::CanBuy(101, 0));
    EXPECT_FALSE(MngCurrency::CanBuy(0, 1));
    MngCurrency::RestMonedas(40, false);
    // The change copies the whole balance, 100 - 40 = 60, and so carries the earlier setter along.
    EXPECT_EQ(SaveManager::save->currencyData.monedas, 60);
}

TEST_F(MngCurrencyTest, AdditionsSaturate) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    MngCurrency::Monedas(kMax - 5);
    // The plain sum would pass the maximum by 95; it stops at kMax instead of wrapping to a
    // negative balance.
    MngCurrency::AddMonedas(100, false);
    EXPECT_EQ(MngCurrency::Monedas(), kMax);
    MngCurrency::Gemas(kMin + 1);
    MngCurrency::RestGemas(10, false);
    EXPECT_EQ(MngCurrency::Gemas(), kMin);
}

TEST_F(MngCurrencyTest, LoadTakesTheBalancesOfTheSave) {
    SaveManager::save->currencyData = {12, 34};
    MngCurrency::LoadData();
    EXPECT_EQ(MngCurrency::Monedas(), 12);
    EXPECT_EQ(MngCurrency::Gemas(), 34);
}

}  // namespace
}  // namespace game
