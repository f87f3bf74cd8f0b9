/*
 * Packs charts into a compact byte record, carries that record as Base64 in a share link, turns
 * beat text into times and finer grids, and makes deep copies of charts. A link is read back in
 * the reverse order: query, Base64, record, chart, and a failure at one stage ends the read with
 * nothing. The limits on link and record length are all derived from the longest possible record.
 * The record stores each note's rail and not its normalised position, so notes need their rails
 * before they are packed.
 */
#include "core/content/MngFormats.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "platform/engine/Log.h"

namespace game {

using Bytes = std::vector<std::uint8_t>;
using platform::Log;

namespace {

// One rail byte and two four-byte floats, start and length.
constexpr size_t kBytesPorNota = 9;
// Counted in UTF-16 units; it is the most a single length byte can hold.
constexpr size_t kLargoMaximo = 255;
// The longest record: version, three full strings, rails, count and every note.
constexpr size_t kRegistroMaximo = 1 + 3 * (1 + 2 * kLargoMaximo) + 1 + 2 + LevelData::MAX_NOTAS_CUSTOM * kBytesPorNota;
// Base64 turns every 3 bytes, rounded up, into 4 characters: a record of 5317 bytes gives at most
// 7092.
constexpr size_t kBase64Maximo = (kRegistroMaximo + 2) / 3 * 4;
// Room for the longest record's link with a few more parameters; anything longer
// is no link of ours and is not parsed at all.
constexpr size_t kQueryMaximo = 2 * kBase64Maximo;

// ---- UTF-8 <-> UTF-16 (invalid input becomes U+FFFD) ----

std::u16string ToUtf16(const std::string& s) {
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        // The lead byte tells the sequence length. 0 marks a byte that cannot start a character,
        // such as a stray continuation byte.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 1) {
            cp = c;
        } else if (len > 1 && i + len <= s.size()) {
            // Keeps the payload bits of the lead byte: five, four or three of them for lengths 2,
            // 3 and 4. The bytes C3 A9 give 3, then (3 << 6) | 0x29 = 0xE9.
            char32_t v = c & (0xFF >> (len + 1));
            bool ok = true;
            for (size_t k = 1; k < len; ++k) {
                unsigned char cc = static_cast<unsigned char>(s[i + k]);
                if ((cc >> 6) != 0x2) ok = false;
                v = (v << 6) | (cc & 0x3F);
            }
            // Smallest code point allowed for each length. It refuses overlong forms: C0 80
            // decodes to 0, which is below 0x80.
            static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            // A refused sequence uses up one byte only, so the text after it survives: C3 followed
            // by "A" gives U+FFFD and then "A".
            if (ok && v >= kMin[len] && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) cp = v;
            else len = 1;
        } else {
            len = 1;
        }
        i += len;
        if (cp >= 0x10000) {
            // Above the 16-bit range a character becomes a surrogate pair. U+1F600 leaves 0xF600,
            // which splits into D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // The size of the code point decides the number of bytes: U+20AC takes three, E2 82 AC.
    // Surrogate halves must be replaced beforehand, as ToUtf8 does.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string ToUtf8(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Joins a pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of
            // i skips the second half.
            u = 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A half without its partner has no valid UTF-8 form.
            u = 0xFFFD;
        }
        AppendUtf8(out, u);
    }
    return out;
}

// ---- record pieces ----

void AppendString(Bytes& out, const std::string& text) {
    std::u16string units = ToUtf16(text);
    size_t len = std::min(units.size(), kLargoMaximo);
    // Cutting between the halves of a pair would leave a broken character.
    if (len == kLargoMaximo && units.size() > len && units[len - 1] >= 0xD800 && units[len - 1] <= 0xDBFF) --len;
    // The length counts units, not bytes; ReadString doubles it.
    out.push_back(static_cast<std::uint8_t>(len));
    for (size_t i = 0; i < len; ++i) {
        out.push_back(static_cast<std::uint8_t>(units[i] & 0xFF));
        out.push_back(static_cast<std::uint8_t>(units[i] >> 8));
    }
}

void AppendFloat(Bytes& out, float v) {
    // Writes the bit pattern low byte first whatever the machine's byte order: 1.0f, 0x3F800000,
    // goes out as 00 00 80 3F.
    std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
}

float ReadFloat(const Bytes& in, size_t at) {
    // There is no bounds check here; the caller must make sure that four bytes are present from at
    // onwards.
    std::uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) bits |= static_cast<std::uint32_t>(in[at + static_cast<size_t>(k)]) << (8 * k);
    return std::bit_cast<float>(bits);
}

