// Listens to the committed sound data through the game's own sound module
// and the real mixer (disk driver, no delay, so it mixes flat out): every
// track and effect as the game requests it, and a burst of effects over the
// music. What reaches the speakers must be centred (no offset, both sides
// as loud, not one-sided on headphones), free of steps and of folded-back
// tones, loud enough to hear and with room left before full scale.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sound.h"
#include "sound_ids.h"
#include "support/sound_data_copy.h"

namespace {

const std::string DataDir = BRUSHWAG_DATA_DIR;
// The game asks for 22050 frames a second; some SDL builds' disk driver
// runs at another rate, and every measure below follows what the mixer got.
int Rate = 22050;
constexpr int Buffer = 1024; // the game's mixing buffer, in frames
constexpr double FullScale = 32768.0;

// Bounds, as fractions of full scale and in dB.
// An offset this small is far below anything a speaker shows; a wave that
// is not centred (a narrow pulse, a lopsided sample) leaves ten times more.
constexpr double MaxOffset = 0.002;
// The offset over any one second of music: notes and drums move it a little.
constexpr double MaxOffsetPerSecond = 0.004;
// The largest jump from one sample to the next. The sharpest edges the
// music is made of (lead, drums' noise) reach about 0.13 of full scale; a
// note starting on a jump (the tick that was heard) reached a quarter.
constexpr double MaxMusicStep = 0.15;
// Effects have bright square edges of their own, up to about their peak.
constexpr double MaxEffectStep = 0.2;
// Loudness (K-weighted, both channels, over what is rendered) of a track.
constexpr double MinTrackLoudness = -28.0;
constexpr double MaxTrackLoudness = -18.0;
// Every effect can be heard over the play music...
constexpr double MinEffectOverMusic = -6.0;
// ...and the row-rise warning, which comes back every few seconds, is
// clearly there but only a little louder than the music.
constexpr double MinWarningOverMusic = 0.0;
constexpr double MaxWarningOverMusic = 3.0;
// A soft warning: no edge steeper than a third of its own peak per sample
// (a square wave jumps by twice its peak).
constexpr double MaxWarningStepPerPeak = 1.0 / 3.0;
// Left and right as loud as each other over a whole track, within this.
constexpr double MaxBalanceDb = 1.0;
// What differs between the sides (L - R) against what they share (L + R):
// parts each on one side only make the two equal (0 dB), and on headphones
// each part then sits in one ear. The mixer's own placing of a module's
// channels (alternate sides, partly mixed) measures -6 dB; parts mixed
// 70/30 give -8 dB.
constexpr double MaxSideOverMidDb = -8.0;
// A tone above half the output rate folds back below it as another tone.
// Every effect is made to stay well under that: in any stretch of it, the
// band from 10 kHz up holds at least this much less than its strongest
// 1 kHz band.
constexpr double MinAliasBandBelowPeakDb = 50.0;
constexpr double HighBandHz = 10000.0;
constexpr double BandHz = 1000.0;
constexpr int SpectrumWindow = 1024;
// Four effects over the loudest music stay below -1 dBFS.
constexpr double MaxMix = 0.891;
constexpr int BurstEffects = 4;

constexpr int Effects[] = {SeLogoLanding, SeArpeggio, SeLaidOut, SeDing, SePip, SeGameOver, SeRiseWarning};
constexpr int WarningEffect = SeRiseWarning;
constexpr int PlayMusic = MusicPlay; // the track effects mostly sound over

struct Track {
    int num;
    bool loops; // as the game plays it: SoundMusic, or SoundMusicOneshot
};
constexpr Track Tracks[] = {{MusicGameOver, false}, {MusicTitle, true}, {MusicPlay, true}};
// Long enough for every tune to end and start again at least once.
constexpr double LoopedSeconds = 120.0;

// ------------------------------------------------------------ capture

std::atomic<bool> g_capturing{false};
std::atomic<long> g_frames{0};
std::vector<Sint16> g_samples; // interleaved left, right; audio thread only while capturing
// A burst: the next effects to request from inside the mixer, every
// g_burst_every buffers, so they start together in one buffer as effects
// asked for in one frame do.
std::vector<int> g_burst;
long g_burst_every = 0;
long g_buffers = 0;

void Capture(void *, Uint8 *stream, int len)
{
    if (!g_capturing.load()) {
        return;
    }
    const Sint16 *s = reinterpret_cast<const Sint16 *>(stream);
    g_samples.insert(g_samples.end(), s, s + len / 2);
    g_frames += len / 4;
    if (g_burst_every > 0 && g_buffers++ % g_burst_every == 0) {
        for (int n : g_burst) {
            SoundSE(n);
        }
    }
}

struct Sound {
    std::vector<double> ch[2];
    size_t frames() const
    {
        return ch[0].size();
    }
};

// Runs `start` with the mixer locked and the capture armed, so the capture
// begins with the buffer in which the request sounds; then mixes until
// `done` says so (or `max_seconds` of audio have gone by).
template <typename Start, typename Done> Sound Record(Start start, Done done, double max_seconds)
{
    SDL_LockAudio();
    g_samples.clear();
    g_samples.reserve(static_cast<size_t>(max_seconds * Rate * 2) + 4 * Buffer);
    g_frames = 0;
    g_buffers = 0;
    start();
    g_capturing = true;
    SDL_UnlockAudio();
    const long limit = static_cast<long>(max_seconds * Rate);
    while (g_frames.load() < limit && !done()) {
        SDL_Delay(1);
    }
    SDL_LockAudio();
    g_capturing = false;
    g_burst_every = 0;
    Sound out;
    for (size_t i = 0; i + 1 < g_samples.size(); i += 2) {
        out.ch[0].push_back(g_samples[i] / FullScale);
        out.ch[1].push_back(g_samples[i + 1] / FullScale);
    }
    SDL_UnlockAudio();
    return out;
}

// ------------------------------------------------------------ measures

// From the first to the last frame above -60 dB of the loudest sample.
Sound Trimmed(const Sound &s)
{
    double peak = 0.0;
    for (const auto &c : s.ch) {
        for (double v : c) {
            peak = std::max(peak, std::fabs(v));
        }
    }
    const double floor = peak / 1000.0;
    size_t first = s.frames();
    size_t last = 0;
    for (size_t i = 0; i < s.frames(); i++) {
        if (std::fabs(s.ch[0][i]) > floor || std::fabs(s.ch[1][i]) > floor) {
            first = std::min(first, i);
            last = i;
        }
    }
    Sound out;
    if (first > last) {
        return out;
    }
    for (int c = 0; c < 2; c++) {
        out.ch[c].assign(s.ch[c].begin() + static_cast<long>(first),
                         s.ch[c].begin() + static_cast<long>(last) + 1);
    }
    return out;
}

double Mean(const std::vector<double> &x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; i++) {
        sum += x[i];
    }
    return to > from ? sum / static_cast<double>(to - from) : 0.0;
}

