// Writes the binary seeds of the fuzz corpora (a populated "save.dat", its cloud
// body, a chart's compact record) from the game's own writers:
//   build/fuzz/zq_fuzz_seeds tests/fuzz/corpus
#include <cstdio>
#include <fstream>

#include "core/content/LevelData.h"
#include "core/content/MngFormats.h"
#include "core/state/SaveData.h"
#include "platform/hosted/RoomProtocol.h"

namespace {

// Makes the corpus subfolder first, since opening an ofstream does not create missing folders.
// Binary mode keeps every byte as given, and a seed from an earlier run is replaced.
void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zq_fuzz_seeds CORPUS_FOLDER\n");
        return 2;
    }
    std::filesystem::path root = argv[1];
    game::SaveData save;
    save.globalData.currentLevelIndex = 3;
    save.globalData.authorName = "Ana";
    save.levelData.levelsResults = {R"({"levelID":"Level_1","completado":true,"puntajeFinal":4200,"cantEstrellasFloat":2.5})"};
    save.powerupData.powerUps = {{game::PowerUpType::Shield, 4, true}};
    std::vector<std::uint8_t> nrbf = save.ToNrbf();
    Write(root / "FuzzSaveDat" / "save.dat", std::string(nrbf.begin(), nrbf.end()));
    // One string that is not UTF-8 (read as U+FFFD, the rest as it is).
    std::string broken(nrbf.begin(), nrbf.end());
    // Turns "Ana" into 'A', 0xFF, 'a'; 0xFF occurs in no valid UTF-8. One byte replaces one byte,
    // so the lengths stored in the file still hold. The search relies on the authorName set above:
    // with no match, npos + 1 wraps to 0 and the first byte would be overwritten instead.
    broken[broken.find("Ana") + 1] = '\xFF';
    Write(root / "FuzzSaveDat" / "broken_string.dat", broken);
    Write(root / "FuzzCloudBody" / "cloud.json", save.ToCloudJson());

    game::LevelData level;
    level.songId = "song_neon";
    level.strAuthor = "Ana";
    level.strName = "Tres";
    level.cantRielesBase = 4;
    for (int i = 0; i < 3; ++i) {
        auto n = std::make_unique<game::LevelData::Nota>();
        n->posicion = i;
        // Centre of rail i as a fraction of the width: 0.125, 0.375, 0.625. The 4 has to match
        // cantRielesBase.
        n->posicionNormalizada = (static_cast<float>(i) + 0.5f) / 4.0f;
        n->segundo = 0.5 * i;
        // Notes start at 0, 0.5 and 1 s; just the last is long, ending at 1.75 s, so the seeds
        // hold both kinds.
        n->duracion = i == 2 ? 0.75 : 0;
        level.notasLevel.push_back(std::move(n));
    }
    std::vector<std::uint8_t> record = game::MngFormats::LevelDataToByteArrayV5(level);
    Write(root / "FuzzShareRecord" / "record.bin", std::string(record.begin(), record.end()));
    if (std::optional<std::string> link = game::MngFormats::LevelDataUri(level))
        Write(root / "FuzzShareRecord" / "link.txt", *link);
    Write(root / "FuzzChartJson" / "nivelcustom_0.json", level.ToJsonText() + "\n");

    // Two peers meet in a room, make an object and call on it and on a scene view.
    std::string match;
    // Frames a message as FuzzRoomMessages reads it: peer byte, length low byte first, payload. A
    // 300-byte payload gives 0x2C, 0x01. Peers 0 and 1 leave the top bit clear, so neither drops
    // its connection. The length must fit 16 bits.
    auto say = [&](int peer, platform::RoomMessage m) {
        std::string p = platform::EncodeRoomMessage(m);
        match += static_cast<char>(peer);
        match += static_cast<char>(p.size() & 0xff);
        match += static_cast<char>(p.size() >> 8);
        match += p;
    };
    using platform::RoomMsg;
    platform::RoomMessage m;
    m.type = RoomMsg::Hello;
    m.a = platform::kRoomProtocolVersion;
    m.text = "Ana";
    say(0, m);
    // Type and protocol version carry over from the first Hello; later messages start from an
    // empty one so no field leaks in.
    m.text = "Bea";
    say(1, m);
    m = {};
    m.type = RoomMsg::CreateRoom;
    m.text = "abc";
    m.a = 2;
    m.flag = true;
    m.b = 1;
    m.props = {{"RandomRoom", true}, {"Difficulty", std::int32_t{1}}};
    m.keys = {"RandomRoom", "Difficulty"};
    say(0, m);
    m = {};
    m.type = RoomMsg::JoinRoom;
    m.text = "ABC";
    say(1, m);
    m = {};
    m.type = RoomMsg::Instantiate;
    m.a = 1001;
    m.text = "NetworkingInstance/PlayerNet";
    say(0, m);
    m = {};
    m.type = RoomMsg::Call;
    // Same id as the Instantiate above, so the call names the object peer 0 just made.
    m.a = 1001;
    m.text = "SubmitSkin";
    m.args = {std::vector<std::string>{"top", "bot"}, std::int32_t{3}, false};
    say(0, m);
    m = {};
    m.type = RoomMsg::Call;
    m.a = 2;
    m.text = "SubmitVote";
    m.args = {std::int32_t{4}};
    say(1, m);
    m = {};
    m.type = RoomMsg::LeaveRoom;
    say(0, m);
    Write(root / "FuzzRoomMessages" / "match.bin", match);
    return 0;
}
