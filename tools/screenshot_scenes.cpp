// Renders three scenes of a recorded game headlessly to BMP files: the
// title with its prompt shown, a moment of play, and the game-over screen
// with its letters at rest. tools/screenshots.sh turns them into PNGs.
//
//   screenshot_scenes DATADIR REPLAY OUTDIR
#include <SDL.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/replay_runner.h"

namespace {

std::string Absolute(const char *path)
{
    char buf[PATH_MAX];
    if (realpath(path, buf) == nullptr) {
        return path;
    }
    return buf;
}

bool Save(TGameScreen *scr, const std::string &file)
{
    // A refresh leaves the surface cleared; draw once more and keep it.
    TGameScreen_RefreshScreen(scr);
    TGameScreen_DispScreen(scr);
    if (SDL_SaveBMP(scr->Screen, file.c_str()) != 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), SDL_GetError());
        return false;
    }
    std::printf("%s\n", file.c_str());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DATADIR REPLAY OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string replay_file = Absolute(argv[2]);
    const std::string outdir = Absolute(argv[3]);
    std::vector<uint32_t> masks;
    if (!replay::Load(replay_file, masks)) {
        std::fprintf(stderr, "cannot read %s\n", replay_file.c_str());
        return 1;
    }
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", argv[1]);
        return 1;
    }
    replay::Run run;
    if (!run.Ok() || !run.Screen()->Screen) {
        std::fprintf(stderr, "no headless screen\n");
        return 1;
    }
    bool title = false, play = false, over = false;
    int play_ticks = 0;
    int flash_ticks = 0;
    for (uint32_t m : masks) {
        run.Tick(m);
        TGameMain *gm = run.Game();
        TGameSprite *prompt = TGameScreen_GetSprite(run.Screen(), 2);
        if (!title && (gm->step == TitleMain || gm->step == TitleStart) && prompt && prompt->DispSw == 1) {
            title = Save(run.Screen(), outdir + "/title.bmp");
        }
        const TPuzzleBase *b = replay::BaseOf(gm);
        if (!b) {
            continue;
        }
        if (gm->puzzle->step == TGame) {
            play_ticks++;
        }
        // A line flashing, once the game is under way.
        if (!play && gm->puzzle->step == TGame && play_ticks > 2000 && b->GameStep == STEP_LINEFLASH) {
            flash_ticks++;
            if (flash_ticks == 8) {
                play = Save(run.Screen(), outdir + "/play.bmp");
            }
        }
        if (!over && gm->puzzle->step == TGameover && gm->puzzle->readytimer == 170) {
            over = Save(run.Screen(), outdir + "/gameover.bmp");
        }
        if (title && play && over) {
            break;
        }
    }
    if (!(title && play && over)) {
        std::fprintf(stderr, "the replay did not reach every scene (title %d, play %d, game over %d)\n",
                     title, play, over);
        return 1;
    }
    return 0;
}
