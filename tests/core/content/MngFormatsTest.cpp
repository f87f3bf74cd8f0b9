/*
 * Checks the compact formats a chart travels in: the binary record, its base64 text and the share
 * link that carries it, plus the routines for beat times. A chart goes out through
 * LevelDataToByteArrayV5, Base64Encode and LevelDataUri, and comes back through UriLevelData,
 * Base64Decode and ByteArrayToLevelDataV5. Input that cannot be read gives an empty optional and
 * one logged error. The limits tested together are 255 UTF-16 units per string, 420 notes and,
 * from those, 5317 bytes per record.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <bit>
#include <cstring>
#include <functional>

#include "ContentTestSupport.h"
#include "core/content/MngFormats.h"
#include "platform/engine/Log.h"

namespace game::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Sets songId as plain text without looking the song up, and leaves versformat at its default of
// 5. A chart needs its rail count before AddNote can place notes on it.
LevelData Chart(const std::string& songId, const std::string& autor, const std::string& nombre, int rieles) {
    LevelData l;
    l.songId = songId;
    l.strAuthor = autor;
    l.strName = nombre;
    l.cantRielesBase = rieles;
    return l;
}

// Sets both forms of the position. The record stores the rail index, and the reader works the
// normalized position out again, so both must agree: rail 2 of 4 is 2.5 / 4 = 0.625.
// cantRielesBase is the divisor and must not be 0.
void AddNote(LevelData& l, int riel, double segundo, double duracion) {
    auto n = std::make_unique<LevelData::Nota>();
    n->posicion = riel;
    n->posicionNormalizada = (static_cast<float>(riel) + 0.5f) / static_cast<float>(l.cantRielesBase);
    n->segundo = segundo;
    n->duracion = duracion;
    l.notasLevel.push_back(std::move(n));
}

// Appends the IEEE single-precision bits with the low byte first. Shifting makes the result
// independent of the byte order of the machine: 1.5f is 0x3FC00000 and gives 00 00 C0 3F.
void AppendFloat(Bytes& b, float f) {
    auto bits = std::bit_cast<std::uint32_t>(f);
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
}

class MngFormatsTest : public ConContenido {};

// The layout is a version byte, three strings (song, author, name), a rail byte, a two-byte note
// count and then the notes. Each string is one length byte followed by that many UTF-16 units, low
// byte first. With "abc", "" and "X" that makes 1 + 7 + 1 + 3 + 1 + 2 = 15 bytes.
TEST_F(MngFormatsTest, RecordBytes) {
    LevelData l = Chart("abc", "", "X", 4);
    EXPECT_EQ(MngFormats::LevelDataToByteArrayV5(l),
              (Bytes{0x05, 0x03, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x00, 0x01, 0x58, 0x00, 0x04, 0x00, 0x00}));

    AddNote(l, 2, 1.5, 0.25);
    // The count is now 01 00, and the note adds nine bytes: its rail, 02, then the start and the
    // duration as four-byte floats.
    Bytes want{0x05, 0x03, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x00, 0x01, 0x58, 0x00, 0x04, 0x01, 0x00, 0x02};
    AppendFloat(want, 1.5f);
    AppendFloat(want, 0.25f);
    EXPECT_EQ(MngFormats::LevelDataToByteArrayV5(l), want);

    // Byte 0 is the low 8 bits of the chart's own version.
    LevelData viejo = Chart("abc", "", "X", 4);
    viejo.versformat = 2;
    EXPECT_EQ(MngFormats::LevelDataToByteArrayV5(viejo)[0], 0x02);
    viejo.versformat = 0x1FF;
    EXPECT_EQ(MngFormats::LevelDataToByteArrayV5(viejo)[0], 0xFF);

    LevelData ñ = Chart("s", "Ñandú 🎵", "", 4);  // non-ASCII as UTF-16, a pair for the emoji
    Bytes b = MngFormats::LevelDataToByteArrayV5(ñ);
    // The length counts UTF-16 units, not characters or UTF-8 bytes: six for the letters and the
    // space, and two for the emoji. The units start at byte 5, after the version, the three bytes
    // of "s" and this length.
    EXPECT_EQ(b[4], 8);
    EXPECT_EQ(b[5], 0xD1);
    EXPECT_EQ(b[6], 0x00);
}

TEST_F(MngFormatsTest, RecordReadsBack) {
    LevelData l = Chart("song_beta", "Autora ñ 🎵", "Nivel", 4);
    AddNote(l, 2, 1.5, 0.25);
    // 0.1 has no exact binary form, so this start shows the loss from double to float.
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
    // Worked out from the stored rail 2 and the count of 4, as the record holds no normalized
    // position.
    EXPECT_FLOAT_EQ(r->notasLevel[0]->posicionNormalizada, 0.625f);
    // Still first although it starts later than the other note: the record reader keeps the stored
    // order, while the JSON reader sorts by start.
    EXPECT_EQ(r->notasLevel[0]->segundo, 1.5);
    EXPECT_EQ(r->notasLevel[0]->duracion, 0.25);
    EXPECT_EQ(r->notasLevel[1]->segundo, static_cast<double>(0.1f)) << "single precision, not 0.1";
    EXPECT_NE(r->notasLevel[1]->segundo, 0.1);
    // -1 gives no count, so the 4 that came with the record is used, and the notes land on their
    // original rails.
    r->RepartirNotasEnRielesYEliminarColisiones(-1);
    EXPECT_EQ(r->notasLevel[0]->posicion, 2);
    EXPECT_EQ(r->notasLevel[1]->posicion, 0);
}

TEST_F(MngFormatsTest, RecordLimits) {
    // The first string is cut from 300 to 255 units. The last one has 254 + 2 = 256; cutting it at
    // 255 would split the emoji's pair, so the whole character is dropped.
    LevelData largo = Chart(std::string(300, 'a'), "", std::string(254, 'b') + "🎵", 4);
    std::optional<LevelData> r = MngFormats::ByteArrayToLevelDataV5(MngFormats::LevelDataToByteArrayV5(largo));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->SongId(), std::string(255, 'a'));
    EXPECT_EQ(r->strName, std::string(254, 'b')) << "a character is not cut in half";

    LevelData muchas = Chart("s", "", "", 4);
    for (int i = 0; i < 500; ++i) AddNote(muchas, i % 4, i * 0.1, 0);
    // Remembers the note addresses, so the check below can tell that the notes were neither
    // removed, moved around nor replaced while writing.
    std::vector<const LevelData::Nota*> antes;
    for (const auto& n : muchas.notasLevel) antes.push_back(n.get());
    Bytes b = MngFormats::LevelDataToByteArrayV5(muchas);
    ASSERT_EQ(muchas.notasLevel.size(), 500u) << "the chart handed in keeps every note";
    for (size_t i = 0; i < antes.size(); ++i) EXPECT_EQ(muchas.notasLevel[i].get(), antes[i]);
    // Version, "s" with its length, two empty strings, rails, count and 420 notes of nine bytes,
    // 3789 in all. The count therefore sits in bytes 7 and 8; 420 is 0x1A4, stored as A4 01.
    EXPECT_EQ(b.size(), 1u + 3 + 1 + 1 + 1 + 2 + 420 * 9);
    EXPECT_EQ(b[7], 420 & 0xFF);
    EXPECT_EQ(b[8], 420 >> 8);
    std::optional<LevelData> r420 = MngFormats::ByteArrayToLevelDataV5(b);
    ASSERT_TRUE(r420);
    ASSERT_EQ(r420->notasLevel.size(), 420u) << "the first 420";
    // Note 419 is the last one kept. The expected value goes through float in the same way as the
    // stored one.
    EXPECT_EQ(r420->notasLevel.back()->segundo, static_cast<double>(static_cast<float>(419 * 0.1)));

    // The longest record there is still reads.
    LevelData lleno = Chart(std::string(255, 'a'), std::string(255, 'b'), std::string(255, 'c'), 4);
    for (int i = 0; i < 420; ++i) AddNote(lleno, i % 4, i * 0.1, 0);
    Bytes maximo = MngFormats::LevelDataToByteArrayV5(lleno);
    // 1 + 3 * (1 + 255 * 2) + 1 + 2 + 420 * 9 = 5317, with every string and the note list at its
    // limit.
    EXPECT_EQ(maximo.size(), 5317u);
    EXPECT_TRUE(MngFormats::ByteArrayToLevelDataV5(maximo));
}

TEST_F(MngFormatsTest, NoteAreaDecidesTheCountAndMalformedRecordsAreRefused) {
    Bytes unaNota;
    unaNota.reserve(32);
    // The header takes nine bytes, and one note of nine bytes follows. The reader goes by the
    // bytes that are there and not by the count field, so the claim of 7 does no harm.
    for (int b : {0x05, 0x01, 0x61, 0x00, 0x00, 0x00, 0x04, 0x07, 0x00, 0x03})  // claims 7 notes, holds 1
        unaNota.push_back(static_cast<std::uint8_t>(b));
    AppendFloat(unaNota, 2.0f);
    AppendFloat(unaNota, 0.0f);
    std::optional<LevelData> r = MngFormats::ByteArrayToLevelDataV5(unaNota);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->notasLevel.size(), 1u);
    EXPECT_EQ(r->notasLevel[0]->posicion, 3);

    Bytes sinRieles = unaNota;
    // Byte 6 is the rail count, after the version, the three bytes of "a" and two empty strings.
    sinRieles[6] = 0;
    Bytes rota = unaNota;
    rota.pop_back();
    Bytes sobra = unaNota;
    sobra.push_back(0x00);
    Bytes demasiadas = unaNota;
    // Adds 420 copies of the last nine bytes to the one note already there, one more than a record
    // may hold.
    for (int i = 1; i < 421; ++i) demasiadas.insert(demasiadas.end(), unaNota.end() - 9, unaNota.end());
    // Longer than the maximum of 5317 bytes, with a header that reads as three empty strings and
    // four rails.
    Bytes demasiadoLargo(6000, 0x00);
    demasiadoLargo[0] = 0x05;
    demasiadoLargo[4] = 0x04;
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"only the version", {0x05}},
        {"string past the end", {0x05, 0x09, 0x61, 0x00}},
        {"odd string bytes", {0x05, 0x01, 0x61}},
        {"no rail and count bytes", {0x05, 0x00, 0x00, 0x00, 0x04}},
        {"torn note", rota},
        {"a byte past the last note", sobra},
        {"notes without rails", sinRieles},
        {"no rails and no notes", {0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"421 notes", demasiadas},
        {"longer than any record", demasiadoLargo},
    };
    for (const Case& c : cases) {
        platform::LogCapture log;
        EXPECT_FALSE(MngFormats::ByteArrayToLevelDataV5(c.bytes)) << c.what;
        EXPECT_EQ(log.Count(platform::LogLevel::Error), 1) << c.what;

        // A second capture counts the link path by itself. It too must log a single error, not one
        // for the record and another for the link.
        platform::LogCapture linkLog;
        EXPECT_FALSE(MngFormats::UriLevelData("https://h/level?base64=" + MngFormats::Base64Encode(c.bytes))) << c.what;
        EXPECT_EQ(linkLog.Count(platform::LogLevel::Error), 1) << c.what;
    }
}

// The first byte is not tested: any version reads with version 5's layout and
// becomes the chart's version.
TEST_F(MngFormatsTest, AnyVersionByteReadsWithTheCurrentLayout) {
    LevelData l = Chart("song_beta", "A", "B", 4);
    AddNote(l, 1, 2.0, 0.5);
    for (int version : {0, 2, 4, 5, 200, 255}) {
        l.versformat = version;
        std::optional<LevelData> r = MngFormats::ByteArrayToLevelDataV5(MngFormats::LevelDataToByteArrayV5(l));
        ASSERT_TRUE(r) << version;
        EXPECT_EQ(r->versformat, version);
        EXPECT_EQ(r->strAuthor, "A");
        ASSERT_EQ(r->notasLevel.size(), 1u);
        EXPECT_EQ(r->notasLevel[0]->segundo, 2.0);
    }
    // The shortest record that can be read: a version, three empty strings, four rails and a count
    // of 0, seven bytes in all.
    std::optional<LevelData> cero = MngFormats::ByteArrayToLevelDataV5({0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00});
    ASSERT_TRUE(cero);
    EXPECT_EQ(cero->versformat, 0);
    EXPECT_TRUE(cero->notasLevel.empty());
}

// Every cut and every damaged byte of a good record is either refused or read within
// its bounds (the sanitizer build is what watches the reads).
TEST_F(MngFormatsTest, CutAndDamagedRecordsNeverReadPastTheirEnd) {
    LevelData l = Chart("song_beta", "Autora ñ 🎵", "Nivel", 4);
    for (int i = 0; i < 6; ++i) AddNote(l, i % 4, 0.5 * i, i % 2 ? 0.25 : 0);
    const Bytes bueno = MngFormats::LevelDataToByteArrayV5(l);
    // Length of everything before the notes, found by taking off the six notes of nine bytes.
    const size_t cabecera = bueno.size() - 6 * 9;

    platform::LogCapture log;
    // Tries every shorter length, starting from the empty record. The log is cleared each time so
    // that the error count belongs to a single cut.
    for (size_t largo = 0; largo < bueno.size(); ++largo) {
        Bytes cortado(bueno.begin(), bueno.begin() + static_cast<std::ptrdiff_t>(largo));
        log.Clear();
        std::optional<LevelData> r = MngFormats::ByteArrayToLevelDataV5(cortado);
        // A cut between whole notes is a good record with fewer notes.
        bool entero = largo >= cabecera && (largo - cabecera) % 9 == 0;
        EXPECT_EQ(r.has_value(), entero) << largo;
        if (r) EXPECT_EQ(r->notasLevel.size(), (largo - cabecera) / 9) << largo;
        else EXPECT_EQ(log.Count(platform::LogLevel::Error), 1) << largo;

        // Cuts the base64 text at the same length to send broken text through the link reader. The
        // result is ignored, as some cuts leave readable text and others do not.
        std::string texto = MngFormats::Base64Encode(bueno).substr(0, largo);
        (void)MngFormats::UriLevelData("https://h/level?base64=" + texto);
    }
    for (size_t at = 0; at < bueno.size(); ++at) {
        // Flips the lowest bit, the highest bit or all eight bits of one byte.
        for (std::uint8_t mascara : {0x01, 0x80, 0xFF}) {
            Bytes danado = bueno;
            danado[at] ^= mascara;
            log.Clear();
            std::optional<LevelData> r = MngFormats::ByteArrayToLevelDataV5(danado);
            // Both outcomes are valid, since a changed letter or time still makes a readable
            // record. A refusal must log one error; an accepted chart must have rails and at most
            // 420 notes.
            if (!r) {
                EXPECT_EQ(log.Count(platform::LogLevel::Error), 1) << at;
                continue;
            }
            EXPECT_GT(r->cantRielesBase, 0) << at;
            EXPECT_LE(r->notasLevel.size(), LevelData::MAX_NOTAS_CUSTOM) << at;
            (void)MngFormats::UriLevelData("https://h/level?base64=" + MngFormats::Base64Encode(danado));
        }
    }
}

TEST_F(MngFormatsTest, ShareLinkCarriesTheRecord) {
    // The host is shared state that LevelDataUri reads, so it is set before the link is made.
    MngFormats::SetDynamicLinkHost("share.example.test");
    LevelData l = Chart("song_gamma", "A", "B", 5);
    AddNote(l, 4, 3.0, 1.0);
    platform::LogCapture log;
    std::optional<std::string> uri = MngFormats::LevelDataUri(l);
    ASSERT_TRUE(uri);
    // rfind with position 0 can match at the very start alone, which makes it a prefix test.
    EXPECT_EQ(uri->rfind("https://share.example.test/level?base64=", 0), 0u) << *uri;
    EXPECT_TRUE(log.Contains(platform::Format("Longitud de URI generado = {0} ({1})", uri->size(), *uri)));

    std::optional<LevelData> r = MngFormats::UriLevelData(*uri);
    ASSERT_TRUE(r);
    EXPECT_TRUE(log.Contains("<color=blue>" + MngFormats::ExtraerParametrosDeQuery(*uri)["base64"] + "</color>"));
    EXPECT_EQ(r->Song(), songs->Item(2));
    ASSERT_EQ(r->notasLevel.size(), 1u);
    EXPECT_EQ(r->notasLevel[0]->duracion, 1.0);

    // 8000 base64 characters decode to 6000 bytes, more than the longest record.
    const std::string muyLargo = "https://h/level?base64=" + std::string(8000, 'A');
    // The list goes from links without the parameter, or with an empty one, through text that is
    // not base64 to good base64 whose bytes are too few for a header. Each case logs one error,
    // whichever stage refuses it.
    for (const std::string& bad : {std::string("https://h/level"), std::string("https://h/level?x=1"),
                                   std::string("https://h/level?base64="), std::string("https://h/level?base64=@@@@"),
                                   std::string("https://h/level?base64=QUJ"), std::string("https://h/level?base64=QUJD"),
                                   std::string("https://h/level?base64=BQ%3D%3D"), muyLargo}) {
        log.Clear();
        EXPECT_FALSE(MngFormats::UriLevelData(bad)) << bad;
        EXPECT_EQ(log.Count(platform::LogLevel::Error), 1) << bad;
    }
}

TEST(MngFormats, Base64) {
    // Lengths 0 to 3 cover both kinds of padding and none. The last row needs the two symbols of
    // the standard alphabet, + and /.
    struct Case {
        Bytes bytes;
        const char* text;
    } cases[] = {{{}, ""}, {{'A'}, "QQ=="}, {{'A', 'B'}, "QUI="}, {{'A', 'B', 'C'}, "QUJD"},
                 {{0xFB, 0xFF, 0xBF}, "+/+/"}};
    for (const Case& c : cases) {
        EXPECT_EQ(MngFormats::Base64Encode(c.bytes), c.text);
        EXPECT_EQ(MngFormats::Base64Decode(c.text), c.bytes) << c.text;
    }
    // In turn: a length that is no multiple of four, a letter after padding, padding before the
    // end, too much padding, a character of the URL alphabet and a trailing line feed.
    for (const char* bad : {"Q", "QQ=A", "QQ==QUJD", "Q===", "QU-D", "QUJD\n"})
        EXPECT_FALSE(MngFormats::Base64Decode(bad)) << bad;
}

// Percent codes are decoded in names and values, but "+" stays a plus, because base64 uses it. The
// first of two equal names wins, and a "#" after the query has begun ends it. A part with no name
// is skipped up to the next "&" or "?".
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
        // A name must have a character; "?" inside a name or value is plain text.
        {"https://h/level?=x&&b=2", {{"b", "2"}}},
        {"https://h/level?=x?c=3", {{"c", "3"}}},
        {"https://h/level?a=b?c=d&e", {{"a", "b?c=d"}, {"e", ""}}},
        {"https://h/level?a?b=1", {{"a?b", "1"}}},
        {"https://h/level?a==1", {{"a", "=1"}}},
        {"https://h/level#x?a=1", {{"a", "1"}}},  // the query starts at the first "?"
        {"https://h/level?#a=1", {}},
        {"https://h/level", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(MngFormats::ExtraerParametrosDeQuery(c.uri), c.want) << c.uri;
}

// Runs `body` on a thread with a small stack, as a phone's worker thread has.
void OnASmallStack(const std::function<void()>& body) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    // 256 KiB, so a reader that recursed once per character could run out of stack on the long
    // queries below.
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
    pthread_t thread;
    // Captures nothing, so it converts to the plain function pointer that pthread_create takes;
    // body reaches it through the void pointer.
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
    // Waits for the thread before returning, because body and what it captures by reference belong
    // to the caller.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// The link reader works in one pass over the query: the longest link the game
// makes reads back on a small stack, and a huge query is refused, not parsed.
TEST_F(MngFormatsTest, LongLinksAreReadWithoutDeepRecursion) {
    LevelData lleno = Chart(std::string(255, 'a'), std::string(255, 'b'), std::string(255, 'c'), 4);
    for (int i = 0; i < 420; ++i) AddNote(lleno, i % 4, i * 0.1, 0.05);
    platform::LogCapture log;
    std::optional<std::string> uri = MngFormats::LevelDataUri(lleno);
    ASSERT_TRUE(uri);
    // The 5317 bytes become 1773 groups of four characters, 7092 in all, and the host and path
    // come on top.
    ASSERT_GT(uri->size(), 7100u);

    // Declared outside the thread so the results can be checked after it has been joined.
    std::optional<LevelData> leido;
    std::map<std::string, std::string> enorme, largo;
    const std::string junk(30000, 'x');
    // A value made of "=" alone: the first one in a parameter separates name from value, and the
    // rest belong to the value.
    const std::string valorLargo(12000, '=');
    OnASmallStack([&] {
        leido = MngFormats::UriLevelData(*uri + "&x=1#frag");
        enorme = MngFormats::ExtraerParametrosDeQuery("https://h/level?base64=" + junk);
        largo = MngFormats::ExtraerParametrosDeQuery("https://h/level?a=" + valorLargo + "&b&&=c&d=" + junk.substr(0, 1000));
    });
    ASSERT_TRUE(leido);
    EXPECT_EQ(leido->notasLevel.size(), 420u);
    EXPECT_EQ(leido->strName, std::string(255, 'c'));
    EXPECT_TRUE(enorme.empty());
    // 30008 is the "?", the seven characters of "base64=" and the 30000 that follow. The query of
    // about 13000 characters below the limit is read in full.
    EXPECT_TRUE(log.Contains("Query de enlace demasiado larga (30008 caracteres); se ignora"));
    EXPECT_EQ(largo, (std::map<std::string, std::string>{{"a", valorLargo}, {"b", ""}, {"d", junk.substr(0, 1000)}}));
}

// The second argument is the number of steps between two neighbouring times, and 0 stands for 16:
// the two gaps in 0, 1, 2 give 32 values 1/16 apart. The last time itself is not in the result.
TEST(MngFormats, BeatRoutines) {
    std::vector<double> grid = MngFormats::ConvertTimeListToInternalBeatMode({0, 1, 2}, 0);
    ASSERT_EQ(grid.size(), 32u);
    for (size_t i = 0; i < grid.size(); ++i) EXPECT_DOUBLE_EQ(grid[i], 0.0625 * static_cast<double>(i));
    EXPECT_EQ(MngFormats::ConvertTimeListToInternalBeatMode({0, 1, 2}, 4),
              (std::vector<double>{0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75}));
    // The step follows each gap: the gap of 2 is halved into 0 and 1, and the gap of 1 into 2 and
    // 2.5.
    EXPECT_EQ(MngFormats::ConvertTimeListToInternalBeatMode({0, 2, 3}, 2), (std::vector<double>{0, 1, 2, 2.5}));
    // A single time has no gap to divide, so the result is empty; so it is for an empty list with
    // a negative step count.
    EXPECT_TRUE(MngFormats::ConvertTimeListToInternalBeatMode({1.0}, 4).empty());
    EXPECT_TRUE(MngFormats::ConvertTimeListToInternalBeatMode({}, -3).empty());

    // One time per line, read up to the tab; the second column and the blank line are ignored. The
    // next check adds carriage returns at the line ends.
    EXPECT_EQ(MngFormats::ConvertStringBeatTimesToList("0.5\t1\n\n1.0\n"), (std::vector<double>{0.5, 1.0}));
    EXPECT_EQ(MngFormats::ConvertStringBeatTimesToList("1\r\n2.25\r\n"), (std::vector<double>{1, 2.25}));
    platform::LogCapture log;
    std::vector<double> lista{9, 9};
    MngFormats::ConvertStringBeatTimesToList("1\nbeat\n2,5\n3", lista);
    EXPECT_EQ(lista, (std::vector<double>{1, 3})) << "emptied first; lines that are not numbers are skipped";
    // One warning each for "beat" and "2,5"; a decimal comma makes the whole line unreadable and
    // is not read as 2.
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 2);
}

}  // namespace
}  // namespace game::test
