// brushwag-sim: plays bot games on the real rules with no display or sound
// and prints what each game came to.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim_bot.h"

// Reads the options, plays the games one after another through SimGame_Play and adds up their
// results. Each game gets its own seed, counted up from the first, so one game of a batch can be
// played again alone by passing its seed with --games 1. Rows are printed as games end unless
// --quiet is given; the totals and speed come last. A bad argument ends the program with status 2
// before a game starts.
static void Usage(FILE *out)
{
    std::fprintf(out,
                 "usage: brushwag-sim [--games N] [--difficulty easy|normal|hard|0|1|2]\n"
                 "                    [--seed S] [--frames F] [--quiet]\n"
                 "Plays N bot games headlessly on the puzzle rules and prints, per game,\n"
                 "the frames survived, score, erased blocks, final level and longest\n"
                 "chain, then the totals and the frames played per second.\n"
                 "  --games N       games to play (default 10)\n"
                 "  --difficulty D  easy, normal or hard, or 0 to 2 (default easy)\n"
                 "  --seed S        seed of the first game; game i uses S + i (default 1)\n"
                 "  --frames F      frames of play at most per game (default %d)\n"
                 "  --quiet         totals only\n"
                 "  --help          this text\n",
                 SimDefaultFrames);
}

// 64 bits on every target: a seed runs to 2^32 - 1, past a 32-bit long.
static bool ParseInt(const char *s, long long lo, long long hi, long long *out)
{
    // strtoll leaves end at the first character it can't use, so "12x" fails on *end. An empty
    // string also ends at its terminator and needs the s[0] test. A number too big for long long
    // is clamped to the type's limit, which the callers' ranges then reject. On failure *out keeps
    // its old value.
    char *end = nullptr;
    const long long v = std::strtoll(s, &end, 10);
    if (!s[0] || *end || v < lo || v > hi) {
        return false;
    }
    *out = v;
    return true;
}

// Each name stands for its index, so "hard" and "2" both give 2. Names must match in lower case,
// and *out is untouched on failure.
static bool ParseDifficulty(const char *s, int *out)
{
    static const char *const names[] = {"easy", "normal", "hard"};
    for (int i = 0; i < 3; i++) {
        if (std::strcmp(s, names[i]) == 0) {
            *out = i;
            return true;
        }
    }
    long long v = 0;
    if (ParseInt(s, 0, 2, &v)) {
        *out = static_cast<int>(v);
        return true;
    }
    return false;
}

int main(int argc, char **argv)
{
    long long games = 10;
    long long seed = 1;
    long long frames = SimDefaultFrames;
    int difficult = LevelEasy;
    bool quiet = false;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        // Null for the last argument, so an option that lacks its value, such as a closing
        // --games, matches no branch and is reported as bad.
        const char *v = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            Usage(stdout);
            return 0;
        } else if (std::strcmp(a, "--quiet") == 0) {
            quiet = true;
        } else if (std::strcmp(a, "--games") == 0 && v) {
            ok = ParseInt(v, 0, 1000000, &games);
            // Steps over the value so that the loop doesn't read it as an option; the error
            // message still names the option, held in a.
            i++;
        } else if (std::strcmp(a, "--seed") == 0 && v) {
            ok = ParseInt(v, 0, 4294967295LL, &seed);
            i++;
        } else if (std::strcmp(a, "--frames") == 0 && v) {
            ok = ParseInt(v, 1, 100000000, &frames);
            i++;
        } else if (std::strcmp(a, "--difficulty") == 0 && v) {
            ok = ParseDifficulty(v, &difficult);
            i++;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "brushwag-sim: bad argument '%s'\n", a);
            Usage(stderr);
            return 2;
        }
    }

    long long totalFrames = 0;
    long long totalScore = 0;
    long long totalErased = 0;
    long lost = 0;
    int bestChain = 0;
    int bestLevel = 0;
    const auto t0 = std::chrono::steady_clock::now();
    if (!quiet) {
        std::printf("game  seed        frames     score  erased  level  chain  end\n");
    }
    for (long long g = 0; g < games; g++) {
        // The sum is taken in 64 bits and then wraps to 32: with --seed 4294967295 the second game
        // gets seed 0.
        const unsigned s = static_cast<unsigned>(seed + g);
        const SimGameResult r = SimGame_Play(difficult, s, static_cast<int>(frames), nullptr, nullptr);
        totalFrames += r.Frames;
        totalScore += r.Score;
        totalErased += r.EraseBlock;
        lost += r.GameOver;
        if (r.LongestChain > bestChain) {
            bestChain = r.LongestChain;
        }
        if (r.Level > bestLevel) {
            bestLevel = r.Level;
        }
        if (!quiet) {
            std::printf("%4lld  %-10u  %6d  %8d  %6d  %5d  %5d  %s\n", g + 1, s, r.Frames, r.Score,
                        r.EraseBlock, r.Level, r.LongestChain, r.GameOver ? "lost" : "limit");
        }
    }
    // The time covers the printing of the rows as well as the play, so --quiet gives the truer
    // speed.
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("total: %lld games (%ld lost), %lld frames, score %lld, erased %lld, "
                "best level %d, longest chain %d\n",
                games, lost, totalFrames, totalScore, totalErased, bestLevel, bestChain);
    std::printf("speed: %.0f frames per second (%.3f s)\n",
                secs > 0 ? static_cast<double>(totalFrames) / secs : 0.0, secs);
    return 0;
}
