#pragma once
// The other forms of a chart: the compact record (version 5) and its share link,
// the deep copy, and the beat routines of the editor's grid.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/content/LevelData.h"

namespace game {

class MngFormats {
public:
    static constexpr int INTERNAL_BEAT_MODE = 16;

    // Byte 0 is the chart's version (low 8 bits). Carries the first MAX_NOTAS_CUSTOM
    // notes; the chart itself is left as it is.
    static std::vector<std::uint8_t> LevelDataToByteArrayV5(const LevelData& levelData);
    // Read with version 5's layout whatever byte 0 says (it becomes the chart's
    // version). Nothing (with a developer error) for a record that is cut short,
    // too long, without rails or with a torn note.
    static std::optional<LevelData> ByteArrayToLevelDataV5(const std::vector<std::uint8_t>& bitarrai);

    static void SetDynamicLinkHost(const std::string& host);
    static const std::string& DynamicLinkHost();
    static std::optional<std::string> LevelDataUri(const LevelData& nivel);
    // Nothing (with a developer error) for a link without a valid "base64" record.
    static std::optional<LevelData> UriLevelData(const std::string& uri);
    // A name given twice keeps its first value. A query far longer than any share
    // link gives no parameters (with a developer error).
    static std::map<std::string, std::string> ExtraerParametrosDeQuery(const std::string& uri);

    static std::vector<double> ConvertStringBeatTimesToList(const std::string& _text);
    static std::vector<double>& ConvertStringBeatTimesToList(const std::string& _text, std::vector<double>& _lista);
    static std::vector<double> ConvertTimeListToInternalBeatMode(const std::vector<double>& _list, int divisor = 0);

    static LevelData Clonar(const LevelData& levelOriginal);

    static std::string Base64Encode(const std::vector<std::uint8_t>& bytes);
    static std::optional<std::vector<std::uint8_t>> Base64Decode(const std::string& text);
};

}  // namespace game
