// zq_synth: makes the demo audio at build time, so no audio is kept in the tree.
//   zq_synth song BEATS.txt OUT.wav   a song whose kicks fall on the listed beats
//   zq_synth sfx OUTDIR               the short effects, one WAV each
// A beat list has one beat time in seconds per line; only the text before the
// first tab counts, with a dot as decimal point; empty lines are skipped.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace {

constexpr int kRate = 48000;
constexpr double kTau = 6.283185307179586;

using Buffer = std::vector<float>;

// Adds `seconds` of a voice at `start`; the voice maps time since its start to a sample.
void Add(Buffer& out, double start, double seconds, const std::function<float(double)>& voice) {
    // The buffer is mixed into, not overwritten, so voices may overlap. Samples before its start
    // or past its end are dropped, and the voice is called in rising time order, which voices with
    // state rely on.
    auto first = static_cast<long>(std::lround(start * kRate));
    auto count = static_cast<long>(seconds * kRate);
    for (long i = std::max(0L, -first); i < count && first + i < static_cast<long>(out.size()); ++i)
        out[first + i] += voice(static_cast<double>(i) / kRate);
}

// A sine falling from 160 Hz to 50 Hz: the phase is the integral of that sweep.
float Kick(double t) {
    // Taking exp away from 1 makes the phase 0 at t = 0, so the kick starts from silence and not
    // with a jump.
    double phase = kTau * (50 * t + 110 * (1 - std::exp(-t * 30)) / 30);
    return static_cast<float>(0.9 * std::sin(phase) * std::exp(-t * 11));
}

// White noise with a first difference, so mostly highs; seeded per call site.
std::function<float(double)> Hat(uint32_t seed) {
    // The generator and last value sit behind shared pointers because std::function copies its
    // target: the returned lambda is const, and copies of it continue one noise stream.
    auto rng = std::make_shared<std::minstd_rand>(seed);
    auto last = std::make_shared<float>(0.0f);
    return [rng, last](double t) {
        // The remainder is 0 to 2000, so n runs from -1 to 1 and the difference below from -2 to
        // 2.
        float n = static_cast<float>((*rng)() % 2001) / 1000.0f - 1.0f;
        float hi = n - *last;
        *last = n;
        return static_cast<float>(0.12 * hi * std::exp(-t * 70));
    };
}

// A soft lead: triangle with a little fifth harmonic, quick attack, gentle decay.
std::function<float(double)> Tone(double freq, double seconds, double level) {
    // The seconds given here must match the length given to Add, since the release in the envelope
    // is timed from it.
    return [=](double t) {
        double ph = std::fmod(freq * t, 1.0);
        // Goes from 1 at ph = 0 down to -1 at 0.5 and back up to 1.
        double tri = 4 * std::fabs(ph - 0.5) - 1;
        // The attack reaches full level after 5 ms (t * 200) and the release takes the last 25 ms
        // ((seconds - t) * 40), so a note begins and ends near zero without a click.
        double env = std::min(1.0, t * 200) * std::exp(-t * 3.0) * std::min(1.0, (seconds - t) * 40);
        // The sine runs at three times freq, an octave and a fifth above the note.
        return static_cast<float>(level * env * (0.85 * tri + 0.15 * std::sin(kTau * freq * 3 * t)));
    };
}

// Note 69 is 440 Hz and 12 steps double the frequency, so note 57 gives 220 Hz.
double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Brings the peak to 0.9 and writes 16-bit PCM.
bool Write(const std::string& path, Buffer& b) {
    // Starting above zero keeps a silent buffer from causing a division by zero. As each file is
    // scaled by its own peak, the voices' levels matter only relative to each other within a file.
    float peak = 1e-6f;
    for (float v : b) peak = std::max(peak, std::fabs(v));
    std::vector<int16_t> pcm(b.size());
    for (size_t i = 0; i < b.size(); ++i) pcm[i] = platform::FloatToPcm16(b[i] * 0.9f / peak);
    return platform::SaveWav(path, pcm, 1, kRate);
}

