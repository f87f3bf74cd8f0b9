/*
 * Checks the life of a chart: reading it from JSON, spreading its notes over rails, merging the
 * ones that collide, tracking hits, writing it back and cloning it. Most tests build a LevelData
 * by hand or from JSON text, run one operation and compare the fields it leaves.
 * RepartirNotasEnRielesYEliminarColisiones links many of them, since it settles the rail count,
 * turns posicionNormalizada into the rail index posicion and then merges within a rail. Rules and
 * songs come from GlobalData, which the level code consults, so a test that replaces them must do
 * so before it creates or lays out the level.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ContentTestSupport.h"
#include "core/content/LevelData.h"
#include "core/content/MngFormats.h"
#include "platform/engine/Log.h"

namespace game::test {
namespace {

using Nota = LevelData::Nota;

// Leaves posicion alone, because the rail is worked out from posicionNormalizada when the level is
// laid out. With the default duracion of 0 the note is a tap; a positive one makes it a long note.
std::unique_ptr<Nota> MakeNota(float pos, double segundo, double duracion = 0, int marca = 0) {
    auto n = std::make_unique<Nota>();
    n->posicionNormalizada = pos;
    n->segundo = segundo;
    n->duracion = duracion;
    n->contEfectoParticulas = marca;  // tells notes apart after a merge
    return n;
}

// Centre of rail r of 4.
float Riel(int r) { return (static_cast<float>(r) + 0.5f) / 4.0f; }

// The tests count on content being ready before their bodies run: a song list whose items 0, 1 and
// 2 are Alpha, Beta and Gamma, and rules with at least five precision grades, the one at index 4
// standing for a miss.
class LevelDataTest : public ConContenido {};

// The table holds borders and ties, the loops below it the rail centres. The expected rails fit
// scaling by rieles - 1 and rounding to the nearest: on 4 rails 0.25 gives 0.75, so rail 1, and
// 0.75 gives 2.25, so rail 2. The tie at 0.5 gives 1.5 and goes down to rail 1. Multiplying by the
// rail count and cutting off would put that note on rail 2 instead.
TEST_F(LevelDataTest, PositionsLandOnTheirRails) {
    struct Case {
        int rieles;
        float pos;
        int riel;
    } cases[] = {
        {4, 0.0f, 0}, {4, 0.25f, 1}, {4, 0.5f, 1}, {4, 0.75f, 2}, {4, 1.0f, 3},
        {6, 1.0f, 5}, {6, 0.0f, 0}, {2, 0.25f, 0}, {2, 0.75f, 1}, {3, 0.5f, 1},
    };
    for (const Case& c : cases) {
        LevelData l;
        l.notasLevel.push_back(MakeNota(c.pos, 0));
        l.RepartirNotasEnRielesYEliminarColisiones(c.rieles);
        EXPECT_EQ(l.notasLevel[0]->posicion, c.riel) << c.rieles << " rails, position " << c.pos;
    }
    // Centres have to map back to their own rail for each count from 2 to 6, or a note placed in
    // the middle of a lane would jump to its neighbour. For rail 3 of 4 the centre is 3.5 / 4 =
    // 0.875.
    for (int rieles = 2; rieles <= 6; ++rieles) {
        for (int r = 0; r < rieles; ++r) {
            LevelData l;
            l.notasLevel.push_back(MakeNota((static_cast<float>(r) + 0.5f) / static_cast<float>(rieles), 0));
            l.RepartirNotasEnRielesYEliminarColisiones(rieles);
            EXPECT_EQ(l.notasLevel[0]->posicion, r) << "centre of rail " << r << " of " << rieles;
        }
    }
}

// An argument of 0 or -1 means no override, and a stored -1 means the chart has no count of its
// own. With rules of 3 rails, {-1, 0} therefore ends at 3, while {5, 6} ends at 6 because the
// argument beats the stored 5.
TEST_F(LevelDataTest, RailCountComesFromArgumentThenChartThenRules) {
    GlobalData::SetPuntosCombosEtc(MakeRules(3));
    struct Case {
        int guardado, argumento, esperado;
    } cases[] = {{5, 0, 5}, {5, -1, 5}, {-1, 0, 3}, {-1, -1, 3}, {5, 6, 6}, {-1, 2, 2}};
    for (const Case& c : cases) {
        LevelData l;
        l.cantRielesBase = c.guardado;
        l.notasLevel.push_back(MakeNota(1.0f, 0));
        l.RepartirNotasEnRielesYEliminarColisiones(c.argumento);
        // The count that was settled on is written back into the level, so later readers of
        // cantRielesBase see the one the notes were laid out for.
        EXPECT_EQ(l.cantRielesBase, c.esperado) << c.guardado << " / " << c.argumento;
        // Position 1.0 belongs to the last rail, so the index also shows which count the layout
        // really used: 6 rails give 5.
        EXPECT_EQ(l.notasLevel[0]->posicion, c.esperado - 1);
    }
}

// Damaged or hand-edited charts still play: every note on a real rail, a sane
// rail count, notes in start order.
TEST_F(LevelDataTest, DamagedChartsAreMadePlayable) {
    // Must exist before the loops, as the warnings checked further down are logged while they run.
    platform::LogCapture log;
    struct Case {
        float pos;
        int riel;
    } fuera[] = {{-0.5f, 0}, {-100.0f, 0}, {1.2f, 3}, {7.0f, 3}};
    // Positions outside 0 to 1 are pulled to the nearest edge rail, so -100 lands on rail 0 and
    // 7.0 on rail 3 of 4.
    for (const Case& c : fuera) {
        LevelData l;
        l.notasLevel.push_back(MakeNota(c.pos, 0));
        l.RepartirNotasEnRielesYEliminarColisiones(4);
        EXPECT_EQ(l.notasLevel[0]->posicion, c.riel) << c.pos;
    }
    // Stored counts below 2 or above 6 are treated like a missing one: the -1 argument gives no
    // override, so the count of the rules replaces them.
    for (int guardado : {0, 1, 7, 50, -3}) {
        LevelData l;
        l.cantRielesBase = guardado;
        l.notasLevel.push_back(MakeNota(1.0f, 0));
        l.RepartirNotasEnRielesYEliminarColisiones(-1);
        EXPECT_EQ(l.cantRielesBase, GlobalData::PuntosCombosEtc()->cantidadDeRielesBase) << guardado;
        EXPECT_LT(l.notasLevel[0]->posicion, l.cantRielesBase);
    }
    // One matching warning from anywhere in the two loops is enough here; the check does not tell
    // which chart caused it.
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "fuera de rango"));

    // Loading sorts by segundo. contVibracion serves as the tag here because it is read from the
    // JSON: starts 3, 1, 3, 2 with tags 1, 2, 3, 4 come out as tags 2, 4, 1, 3.
    LevelData l = LevelData::CrearOriginal(R"({"strName": "x", "notasLevel": [
        {"segundo": 3, "contVibracion": 1}, {"segundo": 1, "contVibracion": 2},
        {"segundo": 3, "contVibracion": 3}, {"segundo": 2, "contVibracion": 4}]})");
    std::vector<int> orden;
    for (auto& n : l.notasLevel) orden.push_back(n->contVibracion);
    EXPECT_EQ(orden, (std::vector<int>{2, 4, 1, 3}));  // stable: equal starts keep their order
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "fuera de orden"));
}

// The part of a note that a merge can change, plus the mark that tells which of the merged notes
// survived.
struct Span {
    double segundo, duracion;
    int marca;
};

std::vector<Span> Spans(const LevelData& l) {
    std::vector<Span> out;
    for (const auto& n : l.notasLevel) out.push_back({n->segundo, n->duracion, n->contEfectoParticulas});
    return out;
}

void ExpectSpans(const LevelData& l, const std::vector<Span>& want) {
    std::vector<Span> got = Spans(l);
    // ASSERT_EQ returns from this helper alone, which keeps the loop from indexing past the
    // shorter list; the calling test carries on with its next block.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].segundo, want[i].segundo) << "note " << i;
        EXPECT_DOUBLE_EQ(got[i].duracion, want[i].duracion) << "note " << i;
        EXPECT_EQ(got[i].marca, want[i].marca) << "note " << i;
    }
}

// Each block uses a fresh level, and SCOPED_TRACE adds its text to failures reported from inside
// ExpectSpans, which would otherwise not say which block they belong to.
TEST_F(LevelDataTest, CollidingNotesOfARailMerge) {
    {
        SCOPED_TRACE("two taps at one second: the earlier in the list survives");
        LevelData l;
        l.notasLevel.push_back(MakeNota(Riel(0), 1.0, 0, 1));
        l.notasLevel.push_back(MakeNota(Riel(0), 1.0, 0, 2));
        l.RepartirNotasEnRielesYEliminarColisiones(4);
        ExpectSpans(l, {{1.0, 0, 1}});
    }
    {
        SCOPED_TRACE("a tap on the end of a long note is absorbed, 1 ms later it stays");
        LevelData l;
        // The end of a note counts as part of it: 1.0 + 0.5 = 1.5 touches the tap at 1.5 on rail
        // 2, while the tap at 1.501 on rail 3 is past the end. The absorbed tap leaves the
        // duration at 0.5.
        l.notasLevel.push_back(MakeNota(Riel(2), 1.0, 0.5, 1));
        l.notasLevel.push_back(MakeNota(Riel(2), 1.5, 0, 2));
        l.notasLevel.push_back(MakeNota(Riel(3), 1.0, 0.5, 3));
        l.notasLevel.push_back(MakeNota(Riel(3), 1.501, 0, 4));
        l.RepartirNotasEnRielesYEliminarColisiones(4);
        ExpectSpans(l, {{1.0, 0.5, 1}, {1.0, 0.5, 3}, {1.501, 0, 4}});
    }
    {
        SCOPED_TRACE("chains merge as the kept note grows");
        LevelData l;
        // Collisions are tested against the grown note. The first runs from 0 to 2 and takes in
        // the one from 1 to 3, so it now ends at 3 and also covers the tap at 2.5, which its
        // original end would have missed.
        l.notasLevel.push_back(MakeNota(Riel(1), 0, 2, 1));
        l.notasLevel.push_back(MakeNota(Riel(1), 1, 2, 2));
        l.notasLevel.push_back(MakeNota(Riel(1), 2.5, 0, 3));
        l.RepartirNotasEnRielesYEliminarColisiones(4);
        ExpectSpans(l, {{0, 3, 1}});
    }
    {
        SCOPED_TRACE("overlaps on different rails stay");
        LevelData l;
        l.notasLevel.push_back(MakeNota(Riel(0), 0, 2, 1));
        l.notasLevel.push_back(MakeNota(Riel(1), 1, 2, 2));
        l.RepartirNotasEnRielesYEliminarColisiones(4);
        ExpectSpans(l, {{0, 2, 1}, {1, 2, 2}});
    }
}

// Which note survives depends on time, but where it stands depends on the list. On rail 0 the note
// marked 3 starts first, at 0.0, and absorbs the one marked 2 at 0.8 although that one is listed
// earlier. The survivors are not sorted, so the note at 2.0 stays in front of the one at 0.0.
TEST_F(LevelDataTest, MergeTakesRailNotesByTimeAndKeepsListOrder) {
    LevelData l;
    l.notasLevel.push_back(MakeNota(Riel(1), 2.0, 0, 1));
    l.notasLevel.push_back(MakeNota(Riel(0), 0.8, 0, 2));  // later in time than the next one
    l.notasLevel.push_back(MakeNota(Riel(0), 0.0, 1.0, 3));
    l.notasLevel.push_back(MakeNota(Riel(1), 3.0, 0, 4));
    l.notasLevel.push_back(MakeNota(Riel(0), 5.0, 0, 5));
    // Taken before the merge to compare identity afterwards. The list owns its notes through
    // unique_ptr, so removing the entry before it shifts this one from index 2 to 1 without moving
    // the object.
    Nota* kept = l.notasLevel[2].get();
    l.RepartirNotasEnRielesYEliminarColisiones(4);
    ExpectSpans(l, {{2.0, 0, 1}, {0.0, 1.0, 3}, {3.0, 0, 4}, {5.0, 0, 5}});
    EXPECT_EQ(l.notasLevel[1].get(), kept) << "the kept note is the same object";
    EXPECT_EQ(kept->posicion, 0);
}

TEST_F(LevelDataTest, HitStateOfANote) {
    // Grades and combo tiers are pointers into these shared rules, so the checks below compare
    // addresses, not values.
    const auto* rules = GlobalData::PuntosCombosEtc();
    Nota n;
    // Set before the held time further down, because DuracionTocado is limited by duracion.
    n.duracion = 2;
    EXPECT_EQ(n.Tipo(), TipoDeNota::Larga);
    n.PrecisionToque(0.95f);
    EXPECT_TRUE(n.Tocada());
    EXPECT_EQ(n.tipoDePrecision, &rules->valorDePrecisions[0]);
    n.comboBonus = &rules->comboBonus[1];
    n.DuracionTocado(1.0);
    n.contVibracion = 3;
    n.contEfectoParticulas = 4;
    n.bloqueada = true;

    platform::LogCapture log;
    n.Tocada(true);  // already hit: nothing changes, but it is logged
    EXPECT_TRUE(log.Contains(
        "Las notas no deberian setearse Tocada=true, sino que debe darsele una PrecisionToque = x, mas bien"));
    EXPECT_FLOAT_EQ(n.PrecisionToque(), 0.95f);
    EXPECT_EQ(n.contVibracion, 3);
    EXPECT_EQ(n.contEfectoParticulas, 4);

    n.PrecisionToque(0.5f);  // a new grade keeps the tier
    EXPECT_EQ(n.tipoDePrecision, &rules->valorDePrecisions[2]);
    EXPECT_EQ(n.comboBonus, &rules->comboBonus[1]);

    // Returns the note to its unplayed state: precision -1 marks it as not hit, the grade goes to
    // the miss entry at index 4, and tier, held time, lock and both counters are cleared.
    n.Reset();
    EXPECT_FALSE(n.Tocada());
    EXPECT_FALSE(n.bloqueada);
    EXPECT_FLOAT_EQ(n.PrecisionToque(), -1);
    EXPECT_EQ(n.tipoDePrecision, &rules->valorDePrecisions[4]);
    EXPECT_EQ(n.comboBonus, nullptr);
    EXPECT_EQ(n.DuracionTocado(), 0);
    EXPECT_EQ(n.contVibracion, 0);
    EXPECT_EQ(n.contEfectoParticulas, 0);

    // On a note that is not yet hit the same call does take effect, and counts as a perfect touch
    // of 1.
    n.Tocada(true);
    EXPECT_FLOAT_EQ(n.PrecisionToque(), 1);
    EXPECT_EQ(n.tipoDePrecision, &rules->valorDePrecisions[0]);
}

TEST_F(LevelDataTest, HeldTimeAndEndAreBounded) {
    Nota n;
    n.segundo = 1;
    n.duracion = 2;
    // Held time is clamped to the range from 0 to duracion: -1 becomes 0 and 5 becomes 2. The last
    // pair leaves it at 2, which the next check relies on for 1 + 2 = 3.
    for (auto [set, want] : {std::pair{-1.0, 0.0}, {0.5, 0.5}, {5.0, 2.0}, {2.0, 2.0}}) {
        n.DuracionTocado(set);
        EXPECT_DOUBLE_EQ(n.DuracionTocado(), want) << set;
    }
    EXPECT_DOUBLE_EQ(n.SegundoConDuracionTocada(), 3.0);
    // An end before the start at 1 is ignored, so the duration can't turn negative. An end equal
    // to the start is accepted and makes the note a tap.
    n.SegundoFinal(0.5);
    EXPECT_DOUBLE_EQ(n.duracion, 2.0);
    n.SegundoFinal(1.0);
    EXPECT_DOUBLE_EQ(n.duracion, 0.0);
    EXPECT_EQ(n.Tipo(), TipoDeNota::Simple);
    n.SegundoFinal(4.5);
    EXPECT_DOUBLE_EQ(n.SegundoFinal(), 4.5);
}

TEST_F(LevelDataTest, CollisionAndFusion) {
    auto a = MakeNota(0, 1.0, 1.0);
    struct Case {
        double segundo, duracion;
        bool colisiona;
    } cases[] = {{2.0, 0, true}, {2.0001, 0, false}, {1.5, 0, true}, {0.0, 1.0, true}, {0.0, 0.999, false}};
    // Note a covers 1.0 to 2.0 with both ends included, so a note from 0.0 to 1.0 collides and one
    // ending at 0.999 does not. Swapping the arguments must not change the answer.
    for (const Case& c : cases) {
        auto b = MakeNota(0, c.segundo, c.duracion);
        EXPECT_EQ(Nota::HayColision(a.get(), b.get()), c.colisiona) << c.segundo;
        EXPECT_EQ(Nota::HayColision(b.get(), a.get()), c.colisiona) << c.segundo << " swapped";
    }
    // A note doesn't collide with itself, and null counts as no collision.
    EXPECT_FALSE(Nota::HayColision(a.get(), a.get()));
    EXPECT_FALSE(Nota::HayColision(a.get(), nullptr));

    auto lejos = MakeNota(0, 5.0, 0.5);
    // The second argument forces the fusion of notes that do not touch. Without it the call
    // returns false and changes nothing; with it the result stretches over the gap, from 1.0 to
    // 5.0 + 0.5 = 5.5.
    EXPECT_FALSE(a->FusionarCon(*lejos, false));
    EXPECT_DOUBLE_EQ(a->duracion, 1.0);
    EXPECT_TRUE(a->FusionarCon(*lejos, true));
    EXPECT_DOUBLE_EQ(a->segundo, 1.0);
    EXPECT_DOUBLE_EQ(a->SegundoFinal(), 5.5);
    EXPECT_DOUBLE_EQ(lejos->segundo, 5.0);
    auto antes = MakeNota(0, 0.5, 0);
    // Fusing with an earlier note moves the start back but must keep the end, so the duration
    // grows from 4.5 to 5.0.
    EXPECT_TRUE(a->FusionarCon(*antes, true));
    EXPECT_DOUBLE_EQ(a->segundo, 0.5);
    EXPECT_DOUBLE_EQ(a->SegundoFinal(), 5.5);
}

TEST_F(LevelDataTest, JsonFormWritesCarriedFieldsInOrderAndReadsThemBack) {
    LevelData l = LevelData::CrearVacio(songs->Item(1));
    l.idnum = 7;
    l.strAuthor = "Ana \"la\" Autora";
    l.strName = "Nivel ñandú";
    l.strFileName = "nivelcustom_3.json";
    l.cantRielesBase = 5;
    l.nivelCreado = true;
    // The values are picked to lose digits if numbers are written too short, and are compared
    // exactly after reading. The notes are already in start order, so the sort on loading keeps
    // the indexes matched.
    l.notasLevel.push_back(MakeNota(0.1f, 1.0 / 3.0, 1e-7, 9));
    l.notasLevel.push_back(MakeNota(0.7f, 123.456789012345, 0.25));
    l.notasLevel[0]->contVibracion = 2;
    l.notasLevel[0]->PrecisionToque(0.5f);  // run-time state is never written
    l.notasLevel[0]->posicion = 3;

    std::string text = l.ToJsonText();
    std::vector<std::string> lines;
    // The condition adds an empty string and reads into it, so the failed last read leaves one
    // extra empty entry at the end.
    for (std::istringstream in(text); std::getline(in, lines.emplace_back());) {
    }
    ASSERT_GE(lines.size(), 10u);
    const char* order[] = {"versformat", "idnum", "songId", "strAuthor", "strName",
                           "strFileName", "cantRielesBase", "nivelCreado", "notasLevel"};
    // The keys are expected one per line from lines[1] on, since lines[0] comes before the first
    // of them.
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_NE(lines[i + 1].find(std::string("\"") + order[i] + "\":"), std::string::npos) << lines[i + 1];
    // The quotes around posicion are needed, as the bare word is also the beginning of
    // posicionNormalizada, which is written.
    for (const char* runTime : {"precisionToque", "\"posicion\"", "bloqueada", "duracionTocado", "datetime"})
        EXPECT_EQ(text.find(runTime), std::string::npos) << runTime;

    LevelData r = LevelData::CrearOriginal(text);
    EXPECT_EQ(r.Versformat(), 5);
    EXPECT_EQ(r.IdNum(), 7);
    EXPECT_EQ(r.SongId(), "song_beta");
    EXPECT_EQ(r.Song(), songs->Item(1));
    EXPECT_EQ(r.strAuthor, l.strAuthor);
    EXPECT_EQ(r.strName, l.strName);
    EXPECT_EQ(r.strFileName, l.strFileName);
    EXPECT_EQ(r.cantRielesBase, 5);
    EXPECT_TRUE(r.nivelCreado);
    ASSERT_EQ(r.notasLevel.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(r.notasLevel[i]->posicionNormalizada, l.notasLevel[i]->posicionNormalizada);
        EXPECT_EQ(r.notasLevel[i]->segundo, l.notasLevel[i]->segundo);
        EXPECT_EQ(r.notasLevel[i]->duracion, l.notasLevel[i]->duracion);
        EXPECT_EQ(r.notasLevel[i]->contVibracion, l.notasLevel[i]->contVibracion);
        EXPECT_EQ(r.notasLevel[i]->contEfectoParticulas, l.notasLevel[i]->contEfectoParticulas);
        EXPECT_FALSE(r.notasLevel[i]->Tocada());
        // The rail was 3 when the level was written, but it is not stored; a loaded level has to
        // be laid out again to get its rails.
        EXPECT_EQ(r.notasLevel[i]->posicion, 0);
    }
    // Widened to double, 0.1f would print as 0.10000000149 and so on; the comma in the search
    // makes sure the number ends after 0.1.
    EXPECT_NE(text.find("0.1,"), std::string::npos) << "a float is written in its short form";
}

// Loading skips what it can't use and falls back to defaults: the 17 among the notes is dropped,
// "yes" leaves nivelCreado false, and 3.0 is accepted as the integer 3.
TEST_F(LevelDataTest, ReaderIsTolerant) {
    LevelData l = LevelData::CrearOriginal(R"({
        "notasLevel": [{"segundo": 2, "extra": 1}, 17, {"duracion": 0.5, "posicionNormalizada": 1}],
        "nivelCreado": "yes", "unknown": {"deep": [1, 2]}, "strName": "N", "idnum": 3.0,
        "songId": "song_gamma", "versformat": 2
    })");
    EXPECT_EQ(l.versformat, 2) << "no version check";
    EXPECT_EQ(l.idnum, 3);
    EXPECT_EQ(l.strName, "N");
    EXPECT_EQ(l.strAuthor, "");
    EXPECT_EQ(l.cantRielesBase, -1);
    EXPECT_FALSE(l.nivelCreado);
    EXPECT_EQ(l.Song(), songs->Item(2));
    ASSERT_EQ(l.notasLevel.size(), 2u);
    // Put in start order: the note without "segundo" starts at 0.
    EXPECT_DOUBLE_EQ(l.notasLevel[1]->segundo, 2);
    EXPECT_DOUBLE_EQ(l.notasLevel[1]->duracion, 0);
    EXPECT_FLOAT_EQ(l.notasLevel[0]->posicionNormalizada, 1);
    EXPECT_DOUBLE_EQ(l.notasLevel[0]->duracion, 0.5);

    LevelData sinNotas = LevelData::CrearOriginal(R"({"songId": "song_alpha"})");
    EXPECT_TRUE(sinNotas.notasLevel.empty());
    EXPECT_EQ(sinNotas.cantRielesBase, -1);
    EXPECT_EQ(sinNotas.versformat, 5);
}

TEST_F(LevelDataTest, TextThatIsNotAChartReadsAsAnEmptyChart) {
    for (const char* text : {"", "{not json", "[1, 2]", "42"}) {
        platform::LogCapture log;
        LevelData l = LevelData::CrearFromJSON(text, songs->Item(0));
        // CrearFromJSON still hands back a usable empty chart with the given song, so a single
        // logged error is the sign that the text was unusable. CrearFromJSONSiEsNivel reports the
        // same through an empty optional and logs nothing.
        EXPECT_EQ(log.Count(platform::LogLevel::Error), 1) << text;
        EXPECT_TRUE(l.notasLevel.empty());
        EXPECT_EQ(l.Song(), songs->Item(0));
        EXPECT_EQ(l.versformat, 5);

        // Drops the error from the call above, which would otherwise make the silence check fail.
        log.Clear();
        EXPECT_FALSE(LevelData::CrearFromJSONSiEsNivel(text, songs->Item(0))) << text;
        EXPECT_TRUE(log.Entries().empty()) << "the caller says what it skips";
    }
    std::optional<LevelData> vacio = LevelData::CrearFromJSONSiEsNivel(R"({"notasLevel": []})", nullptr);
    ASSERT_TRUE(vacio) << "a chart of no notes, every other member at its default";
    EXPECT_EQ(vacio->cantRielesBase, -1);
}

// A JSON object is a chart only when nothing in it would be dropped for a default:
// read as one, any of these would be written back as an emptied level.
TEST_F(LevelDataTest, AnObjectWithMembersOfOtherKindsIsNotAChart) {
    // notasLevel must be present and be a list, and a known member of the wrong kind rejects the
    // whole text, where the tolerant reader would use a default. Numbers must also fit their
    // field: 1e300 exceeds a float, and 3000000000 is above the 32-bit int limit of 2147483647.
    const char* noCharts[] = {
        "{}",
        R"({"hello": 1})",
        R"({"strName": "a"})",
        R"({"notasLevel": {"0": {"segundo": 1}}})",
        R"({"notasLevel": [{"segundo": "1.5"}]})",
        R"({"notasLevel": [{"duracion": null}]})",
        R"({"notasLevel": [{"posicionNormalizada": 1e300}]})",
        R"({"notasLevel": [{"contVibracion": 3000000000}]})",
        R"({"notasLevel": [{"contEfectoParticulas": true}]})",
        R"({"notasLevel": [1]})",
        R"({"notasLevel": [], "songId": 3})",
        R"({"notasLevel": [], "strName": ["a"]})",
        R"({"notasLevel": [], "cantRielesBase": "4"})",
        R"({"notasLevel": [], "versformat": 1.5e10})",
        R"({"notasLevel": [], "nivelCreado": "yes"})",
        R"({"notasLevel": [], "nivelCreado": 1})",
    };
    for (const char* text : noCharts) EXPECT_FALSE(LevelData::CrearFromJSONSiEsNivel(text, nullptr)) << text;

    // What the game writes is a chart, and so is a hand-written one with members left out
    // or members of its own.
    LevelData l = LevelData::CrearOriginal(
        R"({"songId": "song_alpha", "notasLevel": [{"segundo": 1.5, "duracion": 0.5}, {"segundo": 2}]})");
    std::optional<LevelData> again = LevelData::CrearFromJSONSiEsNivel(l.ToJsonText(), nullptr);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->notasLevel.size(), 2u);
    EXPECT_DOUBLE_EQ(again->notasLevel[0]->duracion, 0.5);
    // Unknown members are accepted at both levels, and 5.0 passes for an integer because it has no
    // fractional part.
    EXPECT_TRUE(LevelData::CrearFromJSONSiEsNivel(
        R"({"mine": {"x": 1}, "cantRielesBase": 5.0, "notasLevel": [{"segundo": 1, "extra": "y"}]})", nullptr));
}

TEST_F(LevelDataTest, SongIsResolvedFromTheCatalogue) {
    {
        LevelData l = LevelData::CrearOriginal(R"({"songId": "Beta"})");
        // Item 1 is found by its display name, after which SongId gives the catalogue id and not
        // the text from the JSON.
        EXPECT_EQ(l.Song(), songs->Item(1)) << "display name";
        EXPECT_EQ(l.SongId(), "song_beta");
    }
    {
        LevelData l = LevelData::CrearFromJSON(R"({"songId": "Beta"})", songs->Item(2));
        EXPECT_EQ(l.Song(), songs->Item(2)) << "a given song wins";
        EXPECT_EQ(l.SongId(), "song_gamma");
    }
    {
        platform::LogCapture log;
        LevelData l = LevelData::CrearOriginal(R"({"songId": "nope"})");
        // An unknown id falls back to the first song and logs it, so the level keeps a song to
        // play.
        EXPECT_EQ(l.Song(), songs->Item(0));
        EXPECT_TRUE(log.Contains("SongId : nope no hallada. se usara Song[0]"));
    }
    {
        // Comes last because it replaces the catalogue the blocks above look songs up in. With an
        // empty list there is no first song to fall back on, so Song is null and SongId is empty.
        GlobalData::SetSongs(std::make_shared<SongList>());
        LevelData l = LevelData::CrearOriginal(R"({"songId": "Beta"})");
        EXPECT_EQ(l.Song(), nullptr);
        EXPECT_EQ(l.SongId(), "");
    }
}

TEST_F(LevelDataTest, CreationFromASongAndFromDecodedValues) {
    LevelData vacio = LevelData::CrearVacio(songs->Item(2));
    EXPECT_EQ(vacio.strName, "Gamma");
    EXPECT_EQ(vacio.SongId(), "song_gamma");
    EXPECT_EQ(vacio.versformat, LevelData::VERSION_FORMAT_ACTUAL);
    EXPECT_EQ(vacio.cantRielesBase, -1);
    EXPECT_TRUE(vacio.notasLevel.empty());

    LevelData::ListaDeNotas notas;
    notas.push_back(MakeNota(0.5f, 1));
    // Read before the list is moved, to show below that the level takes over the very same note
    // objects and does not copy them.
    Nota* nota = notas[0].get();
    platform::LogCapture log;
    LevelData l = LevelData::CrearConData(5, "Alpha", "Yo", "Mi nivel", 6, true, std::move(notas));
    EXPECT_TRUE(log.Contains("CrearConData Alpha"));
    EXPECT_EQ(l.SongId(), "Alpha") << "keeps the given text";
    EXPECT_EQ(l.Song(), songs->Item(0));
    EXPECT_EQ(l.strAuthor, "Yo");
    EXPECT_EQ(l.strName, "Mi nivel");
    EXPECT_EQ(l.cantRielesBase, 6);
    EXPECT_TRUE(l.nivelCreado);
    ASSERT_EQ(l.notasLevel.size(), 1u);
    EXPECT_EQ(l.notasLevel[0].get(), nota);
}

TEST_F(LevelDataTest, MetaDataReadsTheHeader) {
    // The header resolves its song like a full chart does; here "gamma_id" is one more key that
    // leads to item 2, and SongId then gives song_gamma.
    LevelData::MetaData m = LevelData::CrearMetaDataFromJSON(
        R"({"strAuthor": "A", "strName": "N", "strFileName": "f.json", "cantRielesBase": 6,
            "songId": "gamma_id", "notasLevel": [{"segundo": 1}]})");
    EXPECT_EQ(m.strAuthor, "A");
    EXPECT_EQ(m.strName, "N");
    EXPECT_EQ(m.strFileName, "f.json");
    EXPECT_EQ(m.cantRielesBase, 6);
    EXPECT_EQ(m.Song(), songs->Item(2));
    EXPECT_EQ(m.SongId(), "song_gamma");
}

// Clonar keeps the chart data and the song id but drops the Song pointer and everything gathered
// in play. The notes get played state first, so that a field copied by mistake shows up.
TEST_F(LevelDataTest, CopyOfAChartBeingPlayedIsUnplayedAndSongless) {
    LevelData l = LevelData::CrearVacio(songs->Item(1));
    l.strAuthor = "A";
    l.strFileName = "nivelcustom_1.json";
    l.idnum = 4;
    l.nivelCreado = true;
    l.notasLevel.push_back(MakeNota(Riel(1), 1, 2, 5));
    l.notasLevel.push_back(MakeNota(Riel(3), 4, 0));
    // Stores the 4 that the copy must carry and puts the notes on rails 1 and 3, so the 0 expected
    // in the copies proves that the rail is not carried over.
    l.RepartirNotasEnRielesYEliminarColisiones(4);
    for (auto& n : l.notasLevel) {
        n->PrecisionToque(0.95f);
        n->bloqueada = true;
        n->contVibracion = 7;
        n->comboBonus = &GlobalData::PuntosCombosEtc()->comboBonus[0];
    }
    l.notasLevel[0]->DuracionTocado(1.5);

    LevelData c = MngFormats::Clonar(l);
    EXPECT_EQ(c.Song(), nullptr);
    EXPECT_EQ(c.SongId(), "song_beta");
    EXPECT_EQ(c.strAuthor, "A");
    EXPECT_EQ(c.strName, "Beta");
    EXPECT_EQ(c.strFileName, "nivelcustom_1.json");
    EXPECT_EQ(c.idnum, 4);
    EXPECT_EQ(c.cantRielesBase, 4);
    EXPECT_TRUE(c.nivelCreado);
    EXPECT_EQ(c.datetime, l.datetime);
    ASSERT_EQ(c.notasLevel.size(), 2u);
    const auto& miss = GlobalData::PuntosCombosEtc()->valorDePrecisions[4];
    for (size_t i = 0; i < 2; ++i) {
        const Nota& n = *c.notasLevel[i];
        // The copy owns its own notes; shared ones would let playing one chart alter the other.
        EXPECT_NE(&n, l.notasLevel[i].get());
        EXPECT_FLOAT_EQ(n.posicionNormalizada, l.notasLevel[i]->posicionNormalizada);
        EXPECT_DOUBLE_EQ(n.segundo, l.notasLevel[i]->segundo);
        EXPECT_DOUBLE_EQ(n.duracion, l.notasLevel[i]->duracion);
        EXPECT_FLOAT_EQ(n.PrecisionToque(), -1);
        EXPECT_EQ(n.tipoDePrecision, &miss);
        EXPECT_EQ(n.comboBonus, nullptr);
        EXPECT_FALSE(n.bloqueada);
        EXPECT_EQ(n.DuracionTocado(), 0);
        EXPECT_EQ(n.contVibracion, 0);
        EXPECT_EQ(n.contEfectoParticulas, 0);
        EXPECT_EQ(n.posicion, 0);
    }
    EXPECT_TRUE(l.notasLevel[0]->bloqueada) << "the cloned chart is untouched";
    EXPECT_DOUBLE_EQ(l.notasLevel[0]->DuracionTocado(), 1.5);
}

}  // namespace
}  // namespace game::test
