// Renders three scenes of a recorded game headlessly to BMP files: the
// title with its prompt shown, a moment of play, and the game-over screen
// with its letters at rest. tools/screenshots.sh turns them into PNGs.
//
//   screenshot_scenes DATADIR REPLAY OUTDIR
//
// With --staged it plays a short scripted session instead, for looking at
// the art a player meets: the title with each difficulty, the config
// screen with each layout, and the free cursor over each character picture.
//
//   screenshot_scenes --staged DATADIR OUTDIR
#include <SDL.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "puz_trial.h"
#include "sheet_map.h"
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

// Presses `mask` for one tick, then lets go for `rest` ticks.
void Press(replay::Run &run, uint32_t mask, int rest = 3)
{
    run.Tick(mask);
    for (int i = 0; i < rest; i++) {
        run.Tick(0);
    }
}

// Ticks with nothing pressed until `done` holds, at most `limit` ticks.
template <class Done> bool WaitFor(replay::Run &run, Done done, int limit = 2000)
{
    for (int i = 0; i < limit; i++) {
        if (done()) {
            return true;
        }
        run.Tick(0);
    }
    return done();
}

int Staged(const std::string &outdir)
{
    replay::Run run;
    if (!run.Ok() || !run.Screen()->Screen) {
        std::fprintf(stderr, "no headless screen\n");
        return 1;
    }
    TGameMain *gm = run.Game();
    auto prompt_shown = [&] {
        TGameSprite *prompt = TGameScreen_GetSprite(run.Screen(), 2);
        return gm->step == TitleMain && prompt && prompt->DispSw == 1;
    };
    bool ok = WaitFor(run, prompt_shown) && Save(run.Screen(), outdir + "/title_easy.bmp");
    Press(run, PadRight, 0);
    ok = ok && gm->level == LevelHard && WaitFor(run, prompt_shown) &&
         Save(run.Screen(), outdir + "/title_hard.bmp");
    Press(run, PadLeft);
    // the config screen, standard layout, then reversed once the panel has
    // slid, and back to standard before leaving
    Press(run, PadButton7, 8);
    ok = ok && gm->step == ConfigMain && Save(run.Screen(), outdir + "/config_standard.bmp");
    Press(run, PadButton7, 20);
    ok = ok && gm->control_reverse == 1 && Save(run.Screen(), outdir + "/config_reversed.bmp");
    Press(run, PadButton7, 20);
    Press(run, PadButton6);
    // a game: the cursor goes up off the stack, over the character, and
    // the picture of every band of levels is put in turn behind it
    ok = ok && WaitFor(run, [&] { return gm->step == TitleIn; });
    Press(run, PadButton0);
    ok = ok && WaitFor(run, prompt_shown);
    Press(run, PadButton0);
    ok = ok && WaitFor(run, [&] { return gm->puzzle && gm->puzzle->step == TGame; });
    const TPuzzleBase *b = replay::BaseOf(gm);
    for (int i = 0; ok && i < 8 && b->UA.Y < 5; i++) {
        Press(run, PadUp, 1);
    }
    for (int i = 0; ok && i < 8 && b->UA.X > 3; i++) {
        Press(run, PadLeft, 1);
    }
    for (int pic = 0; ok && pic < CharaPictures; pic++) {
        if (pic > 0) {
            ChangeCharacter(gm->puzzle, 1 + 5 * pic); // the level at which picture `pic` comes
        }
        run.Tick(0);
        ok = b->UA.HaveBlock == 0 &&
             Save(run.Screen(), outdir + "/cursor_chara" + std::to_string(pic + 1) + ".bmp");
    }
    if (!ok) {
        std::fprintf(stderr, "the staged session did not reach every scene\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == "--staged") {
        const std::string staged_out = Absolute(argv[3]);
        if (chdir(argv[2]) != 0) {
            std::fprintf(stderr, "cannot enter %s\n", argv[2]);
            return 1;
        }
        return Staged(staged_out);
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DATADIR REPLAY OUTDIR\n       %s --staged DATADIR OUTDIR\n", argv[0],
                     argv[0]);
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
