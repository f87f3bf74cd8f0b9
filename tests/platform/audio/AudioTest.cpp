/*
 * Checks audio playback and WAV loading without a sound device. The mixer tests play ramps whose
 * sample values reveal their position, call the mixer directly in place of a device, and compare
 * the output and the source's clock. Without a device attached, engine steps move the sources
 * instead. The WAV tests write files into a directory of their own and load them back, both valid
 * ones and damaged ones. The mixer is a single shared instance, so what a test sets on it outlasts
 * that test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"

using namespace platform;

namespace {

// A mono ramp: sample i holds i / frames, so a mixed value tells where it came from.
std::shared_ptr<AudioClip> Ramp(int frames, int rate, int channels = 1) {
    // Samples are interleaved, one per channel for each frame. The second channel is negated, so
    // that swapped or merged channels show in the result.
    std::vector<float> d;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) d.push_back((c == 0 ? 1.0f : -1.0f) * i / frames);
    return AudioClip::FromFloat("ramp", d, channels, rate);
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set again for each test because the mixer is shared; the expected positions below rest
        // on 48000.
        AudioMixer::Instance().SetDeviceRate(48000);
        source = GameObject::Create("music")->AddComponent<AudioSource>();
    }
    // Mixes as the device would; returns the left channel.
    std::vector<float> Mix(int frames) {
        // The mixer writes stereo whatever the clip has, so the buffer needs two floats per frame.
        std::vector<float> buf(2 * frames);
        AudioMixer::Instance().Mix(buf.data(), frames);
        std::vector<float> left(frames);
        for (int i = 0; i < frames; ++i) left[i] = buf[2 * i];
        return left;
    }
    Engine engine;
    AudioSource* source = nullptr;
};

TEST_F(MixerTest, PositionMovesByTheFramesMixedTimesPitchAndRateRatio) {
    struct Case {
        float pitch;
        int clipRate;
        int expectFrames;
        float expectSecond;  // value mixed into output frame 1
    };
    const int frames = 1000;
    // The position moves by 480 * pitch * clip rate / 48000; at 44100 that is 480 * 0.91875 = 441.
    // A step below 1 lands between samples, and the expected 0.5 / 1000 shows that the mixer
    // interpolates there.
    for (Case c : {Case{1, 48000, 480, 1.0f / frames}, Case{2, 48000, 960, 2.0f / frames},
                   Case{1, 24000, 240, 0.5f / frames}, Case{0.5f, 48000, 240, 0.5f / frames},
                   Case{1, 44100, 441, 0.91875f / frames}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " rate " << c.clipRate);
        source->SetClip(Ramp(frames, c.clipRate));
        source->SetPitch(c.pitch);
        source->Play();
        std::vector<float> out = Mix(480);
        EXPECT_EQ(source->timeSamples(), c.expectFrames);
        // DspTime counts seconds of the clip, not of the output: 240 frames at 24000 are 0.01 s,
        // and at pitch 2 960 frames are 0.02 s.
        EXPECT_DOUBLE_EQ(source->DspTime(), double(c.expectFrames) / c.clipRate);
        EXPECT_NEAR(out[1], c.expectSecond, 1e-6f);
        EXPECT_TRUE(source->isPlaying());
    }
}

TEST_F(MixerTest, LoopWrapsAndAClipWithoutLoopEnds) {
    source->SetClip(Ramp(1000, 48000));
    source->SetLoop(true);
    source->SetTimeSamples(900);
    source->Play();
    std::vector<float> out = Mix(200);
    // 900 + 200 = 1100, and less the 1000 of the clip leaves 100. Output frame 99 holds the last
    // sample and frame 100 the first again.
    EXPECT_EQ(source->timeSamples(), 100);
    EXPECT_FLOAT_EQ(out[99], 999.0f / 1000);
    EXPECT_FLOAT_EQ(out[100], 0.0f);
    EXPECT_FLOAT_EQ(out[101], 1.0f / 1000);
    EXPECT_TRUE(source->isPlaying());

    // The source is still playing here, so this also shows that the loop flag and the position can
    // change during playback.
    source->SetLoop(false);
    source->SetTimeSamples(900);
    out = Mix(200);
    EXPECT_FALSE(source->isPlaying());
    // A clip that ends by itself goes back to 0; the rest of the buffer stays silent.
    EXPECT_EQ(source->time(), 0);
    EXPECT_FLOAT_EQ(out[99], 999.0f / 1000);
    EXPECT_EQ(out[100], 0.0f);
    EXPECT_EQ(out[199], 0.0f);
}

TEST_F(MixerTest, PauseHoldsAndStopRewinds) {
    source->SetClip(Ramp(48000, 48000));
    source->Play();
    Mix(100);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    std::vector<float> out = Mix(100);
    // Sample 150 of the ramp isn't zero, so silence here means that the paused source wasn't
    // mixed.
    EXPECT_EQ(out[50], 0.0f);
    EXPECT_EQ(source->timeSamples(), 100);
    source->UnPause();
    Mix(100);
    EXPECT_EQ(source->timeSamples(), 200);
    // Play on a paused source resumes; on a playing one it restarts.
    source->Pause();
    source->Play();
    EXPECT_EQ(source->timeSamples(), 200);
    source->Play();
    EXPECT_EQ(source->timeSamples(), 0);
    Mix(100);
    source->Stop();
    EXPECT_EQ(source->timeSamples(), 0);
    EXPECT_FALSE(source->isPlaying());
    // Mixing after Stop must not move the position either.
    Mix(100);
    EXPECT_EQ(source->timeSamples(), 0);
}

TEST_F(MixerTest, StereoVolumeAndMute) {
    auto other = GameObject::Create("sfx")->AddComponent<AudioSource>();
    source->SetClip(Ramp(1000, 48000, 2));
    source->SetVolume(0.5f);
    other->SetClip(Ramp(1000, 48000));
    source->Play();
    other->Play();
    std::vector<float> buf(2 * 10);
    AudioMixer::Instance().Mix(buf.data(), 10);
    // Left: half the stereo ramp plus the mono ramp; right: half the negated ramp plus it.
    EXPECT_FLOAT_EQ(buf[2 * 4], 0.5f * 4 / 1000 + 4.0f / 1000);
    EXPECT_FLOAT_EQ(buf[2 * 4 + 1], -0.5f * 4 / 1000 + 4.0f / 1000);
    source->SetMute(true);
    other->SetMute(true);
    AudioMixer::Instance().Mix(buf.data(), 10);
    EXPECT_EQ(buf[2 * 4], 0.0f);
    EXPECT_EQ(source->timeSamples(), 20);  // a muted source keeps time
}

TEST_F(MixerTest, WithoutADeviceSourcesFollowGameTime) {
    source->SetClip(Ramp(48000, 48000));
    source->SetPitch(2);
    source->Play();
    // 0.25 s of game time at pitch 2 is 0.5 s of the clip.
    engine.Step(0.25);
    EXPECT_NEAR(source->DspTime(), 0.5, 1e-6);
    source->Pause();
    engine.Step(0.25);
    EXPECT_NEAR(source->DspTime(), 0.5, 1e-6);
    // With a device attached, only mixing moves it.
    source->UnPause();
    AudioMixer::Instance().SetDeviceAttached(true);
    engine.Step(0.25);
    // Detached again because the mixer outlives the test, and later ones need the sources to
    // follow game time.
    AudioMixer::Instance().SetDeviceAttached(false);
    EXPECT_NEAR(source->DspTime(), 0.5, 1e-6);
}

TEST_F(MixerTest, DisablingStopsAndDestroyedSourcesLeaveTheMixer) {
    source->SetClip(Ramp(1000, 48000));
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    // Enabling alone isn't relied on to resume the source; it is started again so that it is
    // playing when its object is destroyed.
    source->SetEnabled(true);
    source->Play();
    Destroy(source->gameObject());
    // Destruction waits for the end of the frame, so a step has to run before the mix.
    engine.Step(1.0 / 60);
    std::vector<float> out = Mix(10);
    // The ramp is zero only at its first sample, so a source still in the mixer would show up
    // here.
    EXPECT_EQ(out[5], 0.0f);
}

class WavTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs in parallel from sharing a directory, which
        // TearDown then deletes whole.
        dir = std::filesystem::path(testing::TempDir()) /
              ("zq_wav_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string p = (dir / name).string();
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the path is returned. Binary mode keeps them unchanged.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::filesystem::path dir;
};

TEST_F(WavTest, RoundTripKeepsEverySample) {
    // Holds both ends of the 16-bit range, where a wrong scale or rounding on the way through
    // float would clip or shift a value.
    std::vector<int16_t> pcm = {0, 1, -1, 32767, -32768, 1234, -4321, 7};  // 4 stereo frames
    std::string path = (dir / "beat.wav").string();
    ASSERT_TRUE(SaveWav(path, pcm, 2, 22050));
    auto clip = AudioClip::LoadWav(path);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "beat");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->samples(), 4);
    EXPECT_FLOAT_EQ(clip->length(), 4.0f / 22050);
    EXPECT_EQ(clip->ToPcm16(), pcm);
}

// The header of a WAV file with the given format fields and data bytes; `extra`
// goes between the format and data chunks.
std::string Header(uint16_t format, uint16_t channels, uint16_t bits, const std::string& data,
                   const std::string& extra = "") {
    // WAV stores numbers with the lowest byte first, so 16 becomes 10 00 00 00 in hex.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // After the rate of 8000 come the bytes per second and the bytes per frame, both worked out
    // from channels and bits: 16-bit mono gives 16000 and 2.
    std::string fmt = u16(format) + u16(channels) + u32(8000) + u32(8000 * channels * bits / 8) +
                      u16(channels * bits / 8) + u16(bits);
    std::string body = "WAVE" + std::string("fmt ") + u32(16) + fmt + extra + "data" + u32(data.size()) + data;
    // The RIFF size counts from "WAVE" on and leaves out the first 8 bytes.
    return "RIFF" + u32(body.size()) + body;
}

TEST_F(WavTest, OtherFormatsAndDamagedFilesAreRefused) {
    // The length is passed because the bytes contain zeros, at which a plain C string would end.
    // They make two mono samples.
    std::string fourBytes("\x01\x00\x02\x00", 4);
    // An odd-sized chunk before the data is padded and skipped: this one loads.
    std::string odd = std::string("LIST") + std::string("\x03\x00\x00\x00", 4) + "abc" + std::string(1, '\0');
    auto ok = AudioClip::LoadWav(Write("odd.wav", Header(1, 1, 16, fourBytes, odd)));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->samples(), 2);

    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    // A valid file to damage: without its last 2 bytes the data chunk still claims 4, and its
    // first 36 bytes (12 of RIFF header, 24 of format chunk) end just before "data".
    std::string good = Header(1, 1, 16, fourBytes);
    Case cases[] = {
        {"text.wav", "hello, not a wave at all", "not a RIFF WAVE"},
        {"eight.wav", Header(1, 1, 8, fourBytes), "16 bits"},
        {"float.wav", Header(3, 1, 32, fourBytes + fourBytes), "not PCM"},
        {"six.wav", Header(1, 6, 16, std::string(24, '\0')), "mono and stereo"},
        {"short.wav", good.substr(0, good.size() - 2), "past the end"},
        {"nodata.wav", good.substr(0, 36), "no data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that a message from an earlier file can't satisfy this
        // one.
        LogCapture log;
        EXPECT_FALSE(AudioClip::LoadWav(Write(c.name, c.bytes)));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.why));
    }
    LogCapture log;
    EXPECT_FALSE(AudioClip::LoadWav((dir / "missing.wav").string()));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot open"));
}

}  // namespace
