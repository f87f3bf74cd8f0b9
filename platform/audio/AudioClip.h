#pragma once
// Audio clips: PCM held in memory as interleaved float samples in -1..1.
// A clip never changes once made, so the mixer thread can read it freely.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AudioClip {
public:
    // Null (with a logged error) for a channel count other than 1 or 2, a rate
    // of 0, or a sample count that is not whole frames.
    static std::shared_ptr<AudioClip> FromFloat(std::string name, std::vector<float> interleaved,
                                                int channels, int frequency);
    static std::shared_ptr<AudioClip> FromPcm16(std::string name, const std::vector<int16_t>& interleaved,
                                                int channels, int frequency);
    // A 16-bit PCM WAV file, mono or stereo; anything else is refused with a
    // logged error and gives null.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& path);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Frames (samples per channel).
    int samples() const { return frames_; }
    float length() const { return static_cast<float>(frames_) / static_cast<float>(frequency_); }
    const std::vector<float>& data() const { return data_; }
    float Sample(int frame, int channel) const { return data_[static_cast<size_t>(frame) * channels_ + channel]; }
    std::vector<int16_t> ToPcm16() const;

private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 1, frequency_ = 44100, frames_ = 0;
    std::vector<float> data_;
};

// Writes 16-bit PCM as a WAV file; false (with a logged error) when it cannot.
bool SaveWav(const std::string& path, const std::vector<int16_t>& interleaved, int channels, int frequency);
bool SaveWav(const std::string& path, const AudioClip& clip);

int16_t FloatToPcm16(float v);

}  // namespace platform
