/* Preloaded into the game by the port test. It watches the game's presents
 * (SDL_UpdateRect and SDL_Flip of SDL 1.2) and, set by the environment:
 *   PORTEST_FIRST=FILE  writes the boot-clock time of the first present to
 *                       FILE, and a line on standard error;
 *   PORTEST_SHOT=N      holds the game's clock still (SDL_GetTicks advances
 *   PORTEST_SHOT_FILE=F only by the main thread's SDL_Delay), so that every
 *                       drawn frame runs exactly one logic tick however slow
 *                       the machine, and saves the screen of present N as the
 *                       BMP file F. Classic SDL's own audio thread waits
 *                       through SDL_Delay too; its waits do not count.
 * The same source is built for the stand-in firmware's ARM and for the
 * native build, so both pictures show the same tick. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Surface SDL_Surface;
typedef struct SDL_RWops SDL_RWops;

static unsigned long presents;
static int shot_at = -1;
static int clock_held;
static uint32_t held_ticks;
static int started;

static void *next(const char *name)
{
    void *f = dlsym(RTLD_NEXT, name);
    if (!f) {
        fprintf(stderr, "present_hook: %s not found\n", name);
        abort();
    }
    return f;
}

static void start(void)
{
    if (started)
        return;
    started = 1;
    const char *n = getenv("PORTEST_SHOT");
    if (n && *n) {
        shot_at = atoi(n);
        clock_held = 1;
        held_ticks = ((uint32_t(*)(void))next("SDL_GetTicks"))();
    }
}

static void presented(SDL_Surface *screen)
{
    start();
    presents++;
    if (presents == 1) {
        struct timespec t;
        clock_gettime(CLOCK_BOOTTIME, &t);
        double s = (double)t.tv_sec + (double)t.tv_nsec / 1e9;
        fprintf(stderr, "present_hook: first frame at %.3f s\n", s);
        const char *f = getenv("PORTEST_FIRST");
        FILE *out = f && *f ? fopen(f, "w") : NULL;
        if (out) {
            fprintf(out, "%.3f\n", s);
            fclose(out);
        }
    }
    if (shot_at > 0 && presents == (unsigned long)shot_at) {
        const char *f = getenv("PORTEST_SHOT_FILE");
        SDL_RWops *(*from_file)(const char *, const char *) =
            (SDL_RWops * (*)(const char *, const char *)) next("SDL_RWFromFile");
        int (*save)(SDL_Surface *, SDL_RWops *, int) =
            (int (*)(SDL_Surface *, SDL_RWops *, int))next("SDL_SaveBMP_RW");
        SDL_RWops *rw = from_file(f && *f ? f : "shot.bmp", "wb");
        if (!rw || save(screen, rw, 1) != 0)
            fprintf(stderr, "present_hook: the screenshot could not be saved\n");
        else
            fprintf(stderr, "present_hook: present %d saved\n", shot_at);
    }
}

void SDL_UpdateRect(SDL_Surface *screen, int32_t x, int32_t y, uint32_t w, uint32_t h)
{
    static void (*real)(SDL_Surface *, int32_t, int32_t, uint32_t, uint32_t);
    if (!real)
        real = (void (*)(SDL_Surface *, int32_t, int32_t, uint32_t, uint32_t))next("SDL_UpdateRect");
    presented(screen);
    real(screen, x, y, w, h);
}

int SDL_Flip(SDL_Surface *screen)
{
    static int (*real)(SDL_Surface *);
    if (!real)
        real = (int (*)(SDL_Surface *))next("SDL_Flip");
    presented(screen);
    return real(screen);
}

uint32_t SDL_GetTicks(void)
{
    static uint32_t (*real)(void);
    if (!real)
        real = (uint32_t(*)(void))next("SDL_GetTicks");
    start();
    return clock_held ? held_ticks : real();
}

void SDL_Delay(uint32_t ms)
{
    static void (*real)(uint32_t);
    if (!real)
        real = (void (*)(uint32_t))next("SDL_Delay");
    start();
    if (clock_held && syscall(SYS_gettid) == getpid())
        held_ticks += ms;
    real(ms);
}
