#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "ContentTestSupport.h"
#include "core/content/MngFormats.h"
#include "platform/engine/Log.h"

namespace game::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

LevelData Chart(const std::string& songId, const std::string& autor, const std::string& nombre, int rieles) {
    LevelData l;
    l.songId = songId;
    l.strAuthor = autor;
    l.strName = nombre;
    l.cantRielesBase = rieles;
    return l;
}

void AddNote(LevelData& l, int riel, double segundo, double duracion) {
    auto n = std::make_unique<LevelData::Nota>();
    n->posicion = riel;
    n->posicionNormalizada = (static_cast<float>(riel) + 0.5f) / static_cast<float>(l.cantRielesBase);
    n->segundo = segundo;
    n->duracion = duracion;
    l.notasLevel.push_back(std::move(n));
}

void AppendFloat(Bytes& b, float f) {
    auto bits = std::bit_cast<std::uint32_t>(f);
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
}

class MngFormatsTest : public ConContenido {};

TEST_F(MngFormatsTest, RecordBytes) {
    LevelData l = Chart("abc", "", "X", 4);
    EXPECT_EQ(MngFormats::LevelDataToByteArrayV5(l),
              (Bytes{0x05, 0x03, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x00, 0x01, 0x58, 0x00, 0x04, 0x00, 0x00}));

    AddNote(l, 2, 1.5, 0.25);
    Bytes want{0x05, 0x03, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x00, 0x01, 0x58, 0x00, 0x04, 0x01, 0x00, 0x02};
    AppendFloat(want, 1.5f);
    AppendFloat(want, 0.25f);
    EXPECT_EQ(MngFormats::LevelDataToByteArrayV5(l), want);

    LevelData ñ = Chart("s", "Ñandú 🎵", "", 4);  // non-ASCII as UTF-16, a pair for the emoji
    Bytes b = MngFormats::LevelDataToByteArrayV5(ñ);
    EXPECT_EQ(b[4], 8);
    EXPECT_EQ(b[5], 0xD1);
    EXPECT_EQ(b[6], 0x00);
}

TEST_F(MngFormatsTest, RecordReadsBack) {
    LevelData l = Chart("song_beta", "Autora ñ 🎵", "Nivel", 4);
    AddNote(l, 2, 1.5, 0.25);
    AddNote(l, 0, 0.1, 0);
    platform::LogCapture log;
    std::optional<LevelData> r = MngFormats::ByteArrayToLevelDataV5(MngFormats::LevelDataToByteArrayV5(l));
    ASSERT_TRUE(r);
    EXPECT_TRUE(log.Contains("CrearConData song_beta"));
    EXPECT_EQ(r->versformat, 5);
    EXPECT_EQ(r->Song(), songs->Item(1));
    EXPECT_EQ(r->strAuthor, "Autora ñ 🎵");
    EXPECT_EQ(r->strName, "Nivel");
    EXPECT_EQ(r->cantRielesBase, 4);
    EXPECT_FALSE(r->nivelCreado);
    ASSERT_EQ(r->notasLevel.size(), 2u);
    EXPECT_FLOAT_EQ(r->notasLevel[0]->posicionNormalizada, 0.625f);
    EXPECT_EQ(r->notasLevel[0]->segundo, 1.5);
    EXPECT_EQ(r->notasLevel[0]->duracion, 0.25);
    EXPECT_EQ(r->notasLevel[1]->segundo, static_cast<double>(0.1f)) << "single precision, not 0.1";
    EXPECT_NE(r->notasLevel[1]->segundo, 0.1);
    r->RepartirNotasEnRielesYEliminarColisiones(-1);
    EXPECT_EQ(r->notasLevel[0]->posicion, 2);
    EXPECT_EQ(r->notasLevel[1]->posicion, 0);
}

TEST_F(MngFormatsTest, RecordLimits) {
    LevelData largo = Chart(std::string(300, 'a'), "", std::string(254, 'b') + "🎵", 4);
    std::optional<LevelData> r = MngFormats::ByteArrayToLevelDataV5(MngFormats::LevelDataToByteArrayV5(largo));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->SongId(), std::string(255, 'a'));
    EXPECT_EQ(r->strName, std::string(254, 'b')) << "a character is not cut in half";

    LevelData muchas = Chart("s", "", "", 4);
    for (int i = 0; i < 500; ++i) AddNote(muchas, i % 4, i * 0.1, 0);
    LevelData::Nota* ultima = muchas.notasLevel[419].get();
    Bytes b = MngFormats::LevelDataToByteArrayV5(muchas);
    EXPECT_EQ(muchas.notasLevel.size(), 420u) << "the chart itself is cut";
    EXPECT_EQ(muchas.notasLevel.back().get(), ultima);
    EXPECT_EQ(b.size(), 1u + 3 + 1 + 1 + 1 + 2 + 420 * 9);
    EXPECT_EQ(b[7], 420 & 0xFF);
    EXPECT_EQ(b[8], 420 >> 8);
}

