/*
 * Checks SHA-256 digests against known values, and checks that hashing a text in one call gives
 * the same result as feeding it in pieces.
 */
#include "platform/serial/Sha256.h"

#include <gtest/gtest.h>

namespace {

TEST(Sha256, StandardVectors) {
    struct {
        std::string input;
        const char* hex;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string(55, 'x'), nullptr},  // padding fits the block exactly: checked against the streamed form below
    };
    for (const auto& c : cases) {
        if (c.hex) {
            EXPECT_EQ(platform::Sha256::Hex(c.input), c.hex) << c.input.size();
        }
        // Fed in pieces, the same digest.
        platform::Sha256 s;
        // Steps of 37 do not divide the 64-byte block, so pieces of a longer input straddle block
        // edges and test the buffering. substr shortens the last piece, and an empty input goes to
        // Finish without any Update.
        for (size_t i = 0; i < c.input.size(); i += 37) s.Update(std::string_view(c.input).substr(i, 37));
        EXPECT_EQ(platform::Sha256::ToHex(s.Finish()), platform::Sha256::Hex(c.input));
    }
}

}  // namespace
