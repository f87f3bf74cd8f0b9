/*
 * Checks placeholder formatting against a table of results, and log capture with one capture
 * inside another.
 */
#include <gtest/gtest.h>

#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

using platform::Format;

TEST(Format, NumberedPlaceholders) {
    // Format runs while the table is built. The rows fix these rules: 1.0f prints as 1, true as
    // True, doubled braces give single ones, and a placeholder without an argument stays as
    // written.
    struct Case {
        std::string got, want;
    } cases[] = {
        {Format("SongId : {0} no hallada. se usara Song[0]", "abc"),
         "SongId : abc no hallada. se usara Song[0]"},
        {Format("EL dedo: {0} ya se encuentra en el riel{1}", 3, 1),
         "EL dedo: 3 ya se encuentra en el riel1"},
        {Format("{1}-{0}-{1}", 1, 2), "2-1-2"},
        {Format("PlayDirector  TimeScale:{0} ", 1.0f), "PlayDirector  TimeScale:1 "},
        {Format("{0} {1}", 0.1f, 0.1), "0.1 0.1"},
        {Format("{0}", true), "True"},
        {Format("{{0}} {0}", 7), "{0} 7"},
        {Format("missing {2} {x}", 1), "missing {2} {x}"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Log, CaptureSeesEveryLevelAndNests) {
    platform::LogCapture outer;
    {
        platform::LogCapture inner;
        platform::Log::Warning("Nota perdida");
        platform::Log::Error("bad {0}", 5);
        EXPECT_TRUE(inner.Contains(platform::LogLevel::Warning, "Nota perdida"));
        EXPECT_TRUE(inner.Contains(platform::LogLevel::Error, "bad 5"));
        EXPECT_FALSE(inner.Contains(platform::LogLevel::Message, "bad"));
    }
    // Only outer is left to hear this, making three entries with the two from the block.
    platform::Log::Message("after");
    EXPECT_EQ(outer.Entries().size(), 3u);
}