struct Figures {
    double offset = 0.0;            // largest |mean| of a channel
    double offset_per_second = 0.0; // largest |mean| of a channel over any whole second
    double peak_pos = 0.0;          // largest sample, either channel
    double peak_neg = 0.0;          // largest |negative sample|, either channel
    double step = 0.0;              // largest jump between neighbouring samples
    double loudness = -100.0;       // K-weighted, both channels, in dB
    double peak() const
    {
        return std::max(peak_pos, peak_neg);
    }
};

struct Biquad {
    double b0, b1, b2, a1, a2;
    std::vector<double> Run(const std::vector<double> &x) const
    {
        std::vector<double> y(x.size());
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (size_t i = 0; i < x.size(); i++) {
            y[i] = b0 * x[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x[i];
            y2 = y1;
            y1 = y[i];
        }
        return y;
    }
};

Biquad Normalised(double b0, double b1, double b2, double a0, double a1, double a2)
{
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

// The usual loudness weighting: a +4 dB shelf above about 1.7 kHz, then a
// high-pass at about 38 Hz, laid out for this sample rate.
double KWeightedMeanSquare(const std::vector<double> &x)
{
    const double pi = std::acos(-1.0);
    const double gain = 3.99984385397;
    const double big_a = std::pow(10.0, gain / 40.0);
    double w = 2 * pi * 1681.9744509555319 / Rate;
    double c = std::cos(w);
    const double s2 = 2 * std::sqrt(big_a) * std::sin(w) / (2 * 0.7071752369554193);
    const Biquad shelf =
        Normalised(big_a * ((big_a + 1) + (big_a - 1) * c + s2), -2 * big_a * ((big_a - 1) + (big_a + 1) * c),
                   big_a * ((big_a + 1) + (big_a - 1) * c - s2), (big_a + 1) - (big_a - 1) * c + s2,
                   2 * ((big_a - 1) - (big_a + 1) * c), (big_a + 1) - (big_a - 1) * c - s2);
    w = 2 * pi * 38.13547087613982 / Rate;
    c = std::cos(w);
    const double alpha = std::sin(w) / (2 * 0.5003270373253953);
    const Biquad high_pass = Normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    const std::vector<double> y = high_pass.Run(shelf.Run(x));
    double sum = 0.0;
    for (double v : y) {
        sum += v * v;
    }
    return y.empty() ? 0.0 : sum / static_cast<double>(y.size());
}

double MeanSquare(const std::vector<double> &x)
{
    double sum = 0.0;
    for (double v : x) {
        sum += v * v;
    }
    return x.empty() ? 0.0 : sum / static_cast<double>(x.size());
}

double Db(double power_ratio)
{
    return 10.0 * std::log10(std::max(power_ratio, 1e-30));
}

// Right over left, in dB of their mean squares.
double BalanceDb(const Sound &s)
{
    return Db(MeanSquare(s.ch[1]) / std::max(MeanSquare(s.ch[0]), 1e-30));
}

double SideOverMidDb(const Sound &s)
{
    std::vector<double> mid(s.frames());
    std::vector<double> side(s.frames());
    for (size_t i = 0; i < s.frames(); i++) {
        mid[i] = s.ch[0][i] + s.ch[1][i];
        side[i] = s.ch[0][i] - s.ch[1][i];
    }
    return Db(MeanSquare(side) / std::max(MeanSquare(mid), 1e-30));
}

// In place, size a power of two.
void Fft(std::vector<std::complex<double>> &a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; i++) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    const double pi = std::acos(-1.0);
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w(std::cos(-2 * pi / static_cast<double>(len)),
                                     std::sin(-2 * pi / static_cast<double>(len)));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk(1.0, 0.0);
            for (size_t k = 0; k < len / 2; k++) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

struct Aliasing {
    double high_below_peak_db = 1000.0; // least margin of the top band under the strongest band
    double at_seconds = 0.0;            // where that was
};

// Hann windows, half overlapping, over the sum of both channels; power per
// 1 kHz band, the last band from 10 kHz to half the rate.
Aliasing HighBand(const Sound &s)
{
    const double pi = std::acos(-1.0);
    const int top = static_cast<int>(HighBandHz / BandHz);
    std::vector<std::vector<double>> frames;
    std::vector<size_t> starts;
    double peak_band = 0.0;
    for (size_t from = 0; from + SpectrumWindow <= s.frames(); from += SpectrumWindow / 2) {
        std::vector<std::complex<double>> a(SpectrumWindow);
        for (int i = 0; i < SpectrumWindow; i++) {
            const double w = 0.5 - 0.5 * std::cos(2 * pi * i / SpectrumWindow);
            a[static_cast<size_t>(i)] =
                w * (s.ch[0][from + static_cast<size_t>(i)] + s.ch[1][from + static_cast<size_t>(i)]);
        }
        Fft(a);
        std::vector<double> bands(static_cast<size_t>(top) + 1, 0.0);
        for (int k = 1; k <= SpectrumWindow / 2; k++) {
            const double hz = static_cast<double>(k) * Rate / SpectrumWindow;
            const int band = std::min(top, static_cast<int>(hz / BandHz));
            bands[static_cast<size_t>(band)] += std::norm(a[static_cast<size_t>(k)]);
        }
        for (int b = 0; b < top; b++) {
            peak_band = std::max(peak_band, bands[static_cast<size_t>(b)]);
        }
        frames.push_back(bands);
        starts.push_back(from);
    }
    Aliasing out;
    for (size_t f = 0; f < frames.size(); f++) {
        const double margin = Db(peak_band / std::max(frames[f][static_cast<size_t>(top)], 1e-30));
        if (margin < out.high_below_peak_db) {
            out.high_below_peak_db = margin;
            out.at_seconds = static_cast<double>(starts[f]) / Rate;
        }
    }
    return out;
}

Figures Measure(const Sound &s)
{
    Figures f;
    double power = 0.0;
    for (const auto &x : s.ch) {
        f.offset = std::max(f.offset, std::fabs(Mean(x, 0, x.size())));
        for (size_t from = 0; from + Rate <= x.size(); from += Rate) {
            f.offset_per_second = std::max(f.offset_per_second, std::fabs(Mean(x, from, from + Rate)));
        }
        for (size_t i = 0; i < x.size(); i++) {
            f.peak_pos = std::max(f.peak_pos, x[i]);
            f.peak_neg = std::max(f.peak_neg, -x[i]);
            if (i > 0) {
                f.step = std::max(f.step, std::fabs(x[i] - x[i - 1]));
            }
        }
        power += KWeightedMeanSquare(x);
    }
    if (s.frames() < static_cast<size_t>(Rate)) {
        f.offset_per_second = f.offset;
    }
    if (power > 0.0) {
        f.loudness = -0.691 + 10.0 * std::log10(power);
    }
    return f;
}

void Report(const std::string &what, const Figures &f)
{
    std::printf("%-22s offset %.4f (per second %.4f)  peak %.3f (%.1f dBFS)  step %.3f  loudness %.1f\n",
                what.c_str(), f.offset, f.offset_per_second, f.peak(),
                20.0 * std::log10(std::max(f.peak(), 1e-9)), f.step, f.loudness);
}

std::string TrackName(int n)
{
    return "track " + std::to_string(n);
}
std::string EffectName(int n)
{
    return "effect " + std::to_string(n);
}

// ------------------------------------------------------------ fixture

class DataAudio : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const char *before = std::getenv("SDL_AUDIODRIVER");
        driver_ = before ? before : "";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        ASSERT_EQ(0, SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
        SoundInit();
        ASSERT_EQ(1, SoundEnable);
        int freq = 0;
        Uint16 format = 0;
        int channels = 0;
        ASSERT_EQ(1, Mix_QuerySpec(&freq, &format, &channels));
        ASSERT_EQ(AUDIO_S16SYS, format);
        ASSERT_EQ(2, channels);
        Rate = freq;
        Mix_SetPostMix(Capture, nullptr);
    }
    void TearDown() override
    {
        Mix_SetPostMix(nullptr, nullptr);
        SoundFree();
        SDL_Quit();
        setenv("SDL_AUDIODRIVER", driver_.empty() ? "dummy" : driver_.c_str(), 1);
    }

    static Sound PlayTrack(const Track &t)
    {
        if (t.loops) {
            return Record([&] { SoundMusic(t.num); }, [] { return false; }, LoopedSeconds);
        }
        // once through, and the moment it stops
        return Record([&] { SoundMusicOneshot(t.num); }, [] { return Mix_PlayingMusic() == 0; },
                      LoopedSeconds);
    }
    static Sound PlayEffect(int n)
    {
        Sound s = Record([&] { SoundSE(n); }, [] { return Mix_Playing(-1) == 0; }, 10.0);
        SoundSEStop();
        return Trimmed(s);
    }

    SoundDataCopy copy_{DataDir};
    std::string driver_;
};

TEST_F(DataAudio, TracksAreCentredLoudEnoughAndFreeOfSteps)
{
    for (const Track &t : Tracks) {
        SCOPED_TRACE(TrackName(t.num));
        const Sound s = PlayTrack(t);
        ASSERT_GT(s.frames(), static_cast<size_t>(20 * Rate)) << "the tunes last 30 s or more";
        SoundMusicStop();
        const Figures f = Measure(s);
        Report(TrackName(t.num), f);
        EXPECT_LE(f.offset, MaxOffset);
        EXPECT_LE(f.offset_per_second, MaxOffsetPerSecond);
        EXPECT_LE(f.step, MaxMusicStep) << "a step: a note starting or stopping on a jump";
        EXPECT_GE(f.loudness, MinTrackLoudness);
        EXPECT_LE(f.loudness, MaxTrackLoudness);
        EXPECT_LT(f.peak(), MaxMix) << "the music alone near full scale";
        const double balance = BalanceDb(s);
        const double side = SideOverMidDb(s);
        std::printf("%-22s right over left %+.2f dB, side over mid %+.1f dB\n", TrackName(t.num).c_str(),
                    balance, side);
        EXPECT_LE(std::fabs(balance), MaxBalanceDb) << "one side louder";
        EXPECT_LE(side, MaxSideOverMidDb) << "parts on one side only";
    }
}

TEST_F(DataAudio, EffectsAreCentredFreeOfStepsAndHeardOverThePlayMusic)
{
    const Figures music = Measure(PlayTrack({PlayMusic, true}));
    SoundMusicStop();
    for (int n : Effects) {
        SCOPED_TRACE(EffectName(n));
        const Sound s = PlayEffect(n);
        ASSERT_GT(s.frames(), static_cast<size_t>(Rate / 50)) << "silent or nearly";
        const Figures f = Measure(s);
        Report(EffectName(n), f);
        EXPECT_LE(f.offset, MaxOffset);
        EXPECT_LE(f.step, MaxEffectStep);
        EXPECT_GE(f.loudness - music.loudness, MinEffectOverMusic);
        EXPECT_LT(f.peak(), MaxMix);
        EXPECT_LE(std::fabs(BalanceDb(s)), MaxBalanceDb) << "one side louder";
        const Aliasing a = HighBand(s);
        std::printf("%-22s 10 kHz and up: %.1f dB under its strongest band (least, at %.2f s)\n",
                    EffectName(n).c_str(), a.high_below_peak_db, a.at_seconds);
        EXPECT_GE(a.high_below_peak_db, MinAliasBandBelowPeakDb) << "tones near or past half the rate";
    }
}

TEST_F(DataAudio, RowRiseWarningIsSoftAndOnlyALittleAboveThePlayMusic)
{
    const Figures music = Measure(PlayTrack({PlayMusic, true}));
    SoundMusicStop();
    const Figures warning = Measure(PlayEffect(WarningEffect));
    Report(TrackName(PlayMusic), music);
    Report(EffectName(WarningEffect), warning);
    std::printf("warning over the play music: %+.1f dB\n", warning.loudness - music.loudness);
    EXPECT_GE(warning.loudness - music.loudness, MinWarningOverMusic) << "lost under the music";
    EXPECT_LE(warning.loudness - music.loudness, MaxWarningOverMusic) << "louder than a warning needs to be";
    ASSERT_GT(warning.peak(), 0.0);
    EXPECT_LE(warning.step / warning.peak(), MaxWarningStepPerPeak) << "hard edges: a square-like tone";
}

TEST_F(DataAudio, FourLoudestEffectsOverTheLoudestMusicStayBelowMinusOneDbfs)
{
    // The worst case, whatever the timing: the music's largest sample and the
    // four largest effect samples of the same sign, all at one instant.
    std::vector<std::pair<Figures, Track>> tracks;
    for (const Track &t : Tracks) {
        tracks.emplace_back(Measure(PlayTrack(t)), t);
        SoundMusicStop();
    }
    std::vector<std::pair<Figures, int>> effects;
    for (int n : Effects) {
        effects.emplace_back(Measure(PlayEffect(n)), n);
    }
    const auto loudest_track =
        std::max_element(tracks.begin(), tracks.end(),
                         [](const auto &a, const auto &b) { return a.first.peak() < b.first.peak(); });
    std::sort(effects.begin(), effects.end(),
              [](const auto &a, const auto &b) { return a.first.peak() > b.first.peak(); });
    ASSERT_GE(effects.size(), static_cast<size_t>(BurstEffects));
    double pos = loudest_track->first.peak_pos;
    double neg = loudest_track->first.peak_neg;
    std::printf("loudest music: %s, peak %.3f\n", TrackName(loudest_track->second.num).c_str(),
                loudest_track->first.peak());
    g_burst.clear();
    for (int i = 0; i < BurstEffects; i++) {
        pos += effects[i].first.peak_pos;
        neg += effects[i].first.peak_neg;
        g_burst.push_back(effects[i].second);
        std::printf("  + %s, peak %.3f\n", EffectName(effects[i].second).c_str(), effects[i].first.peak());
    }
    const double worst = std::max(pos, neg);
    std::printf("worst case: %.3f (%.2f dBFS)\n", worst, 20.0 * std::log10(worst));
    EXPECT_LT(worst, MaxMix);

    // And the same four through the mixer, requested together every 37
    // buffers (so each burst meets the music somewhere else) over the
    // loudest music, as the game would play them.
    g_burst_every = 37;
    const Sound mix = Record([&] { SoundMusic(loudest_track->second.num); }, [] { return false; }, 60.0);
    SoundMusicStop();
    SoundSEStop();
    const Figures f = Measure(mix);
    Report("bursts over the music", f);
    EXPECT_LT(f.peak(), MaxMix);
    EXPECT_LE(f.peak(), worst + 2.0 / FullScale) << "the mixer adds more than the parts";
}

} // namespace