TEST_F(MngFormatsTest, NoteAreaDecidesTheCountAndMalformedRecordsAreRefused) {
    Bytes unaNota;
    unaNota.reserve(32);
    for (int b : {0x05, 0x01, 0x61, 0x00, 0x00, 0x00, 0x04, 0x07, 0x00, 0x03})  // claims 7 notes, holds 1
        unaNota.push_back(static_cast<std::uint8_t>(b));
    AppendFloat(unaNota, 2.0f);
    AppendFloat(unaNota, 0.0f);
    std::optional<LevelData> r = MngFormats::ByteArrayToLevelDataV5(unaNota);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->notasLevel.size(), 1u);
    EXPECT_EQ(r->notasLevel[0]->posicion, 3);

    Bytes sinRieles = unaNota;
    sinRieles[6] = 0;
    Bytes rota = unaNota;
    rota.pop_back();
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"string past the end", {0x05, 0x09, 0x61, 0x00}},
        {"odd string bytes", {0x05, 0x01, 0x61}},
        {"no rail and count bytes", {0x05, 0x00, 0x00, 0x00, 0x04}},
        {"torn note", rota},
        {"notes without rails", sinRieles},
    };
    for (const Case& c : cases) EXPECT_FALSE(MngFormats::ByteArrayToLevelDataV5(c.bytes)) << c.what;
}

TEST_F(MngFormatsTest, ShareLinkCarriesTheRecord) {
    MngFormats::SetDynamicLinkHost("share.example.test");
    LevelData l = Chart("song_gamma", "A", "B", 5);
    AddNote(l, 4, 3.0, 1.0);
    platform::LogCapture log;
    std::optional<std::string> uri = MngFormats::LevelDataUri(l);
    ASSERT_TRUE(uri);
    EXPECT_EQ(uri->rfind("https://share.example.test/level?base64=", 0), 0u) << *uri;
    EXPECT_TRUE(log.Contains(platform::Format("Longitud de URI generado = {0} ({1})", uri->size(), *uri)));

    std::optional<LevelData> r = MngFormats::UriLevelData(*uri);
    ASSERT_TRUE(r);
    EXPECT_TRUE(log.Contains("<color=blue>" + MngFormats::ExtraerParametrosDeQuery(*uri)["base64"] + "</color>"));
    EXPECT_EQ(r->Song(), songs->Item(2));
    ASSERT_EQ(r->notasLevel.size(), 1u);
    EXPECT_EQ(r->notasLevel[0]->duracion, 1.0);

    for (const char* bad : {"https://h/level", "https://h/level?base64=@@@@", "https://h/level?base64=QUJ",
                            "https://h/level?base64=QUJD"})
        EXPECT_FALSE(MngFormats::UriLevelData(bad)) << bad;
}

TEST(MngFormats, Base64) {
    struct Case {
        Bytes bytes;
        const char* text;
    } cases[] = {{{}, ""}, {{'A'}, "QQ=="}, {{'A', 'B'}, "QUI="}, {{'A', 'B', 'C'}, "QUJD"},
                 {{0xFB, 0xFF, 0xBF}, "+/+/"}};
    for (const Case& c : cases) {
        EXPECT_EQ(MngFormats::Base64Encode(c.bytes), c.text);
        EXPECT_EQ(MngFormats::Base64Decode(c.text), c.bytes) << c.text;
    }
    for (const char* bad : {"Q", "QQ=A", "QQ==QUJD", "Q===", "QU-D", "QUJD\n"})
        EXPECT_FALSE(MngFormats::Base64Decode(bad)) << bad;
}

TEST(MngFormats, QueryParameters) {
    using Map = std::map<std::string, std::string>;
    struct Case {
        const char* uri;
        Map want;
    } cases[] = {
        {"https://h/level?base64=QUJD&x=1#frag", {{"base64", "QUJD"}, {"x", "1"}}},
        {"https://h/level?base64=QQ==&flag", {{"base64", "QQ=="}, {"flag", ""}}},
        {"https://h/level?n%41me=a%2Bb+c", {{"nAme", "a+b+c"}}},
        {"https://h/level?a=1&a=2", {{"a", "1"}}},
        {"https://h/level", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(MngFormats::ExtraerParametrosDeQuery(c.uri), c.want) << c.uri;
}

TEST(MngFormats, BeatRoutines) {
    std::vector<double> grid = MngFormats::ConvertTimeListToInternalBeatMode({0, 1, 2}, 0);
    ASSERT_EQ(grid.size(), 32u);
    for (size_t i = 0; i < grid.size(); ++i) EXPECT_DOUBLE_EQ(grid[i], 0.0625 * static_cast<double>(i));
    EXPECT_EQ(MngFormats::ConvertTimeListToInternalBeatMode({0, 1, 2}, 4),
              (std::vector<double>{0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75}));
    EXPECT_EQ(MngFormats::ConvertTimeListToInternalBeatMode({0, 2, 3}, 2), (std::vector<double>{0, 1, 2, 2.5}));
    EXPECT_TRUE(MngFormats::ConvertTimeListToInternalBeatMode({1.0}, 4).empty());
    EXPECT_TRUE(MngFormats::ConvertTimeListToInternalBeatMode({}, -3).empty());

    EXPECT_EQ(MngFormats::ConvertStringBeatTimesToList("0.5\t1\n\n1.0\n"), (std::vector<double>{0.5, 1.0}));
    EXPECT_EQ(MngFormats::ConvertStringBeatTimesToList("1\r\n2.25\r\n"), (std::vector<double>{1, 2.25}));
    platform::LogCapture log;
    std::vector<double> lista{9, 9};
    MngFormats::ConvertStringBeatTimesToList("1\nbeat\n2,5\n3", lista);
    EXPECT_EQ(lista, (std::vector<double>{1, 3})) << "emptied first; lines that are not numbers are skipped";
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 2);
}

}  // namespace
}  // namespace game::test
