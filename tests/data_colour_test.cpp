// The block colours as every player sees them, measured from the committed
// parts sheet: each symbol stands out from its block, and the colours of
// play stay apart for normal vision and under simulated protanopia,
// deuteranopia and tritanopia. A later change of art cannot quietly undo
// either.
//
// How a tile is read: its symbol is the most frequent exact colour inside
// the tile's face (the tile less its 3-pixel rim), since the symbol is one
// flat fill and the face is a gradient. The block behind the symbol is the
// ring of pixels 2 to 3 pixels (chessboard distance) outside the symbol,
// past its soft edge and its emboss; the symbol's contrast is taken against
// the ring's median luminance. The block's colour for telling blocks apart
// is the mean, in linear light, of the face without the symbol and its edge.
//
// Thresholds. Contrast: 3:1, the usual floor for graphics that must be
// recognised. Colour difference: CIEDE2000 of at least 10 between every two
// colours of play. A difference of 1 is about the least a trained eye sees
// between two large patches side by side; blocks are small (24 pixels),
// seen at a glance in a busy field, on handheld screens of uncertain
// calibration, and the simulation itself is a model, so we ask for ten
// times that.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "puz_base.h"
#include "sheet_map.h"
#include "support/data_picture.h"

namespace {

const std::string DataDir = BRUSHWAG_DATA_DIR;

constexpr double MinSymbolContrast = 3.0;
constexpr double MinColourDifference = 10.0;

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

double Linear(int v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Vec3 LinearRgb(Uint32 p)
{
    return {Linear((p >> 16) & 0xff), Linear((p >> 8) & 0xff), Linear(p & 0xff)};
}

double Luminance(const Vec3 &lin)
{
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
}

double Contrast(double la, double lb)
{
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Vec3 Apply(const Mat3 &m, const Vec3 &v)
{
    Vec3 r{};
    for (int i = 0; i < 3; i++) {
        r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    }
    return r;
}

// linear sRGB to CIELAB, D65 white
Vec3 Lab(const Vec3 &lin)
{
    const Mat3 toXyz = {{{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}}};
    const Vec3 white = {0.95047, 1.0, 1.08883};
    const Vec3 xyz = Apply(toXyz, lin);
    Vec3 f{};
    constexpr double d = 6.0 / 29.0;
    for (int i = 0; i < 3; i++) {
        const double t = xyz[i] / white[i];
        f[i] = t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
    }
    return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

double Rad(double deg)
{
    return deg * M_PI / 180.0;
}

double Pow7Ratio(double c)
{
    const double c7 = std::pow(c, 7);
    return std::sqrt(c7 / (c7 + std::pow(25.0, 7)));
}

double HueDeg(double b, double a)
{
    if (a == 0 && b == 0) {
        return 0;
    }
    const double h = std::atan2(b, a) * 180.0 / M_PI;
    return h < 0 ? h + 360 : h;
}

double Ciede2000(const Vec3 &x, const Vec3 &y)
{
    const double c1 = std::hypot(x[1], x[2]);
    const double c2 = std::hypot(y[1], y[2]);
    const double g = 0.5 * (1 - Pow7Ratio((c1 + c2) / 2));
    const double a1 = (1 + g) * x[1];
    const double a2 = (1 + g) * y[1];
    const double c1p = std::hypot(a1, x[2]);
    const double c2p = std::hypot(a2, y[2]);
    const double h1 = HueDeg(x[2], a1);
    const double h2 = HueDeg(y[2], a2);
    const double dl = y[0] - x[0];
    const double dc = c2p - c1p;
    double dh = 0;
    double hmean = h1 + h2;
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        if (dh > 180) {
            dh -= 360;
        } else if (dh < -180) {
            dh += 360;
        }
        if (std::fabs(h1 - h2) <= 180) {
            hmean = (h1 + h2) / 2;
        } else {
            hmean = (h1 + h2 < 360) ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
        }
    }
    const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(Rad(dh / 2));
    const double lmean = (x[0] + y[0]) / 2;
    const double cmean = (c1p + c2p) / 2;
    const double t = 1 - 0.17 * std::cos(Rad(hmean - 30)) + 0.24 * std::cos(Rad(2 * hmean)) +
                     0.32 * std::cos(Rad(3 * hmean + 6)) - 0.20 * std::cos(Rad(4 * hmean - 63));
    const double dtheta = 30 * std::exp(-std::pow((hmean - 275) / 25, 2));
    const double rt = -std::sin(Rad(2 * dtheta)) * 2 * Pow7Ratio(cmean);
    const double sl = 1 + 0.015 * std::pow(lmean - 50, 2) / std::sqrt(20 + std::pow(lmean - 50, 2));
    const double sc = 1 + 0.045 * cmean;
    const double sh = 1 + 0.015 * cmean * t;
    return std::sqrt(std::pow(dl / sl, 2) + std::pow(dc / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dc / sc) * (dH / sh));
}

// Full-severity dichromacy as matrices on linear RGB, from the usual
// physiological model of cone sensitivities.
struct Vision {
    const char *name;
    Mat3 m;
};
const Vision Visions[] = {
    {"normal vision", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

Vec3 Seen(const Vision &v, const Vec3 &lin)
{
    Vec3 s = Apply(v.m, lin);
    for (double &c : s) {
        c = std::clamp(c, 0.0, 1.0);
    }
    return Lab(s);
}

struct TileColours {
    Uint32 symbol = 0;
    double symbolContrast = 1;
    Vec3 face{};
};

// rect must lie inside the 32-bit surface `s`
TileColours MeasureTile(SDL_Surface *s, const SheetRect &r)
{
    const int n = r.w;
    auto at = [&](int x, int y) {
        return static_cast<const Uint32 *>(s->pixels)[(r.y + y) * s->pitch / 4 + r.x + x] & 0xffffff;
    };
    const int rim = 3;
    std::map<Uint32, int> count;
    for (int y = rim; y < n - rim; y++) {
        for (int x = rim; x < n - rim; x++) {
            count[at(x, y)]++;
        }
    }
    TileColours t;
    int best = 0;
    for (const auto &kv : count) {
        if (kv.second > best) {
            best = kv.second;
            t.symbol = kv.first;
        }
    }
    std::vector<std::pair<int, int>> mask;
    for (int y = rim; y < n - rim; y++) {
        for (int x = rim; x < n - rim; x++) {
            if (at(x, y) == t.symbol) {
                mask.emplace_back(x, y);
            }
        }
    }
    auto distance = [&](int x, int y) {
        int d = 1 << 20;
        for (const auto &m : mask) {
            d = std::min(d, std::max(std::abs(m.first - x), std::abs(m.second - y)));
        }
        return d;
    };
    std::vector<double> ring;
    Vec3 sum{};
    int faceCount = 0;
    for (int y = rim - 1; y < n - rim + 1; y++) {
        for (int x = rim - 1; x < n - rim + 1; x++) {
            const int d = distance(x, y);
            const Vec3 lin = LinearRgb(at(x, y));
            if (d >= 2 && d <= 3) {
                ring.push_back(Luminance(lin));
            }
            const bool inFace = x >= rim && y >= rim && x < n - rim && y < n - rim;
            if (inFace && d >= 2) {
                for (int i = 0; i < 3; i++) {
                    sum[i] += lin[i];
                }
                faceCount++;
            }
        }
    }
    if (ring.empty() || faceCount == 0) {
        return t; // no symbol to speak of: contrast 1 fails the check
    }
    std::sort(ring.begin(), ring.end());
    t.symbolContrast = Contrast(Luminance(LinearRgb(t.symbol)), ring[ring.size() / 2]);
    for (int i = 0; i < 3; i++) {
        t.face[i] = sum[i] / faceCount;
    }
    return t;
}

class DataColours : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
        sheet_ = LoadPicture32(DataDir + "/" + PartsPictureFile, false).surface;
        ASSERT_NE(nullptr, sheet_) << PartsPictureFile;
        for (int c = 1; c <= ColorMax; c++) {
            const SheetRect r = {(c - 1) * BlockTileSize, BlockTileY, BlockTileSize, BlockTileSize};
            ASSERT_LE(r.x + r.w, sheet_->w);
            ASSERT_LE(r.y + r.h, sheet_->h);
            tiles_.push_back(MeasureTile(sheet_, r));
        }
    }
    void TearDown() override
    {
        SDL_FreeSurface(sheet_);
        SDL_Quit();
    }
    SDL_Surface *sheet_ = nullptr;
    std::vector<TileColours> tiles_; // colour c at c - 1
};

TEST(ColourMeasures, AgreeWithPublishedValues)
{
    // CIEDE2000 pairs from the formula's published test data: a wrong hue
    // term or weighting shows in one of them
    struct Pair {
        Vec3 a, b;
        double de;
    };
    const Pair pairs[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
        {{50.0, 2.49, -0.001}, {50.0, -2.49, 0.0009}, 7.1792},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const Pair &p : pairs) {
        EXPECT_NEAR(p.de, Ciede2000(p.a, p.b), 1e-4) << p.a[0] << " " << p.a[1] << " " << p.a[2];
        EXPECT_NEAR(p.de, Ciede2000(p.b, p.a), 1e-4) << "the difference must be symmetric";
    }
    // black on white, and mid grey on white
    EXPECT_NEAR(21.0, Contrast(Luminance(LinearRgb(0xffffff)), Luminance(LinearRgb(0x000000))), 1e-9);
    EXPECT_NEAR(4.48, Contrast(Luminance(LinearRgb(0x777777)), Luminance(LinearRgb(0xffffff))), 0.01);
    // white as Lab, and a dichromat still sees white as white
    const Vec3 white = Lab({1, 1, 1});
    EXPECT_NEAR(100.0, white[0], 0.01);
    for (const Vision &v : Visions) {
        EXPECT_LT(Ciede2000(white, Seen(v, {1, 1, 1})), 1.0) << v.name;
    }
}

TEST_F(DataColours, EverySymbolStandsOutFromItsBlock)
{
    for (int c = 1; c <= ColorMax; c++) {
        const TileColours &t = tiles_[c - 1];
        EXPECT_GE(t.symbolContrast, MinSymbolContrast)
            << "block colour " << c << ": symbol #" << std::hex << t.symbol << std::dec << " has contrast "
            << t.symbolContrast << ":1 against its block";
    }
}

TEST_F(DataColours, ColoursOfPlayStayApartForEveryEye)
{
    for (const Vision &v : Visions) {
        for (int a = 1; a <= ColorMax; a++) {
            for (int b = a + 1; b <= ColorMax; b++) {
                const double de = Ciede2000(Seen(v, tiles_[a - 1].face), Seen(v, tiles_[b - 1].face));
                EXPECT_GE(de, MinColourDifference) << "under " << v.name << ", block colours " << a << " and "
                                                   << b << " differ by only " << de;
            }
        }
    }
}

} // namespace