// Reads a length byte and its code units; false when they run past the end.
bool ReadString(const Bytes& in, size_t& at, std::string& out) {
    if (at >= in.size()) return false;
    size_t len = in[at++];
    // Compares with what remains instead of adding to at. On failure at has already moved past the
    // length byte, so the caller has to stop reading.
    if (in.size() - at < 2 * len) return false;
    std::u16string units;
    for (size_t i = 0; i < len; ++i, at += 2)
        units.push_back(static_cast<char16_t>(in[at] | (in[at + 1] << 8)));
    out = ToUtf8(units);
    return true;
}

std::string PercentDecode(const std::string& s) {
    std::string out;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        // "%2B" becomes "+", while an incomplete or non-hex escape is copied as it stands. A bare
        // "+" is not turned into a space, which Base64 text in a link depends on.
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// A character's place in this string is its six-bit value, for encoding and decoding alike.
constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string& LinkHost() {
    // Created on first use and shared by the whole program, so a changed host applies to every
    // link made afterwards.
    static std::string host = "link.zunquenzo.app";
    return host;
}

}  // namespace

// ---- compact record ----

Bytes MngFormats::LevelDataToByteArrayV5(const LevelData& levelData) {
    Bytes out;
    out.push_back(static_cast<std::uint8_t>(levelData.versformat & 0xFF));
    AppendString(out, levelData.songId);
    AppendString(out, levelData.strAuthor);
    AppendString(out, levelData.strName);
    out.push_back(static_cast<std::uint8_t>(levelData.cantRielesBase & 0xFF));
    // Only the first notes fit; the chart handed in keeps all of its own.
    size_t count = std::min<size_t>(levelData.notasLevel.size(), LevelData::MAX_NOTAS_CUSTOM);
    // Low byte first: 420 notes are written as A4 01.
    out.push_back(static_cast<std::uint8_t>(count & 0xFF));
    out.push_back(static_cast<std::uint8_t>(count >> 8));
    for (size_t i = 0; i < count; ++i) {
        const LevelData::Nota& n = *levelData.notasLevel[i];
        // This is the rail set when the notes were spread; a note read from JSON has 0 here until
        // then.
        out.push_back(static_cast<std::uint8_t>(n.posicion & 0xFF));
        // Narrowing to float keeps about seven significant digits, so times may come back slightly
        // changed.
        AppendFloat(out, static_cast<float>(n.segundo));
        AppendFloat(out, static_cast<float>(n.duracion));
    }
    return out;
}

std::optional<LevelData> MngFormats::ByteArrayToLevelDataV5(const Bytes& in) {
    auto rechazar = [&in](const char* motivo) -> std::optional<LevelData> {
        Log::Error("Registro de nivel rechazado ({0} bytes): {1}", in.size(), motivo);
        return std::nullopt;
    };
    if (in.empty()) return rechazar("vacio");
    if (in.size() > kRegistroMaximo) return rechazar("demasiado largo");
    size_t at = 0;
    // Every record is read with this version's layout, whatever its first byte says.
    int version = in[at++];
    std::string songId, autor, nombre;
    if (!ReadString(in, at, songId) || !ReadString(in, at, autor) || !ReadString(in, at, nombre))
        return rechazar("texto cortado");
    // One byte of rails and two of note count have to follow the strings.
    if (in.size() - at < 3) return rechazar("faltan rieles o cantidad de notas");
    int rieles = in[at];
    at += 3;  // the count bytes are not trusted: the note area says how many
    // The rail count is the divisor for the note positions below.
    if (rieles == 0) return rechazar("sin rieles");
    // Whole notes only; together with the step of the loop below this guarantees ReadFloat its
    // bytes.
    if ((in.size() - at) % kBytesPorNota != 0) return rechazar("nota cortada");
    if ((in.size() - at) / kBytesPorNota > LevelData::MAX_NOTAS_CUSTOM) return rechazar("demasiadas notas");
    LevelData::ListaDeNotas notas;
    for (; at < in.size(); at += kBytesPorNota) {
        auto n = std::make_unique<LevelData::Nota>();
        n->posicion = in[at];
        // The middle of the rail: rail 2 of 4 gives 2.5 / 4 = 0.625, which spreads back to rail 2.
        // A rail byte beyond the count gives a position above 1, which spreading later clamps to
        // the last rail.
        n->posicionNormalizada = (static_cast<float>(n->posicion) + 0.5f) / static_cast<float>(rieles);
        n->segundo = ReadFloat(in, at + 1);
        n->duracion = ReadFloat(in, at + 5);
        notas.push_back(std::move(n));
    }
    return LevelData::CrearConData(version, songId, autor, nombre, rieles, false, std::move(notas));
}