// On success the list is sorted and not empty, which Song needs for its gaps and for its use of
// the last beat. The first bad line ends the read.
bool ReadBeats(const std::string& path, std::vector<double>& beats) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "zq_synth: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Without a tab, find returns npos and substr keeps the whole line.
        std::string field = line.substr(0, line.find('\t'));
        while (!field.empty() && (field.back() == '\r' || field.back() == ' ')) field.pop_back();
        size_t lead = field.find_first_not_of(' ');
        if (lead == std::string::npos) continue;
        double v = 0;
        // from_chars ignores the locale, so the dot always works, but it does not skip leading
        // blanks; hence the lead offset. Requiring end to reach the field's end refuses text such
        // as "1.5x".
        auto [end, err] = std::from_chars(field.data() + lead, field.data() + field.size(), v);
        if (err != std::errc() || end != field.data() + field.size() || v < 0) {
            std::fprintf(stderr, "%s:%d: not a beat time: %s\n", path.c_str(), number, field.c_str());
            return false;
        }
        beats.push_back(v);
    }
    std::sort(beats.begin(), beats.end());
    if (beats.empty()) std::fprintf(stderr, "zq_synth: %s has no beats\n", path.c_str());
    return !beats.empty();
}

// A fixed hash and not std::hash, whose values may differ between libraries, so a file name keeps
// its melody. The multiplication wraps at 32 bits by design of the hash.
uint32_t Fnv1a(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

int Song(const std::string& beatsPath, const std::string& outPath) {
    std::vector<double> beats;
    if (!ReadBeats(beatsPath, beats)) return 1;
    const double tail = 1.5;
    // Leaves 1.5 s after the last beat: a last beat at 10 s gives 11.5 * 48000 = 552000 samples.
    Buffer b(static_cast<size_t>((beats.back() + tail) * kRate), 0.0f);

    // The melody walks a pentatonic scale; the song's file name seeds it.
    std::mt19937 rng(Fnv1a(std::filesystem::path(beatsPath).stem().string()));
    const int scale[] = {0, 3, 5, 7, 10};
    const int root = 57 + static_cast<int>(rng() % 5);  // A3 .. C#4
    int degree = 5;
    for (size_t i = 0; i < beats.size(); ++i) {
        // The last beat has no successor, so it is given half a second. Two equal beats give a gap
        // of 0, and their zero-length lead note then adds nothing.
        double gap = i + 1 < beats.size() ? beats[i + 1] - beats[i] : 0.5;
        Add(b, beats[i], 0.3, Kick);
        // A hat falls halfway to the next beat. Seeds start at 1 because this engine treats 0 as
        // 1, which would make the first two hats alike.
        if (i + 1 < beats.size()) Add(b, beats[i] + gap / 2, 0.06, Hat(static_cast<uint32_t>(i) + 1));
        // Moves by -2 to 2 scale steps. The clamp keeps degree within two octaves of five notes,
        // so the index into scale stays valid.
        degree = std::clamp(degree + static_cast<int>(rng() % 5) - 2, 0, 9);
        // Degree 7, for example, is one octave up plus scale[2]: root + 12 + 5.
        int note = root + 12 * (degree / 5) + scale[degree % 5];
        double len = std::min(gap, 0.6) * 0.9;
        Add(b, beats[i], len, Tone(Midi(note + 12), len, 0.25));
        // Every fourth beat starts a bass note that lasts four times the current gap, at most 2 s.
        if (i % 4 == 0) Add(b, beats[i], std::min(4 * gap, 2.0), Tone(Midi(root - 12), std::min(4 * gap, 2.0), 0.3));
    }

    // The fade is never longer than the song, or the subtraction below would wrap around. A single
    // beat at 0 fades over its whole 1.5 s.
    double fade = std::min(3.0, beats.back() + tail);
    size_t fadeFrom = b.size() - static_cast<size_t>(fade * kRate);
    for (size_t i = fadeFrom; i < b.size(); ++i) b[i] *= static_cast<float>(b.size() - i) / (b.size() - fadeFrom);
    return Write(outPath, b) ? 0 : 1;
}

// Builds all effects in memory first, then writes them in order and stops at the first that fails.
int Effects(const std::string& dir) {
    std::filesystem::create_directories(dir);
    auto make = [](double seconds, const std::function<void(Buffer&)>& fill) {
        Buffer b(static_cast<size_t>(seconds * kRate), 0.0f);
        fill(b);
        return b;
    };
    // A decay of 0 holds the level steady; larger values die away faster.
    auto sine = [](double f, double decay, double level) {
        return [=](double t) { return static_cast<float>(level * std::sin(kTau * f * t) * std::exp(-t * decay)); };
    };
    struct Effect {
        const char* name;
        Buffer b;
    };
    std::vector<Effect> effects;
    effects.push_back({"click", make(0.04, [&](Buffer& b) { Add(b, 0, 0.04, sine(1800, 150, 1)); })});
    effects.push_back({"hit", make(0.2, [&](Buffer& b) {
                           Add(b, 0, 0.2, sine(880, 22, 0.6));
                           Add(b, 0, 0.2, sine(1320, 30, 0.4));
                       })});
    effects.push_back({"miss", make(0.28, [&](Buffer& b) {
                           Add(b, 0, 0.28, [](double t) {
                               // Phase counts cycles, and its slope is 220 - 400 * t, so the pitch
                               // reaches 108 Hz at 0.28 s. The test on its fraction turns it into
                               // a square wave.
                               double phase = 220 * t - 200 * t * t;  // 220 Hz falling
                               return static_cast<float>((std::fmod(phase, 1.0) < 0.5 ? 0.5 : -0.5) * std::exp(-t * 9));
                           });
                       })});
    effects.push_back({"bonus", make(0.5, [&](Buffer& b) {
                           const int notes[] = {84, 88, 91, 96};
                           // Notes enter 90 ms apart and each is shortened by its delay, so all
                           // end together at 0.5 s; the fourth starts at 0.27 and lasts 0.23.
                           for (int i = 0; i < 4; ++i) Add(b, 0.09 * i, 0.5 - 0.09 * i, Tone(Midi(notes[i]), 0.5 - 0.09 * i, 0.5));
                       })});
    effects.push_back({"rewind", make(0.7, [&](Buffer& b) {
                           std::minstd_rand rng(7);
                           // Holds the low-pass filter's state between samples. Capturing it by
                           // reference works because Add runs the voice before this function
                           // returns.
                           float low = 0;
                           Add(b, 0, 0.7, [&](double t) {
                               float n = static_cast<float>(rng() % 2001) / 1000.0f - 1.0f;
                               // The filter factor rises from 0.02 to 0.32 at 0.5 s, then eases to
                               // about 0.26; a larger factor lets more highs through.
                               float k = static_cast<float>(0.02 + 0.3 * std::sin(kTau * 0.7 * t / 1.4));
                               low += (n - low) * k;
                               // The slope is 900 - 1000 * t, a fall from 900 Hz to 200 Hz over
                               // the 0.7 s.
                               double sweep = std::sin(kTau * (900 * t - 500 * t * t));
                               // Half a sine period: silent at both ends, loudest at 0.35 s.
                               double env = std::sin(kTau * 0.5 * t / 0.7);
                               return static_cast<float>(env * (0.6 * low + 0.25 * sweep));
                           });
                       })});
    effects.push_back({"coin", make(0.4, [&](Buffer& b) {
                           // The first note is steady for 80 ms, then the higher one takes over at
                           // that moment and fades.
                           Add(b, 0, 0.08, sine(988, 0, 0.5));
                           Add(b, 0.08, 0.32, sine(1319, 9, 0.5));
                       })});
    for (auto& e : effects)
        if (!Write((std::filesystem::path(dir) / (std::string(e.name) + ".wav")).string(), e.b)) return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    // The argument count must match exactly; anything else falls through to the usage text and
    // status 2.
    if (mode == "song" && argc == 4) return Song(argv[2], argv[3]);
    if (mode == "sfx" && argc == 3) return Effects(argv[2]);
    std::fprintf(stderr, "usage: zq_synth song BEATS.txt OUT.wav | zq_synth sfx OUTDIR\n");
    return 2;
}
