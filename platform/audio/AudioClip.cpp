/*
 * Builds in-memory clips from float or 16-bit samples and reads and writes them as WAV files.
 * Loading walks the file's chunks, turns the data chunk into 16-bit samples and passes them
 * through FromPcm16 to FromFloat, where the layout is checked and the clip is made. Saving goes
 * the other way, from floats to 16-bit samples to a byte buffer written in one go. Both directions
 * scale by 32768, and file numbers are put together byte by byte, so the host's byte order doesn't
 * matter.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/engine/Log.h"

namespace platform {

namespace {

// The channel check comes first so that the remainder below never divides by 0. Five stereo
// samples are refused as a partial frame; no samples at all pass and make an empty clip.
bool ValidLayout(const std::string& name, size_t count, int channels, int frequency) {
    if (channels != 1 && channels != 2) {
        Log::Error("AudioClip '{0}': {1} channels (only mono and stereo are played)", name, channels);
        return false;
    }
    if (frequency <= 0 || count % static_cast<size_t>(channels) != 0) {
        Log::Error("AudioClip '{0}': bad sample rate or partial frame", name);
        return false;
    }
    return true;
}

// Lowest byte first: 44 AC 00 00 in hex reads as 44100. The top byte is widened to unsigned before
// its shift, which would otherwise reach the sign bit of an int.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

int16_t FloatToPcm16(float v) {
    // The inverse of FromPcm16's scale, so 16-bit data survives a round trip.
    long s = std::lround(static_cast<double>(v) * 32768.0);
    // 1.0 scales to 32768, one more than fits, and is held at 32767; -1.0 fits exactly as -32768.
    return static_cast<int16_t>(std::clamp(s, -32768L, 32767L));
}

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, std::vector<float> interleaved,
                                                int channels, int frequency) {
    if (!ValidLayout(name, interleaved.size(), channels, frequency)) return nullptr;
    // Plain new because the constructor is private and make_shared couldn't reach it.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    // Counted before the samples are moved away: 96000 stereo samples make 48000 frames.
    clip->frames_ = static_cast<int>(interleaved.size() / static_cast<size_t>(channels));
    clip->data_ = std::move(interleaved);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromPcm16(std::string name, const std::vector<int16_t>& interleaved,
                                                int channels, int frequency) {
    std::vector<float> f(interleaved.size());
    // -32768 becomes exactly -1, while 32767 stays just below 1.
    for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<float>(interleaved[i]) / 32768.0f;
    return FromFloat(std::move(name), std::move(f), channels, frequency);
}

std::vector<int16_t> AudioClip::ToPcm16() const {
    std::vector<int16_t> out(data_.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = FloatToPcm16(data_[i]);
    return out;
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path) {
    auto refuse = [&](const char* why) -> std::shared_ptr<AudioClip> {
        Log::Error("AudioClip.LoadWav '{0}': {1}", path, why);
        return nullptr;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse("cannot open the file");
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The length test guards both comparisons. The size stored at bytes 4 to 7 isn't used; the
    // real file length sets the bounds.
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return refuse("not a RIFF WAVE file");

    bool haveFormat = false;
    int channels = 0, rate = 0;
    // Runs only while a whole 8-byte chunk header is left, which also keeps body within the
    // buffer.
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint8_t* chunk = b.data() + at;
        size_t size = ReadU32(chunk + 4);
        size_t body = at + 8;
        // Compared with the bytes left instead of adding size to body, so a huge size can't
        // overflow the sum.
        if (size > b.size() - body) return refuse("a chunk runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below reach up to byte 15 of the chunk.
            if (size < 16) return refuse("format chunk too short");
            const uint8_t* f = b.data() + body;
            uint16_t format = ReadU16(f);
            channels = ReadU16(f + 2);
            // A rate too big for an int turns negative and is refused by the check below.
            rate = static_cast<int>(ReadU32(f + 4));
            uint16_t bits = ReadU16(f + 14);
            if (format != 1) return refuse("not PCM (only 16-bit PCM is read)");
            if (bits != 16) return refuse("not 16 bits per sample (only 16-bit PCM is read)");
            if (channels != 1 && channels != 2) return refuse("only mono and stereo are read");
            if (rate <= 0) return refuse("bad sample rate");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The channel count is needed to round to whole frames, and it is still 0 before the
            // format chunk.
            if (!haveFormat) return refuse("data before the format chunk");
            size_t count = size / 2;
            // Drops a trailing partial frame: 10 bytes of stereo hold 5 samples, of which 4 are
            // kept. FromFloat would refuse the odd one.
            count -= count % static_cast<size_t>(channels);
            std::vector<int16_t> pcm(count);
            // The cast brings the sign back: FFFF in hex becomes -1.
            for (size_t i = 0; i < count; ++i) pcm[i] = static_cast<int16_t>(ReadU16(b.data() + body + 2 * i));
            std::string name = path;
            // The clip is named after the file without folder and last extension, so
            // "sfx/door.open.wav" gives "door.open".
            if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
            if (auto dot = name.find_last_of('.'); dot != std::string::npos) name = name.substr(0, dot);
            return FromPcm16(name, pcm, channels, rate);
        }
        // Other chunks are skipped. A 5-byte body is followed by one pad byte, so the next header
        // starts 6 bytes after it.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    return refuse("no data chunk");
}

bool SaveWav(const std::string& path, const std::vector<int16_t>& interleaved, int channels, int frequency) {
    std::vector<uint8_t> b;
    uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    b.reserve(44 + dataBytes);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 leading bytes, so it is the 44-byte header less 8, plus
    // the data.
    PutU32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(b, 16);
    PutU16(b, 1);
    PutU16(b, static_cast<uint16_t>(channels));
    PutU32(b, static_cast<uint32_t>(frequency));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    PutU32(b, static_cast<uint32_t>(frequency * channels * 2));
    PutU16(b, static_cast<uint16_t>(channels * 2));
    PutU16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    PutU32(b, dataBytes);
    for (int16_t s : interleaved) PutU16(b, static_cast<uint16_t>(s));

    // Written beside the target and renamed afterwards, so a failed write leaves an existing file
    // at path as it was.
    std::string tmp = path + ".tmp";
    {
        // The inner block closes the stream, which flushes it, before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        if (!out) {
            Log::Error("SaveWav '{0}': cannot write", path);
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        Log::Error("SaveWav '{0}': cannot rename the written file", path);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool SaveWav(const std::string& path, const AudioClip& clip) {
    return SaveWav(path, clip.ToPcm16(), clip.channels(), clip.frequency());
}

}  // namespace platform