// ---- share link ----

void MngFormats::SetDynamicLinkHost(const std::string& host) { LinkHost() = host; }
const std::string& MngFormats::DynamicLinkHost() { return LinkHost(); }

std::optional<std::string> MngFormats::LevelDataUri(const LevelData& nivel) {
    Bytes record = LevelDataToByteArrayV5(nivel);
    if (record.empty()) return std::nullopt;
    // The Base64 goes in unescaped. The query reader copes, since it keeps "=" inside a value and
    // leaves "+" alone.
    std::string uri = "https://" + LinkHost() + "/level?base64=" + Base64Encode(record);
    Log::Message("Longitud de URI generado = {0} ({1})", uri.size(), uri);
    return uri;
}

std::optional<LevelData> MngFormats::UriLevelData(const std::string& uri) {
    std::map<std::string, std::string> params = ExtraerParametrosDeQuery(uri);
    auto it = params.find("base64");
    if (it == params.end()) {
        Log::Error("Enlace de nivel sin base64: {0}", uri);
        return std::nullopt;
    }
    Log::Message("<color=blue>" + it->second + "</color>");
    // A text longer than the longest record is refused before it is decoded.
    std::optional<Bytes> bytes = it->second.size() <= kBase64Maximo ? Base64Decode(it->second) : std::nullopt;
    // Covers both a text that is too long and one that does not decode. An empty value does
    // decode, to no bytes, and is refused by the record reader instead.
    if (!bytes) {
        Log::Error("Enlace de nivel con base64 invalido ({0} caracteres)", it->second.size());
        return std::nullopt;
    }
    return ByteArrayToLevelDataV5(*bytes);
}

std::map<std::string, std::string> MngFormats::ExtraerParametrosDeQuery(const std::string& uri) {
    std::map<std::string, std::string> out;
    size_t q = uri.find('?');
    if (q == std::string::npos) return out;
    // Leaves out the fragment. Without a "#", find returns npos and the minimum picks the end of
    // the text.
    size_t fin = std::min(uri.find('#', q), uri.size());
    if (fin - q > kQueryMaximo) {
        Log::Error("Query de enlace demasiado larga ({0} caracteres); se ignora", fin - q);
        return out;
    }
    // One pass: a parameter starts at "?" or "&" and has a name of at least one
    // character; its value runs to the next "&", so "=" inside it stays.
    size_t i = q;
    while (i < fin) {
        if (uri[i] != '?' && uri[i] != '&') {
            ++i;
            continue;
        }
        size_t nombre = i + 1, finNombre = nombre;
        while (finNombre < fin && uri[finNombre] != '=' && uri[finNombre] != '&') ++finNombre;
        // An empty name, as in "?&a=1" or "?=x", is stepped over and the search goes on to the
        // next "&".
        if (finNombre == nombre) {
            ++i;
            continue;
        }
        // A name without "=" gets an empty value: "?a&b=1" gives a as empty and b as 1.
        size_t valor = finNombre < fin && uri[finNombre] == '=' ? finNombre + 1 : finNombre;
        size_t finValor = valor;
        while (finValor < fin && uri[finValor] != '&') ++finValor;
        // The text is split before it is decoded, so an escaped "&" stays inside its value.
        // emplace keeps the first of two equal names.
        out.emplace(PercentDecode(uri.substr(nombre, finNombre - nombre)), PercentDecode(uri.substr(valor, finValor - valor)));
        i = finValor;
    }
    return out;
}

std::string MngFormats::Base64Encode(const Bytes& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes fill 24 bits, read out as four groups of six. A single byte 0x4D gives 19
        // and 16, "TQ", and two "=" stand for the absent bytes.
        std::uint32_t v = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= bytes[i + 2];
        out.push_back(kAlfabeto[(v >> 18) & 63]);
        out.push_back(kAlfabeto[(v >> 12) & 63]);
        out.push_back(i + 1 < bytes.size() ? kAlfabeto[(v >> 6) & 63] : '=');
        out.push_back(i + 2 < bytes.size() ? kAlfabeto[v & 63] : '=');
    }
    return out;
}

std::optional<Bytes> MngFormats::Base64Decode(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    auto value = [](char c) -> int {
        // strchr also finds the closing null of the alphabet, hence the separate test for '\0'.
        const char* p = std::strchr(kAlfabeto, c);
        return c != '\0' && p ? static_cast<int>(p - kAlfabeto) : -1;
    };
    Bytes out;
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        // "TQ==" counts 2 and "TWE=" counts 1. An "=" in third place without one in fourth is not
        // padding and fails the lookup below.
        int pad = (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=');
        // Padding may only end the text, so two encoded texts joined together are refused.
        if (pad > 0 && !last) return std::nullopt;
        std::uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            int d = k >= 4 - static_cast<size_t>(pad) ? 0 : value(text[i + k]);
            if (d < 0) return std::nullopt;
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        // The casts keep the low eight bits. Each "=" drops one output byte, so a group yields
        // three, two or one.
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

// ---- beats ----

std::vector<double> MngFormats::ConvertStringBeatTimesToList(const std::string& _text) {
    std::vector<double> lista;
    ConvertStringBeatTimesToList(_text, lista);
    return lista;
}

std::vector<double>& MngFormats::ConvertStringBeatTimesToList(const std::string& _text, std::vector<double>& _lista) {
    _lista.clear();
    size_t start = 0;
    // The <= also visits the piece after a final newline; it is empty there and gets skipped.
    while (start <= _text.size()) {
        size_t end = _text.find('\n', start);
        if (end == std::string::npos) end = _text.size();
        // Takes the first tab-separated column only: a line "1.5", tab, "2.0" yields 1.5. A tab on
        // a later line loses to end in the minimum.
        std::string field = _text.substr(start, std::min(_text.find('\t', start), end) - start);
        start = end + 1;
        // Trimming "\r" lets text with Windows line ends through.
        size_t a = field.find_first_not_of(" \r");
        size_t b = field.find_last_not_of(" \r");
        if (a == std::string::npos) continue;
        field = field.substr(a, b - a + 1);
        double v = 0;
        auto [p, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
        // The whole field must be a number, so "1.5x" is skipped with a warning. from_chars
        // ignores the locale, so the decimal mark is a point everywhere.
        if (ec != std::errc() || p != field.data() + field.size()) {
            Log::Warning("Tiempo de beat invalido: {0}", field);
            continue;
        }
        _lista.push_back(v);
    }
    return _lista;
}

std::vector<double> MngFormats::ConvertTimeListToInternalBeatMode(const std::vector<double>& _list, int divisor) {
    int d = divisor > 0 ? divisor : INTERNAL_BEAT_MODE;
    std::vector<double> grid;
    // A single beat has no interval to divide.
    if (_list.size() < 2) return grid;
    grid.reserve((_list.size() - 1) * static_cast<size_t>(d));
    // Each interval adds its start and the steps inside it, but the last beat is not added. Beats
    // 0, 2, 3 with a divisor of 4 give 0, 0.5, 1, 1.5, 2, 2.25, 2.5, 2.75.
    for (size_t i = 0; i + 1 < _list.size(); ++i) {
        double step = (1.0 / d) * (_list[i + 1] - _list[i]);
        // Each point is measured from its own beat, so rounding errors do not add up along the
        // grid.
        for (int k = 0; k < d; ++k) grid.push_back(step * k + _list[i]);
    }
    return grid;
}

// ---- copy ----

LevelData MngFormats::Clonar(const LevelData& original) {
    LevelData copy;
    copy.versformat = original.versformat;
    copy.idnum = original.idnum;
    copy.songId = original.songId;  // the song itself is left out
    copy.strAuthor = original.strAuthor;
    copy.strName = original.strName;
    copy.strFileName = original.strFileName;
    copy.cantRielesBase = original.cantRielesBase;
    copy.nivelCreado = original.nivelCreado;
    copy.datetime = original.datetime;
    copy.notasLevel.reserve(original.notasLevel.size());
    for (const auto& n : original.notasLevel) {
        // Every note gets its own allocation, so editing the copy leaves the original alone. Rail,
        // beat index and lock are not copied and start at their defaults, so the copy's notes must
        // be spread over rails again.
        auto c = std::make_unique<LevelData::Nota>();
        c->posicionNormalizada = n->posicionNormalizada;
        c->segundo = n->segundo;
        c->duracion = n->duracion;
        // A copy starts unplayed: counters at 0, the unhit grade looked up again.
        c->PrecisionToque(-1);
        copy.notasLevel.push_back(std::move(c));
    }
    copy.Reset();
    return copy;
}

}  // namespace game
