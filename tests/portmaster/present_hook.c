/* Preloaded into the game by the port test. It watches the game's presents
 * (SDL_UpdateRect and SDL_Flip of SDL 1.2) and, set by the environment:
 *   PORTEST_FIRST=FILE   writes the boot-clock time of the first present to
 *                        FILE, and a line on standard error;
 *   PORTEST_SHOTS="N..." holds the game's clock still from 0 (SDL_GetTicks
 *   PORTEST_SHOT_DIR=D   advances only by the main thread's SDL_Delay), so
 *                        that every drawn frame runs exactly one logic tick
 *                        however slow the machine and a game's random seed
 *                        is the same everywhere; the main thread's waits
 *                        take no time. It saves the screen of each present
 *                        N as D/shot-N.bmp. Classic SDL's own audio thread
 *                        waits through SDL_Delay too; its waits count
 *                        neither way.
 *   PORTEST_KEYS="N:SYM:down|up..."  pushes a key event before present N.
 * The same source is built for the stand-in firmware's ARM and for the
 * native build, so both pictures show the same tick. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Surface SDL_Surface;
typedef struct SDL_RWops SDL_RWops;

/* SDL 1.2's keyboard event, as far as a pushed one needs it. */
struct KeyEvent {
    uint8_t type, which, state;
    struct {
        uint8_t scancode;
        int32_t sym, mod;
        uint16_t unicode;
    } keysym;
    uint8_t rest[32];
};
enum { KeyDown = 2, KeyUp = 3 };

static unsigned long presents;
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
    const char *n = getenv("PORTEST_SHOTS");
    clock_held = n && *n;
}

/* Whether N is among the numbers of the list TEXT. */
static int listed(const char *text, unsigned long n)
{
    char *end;
    for (const char *p = text; p && *p; p = end) {
        unsigned long v = strtoul(p, &end, 10);
        if (end == p)
            return 0;
        if (v == n)
            return 1;
        end += strspn(end, " ,");
    }
    return 0;
}

static void push_keys(unsigned long n)
{
    const char *keys = getenv("PORTEST_KEYS");
    int (*push)(void *) = NULL;
    for (const char *p = keys; p && *p;) {
        unsigned long at;
        int sym, len = 0;
        char how[8] = "";
        if (sscanf(p, "%lu:%d:%7[a-z]%n", &at, &sym, how, &len) != 3 || len == 0)
            return;
        p += len;
        p += strspn(p, " ,");
        if (at != n)
            continue;
        struct KeyEvent e;
        memset(&e, 0, sizeof e);
        e.type = strcmp(how, "up") == 0 ? KeyUp : KeyDown;
        e.state = e.type == KeyDown;
        e.keysym.sym = sym;
        if (!push)
            push = (int (*)(void *))next("SDL_PushEvent");
        if (push(&e) != 0)
            fprintf(stderr, "present_hook: the key event could not be pushed\n");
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
    if (clock_held && listed(getenv("PORTEST_SHOTS"), presents)) {
        const char *d = getenv("PORTEST_SHOT_DIR");
        char name[4096];
        snprintf(name, sizeof name, "%s/shot-%lu.bmp", d && *d ? d : ".", presents);
        SDL_RWops *(*from_file)(const char *, const char *) =
            (SDL_RWops * (*)(const char *, const char *)) next("SDL_RWFromFile");
        int (*save)(SDL_Surface *, SDL_RWops *, int) =
            (int (*)(SDL_Surface *, SDL_RWops *, int))next("SDL_SaveBMP_RW");
        SDL_RWops *rw = from_file(name, "wb");
        if (!rw || save(screen, rw, 1) != 0)
            fprintf(stderr, "present_hook: present %lu could not be saved\n", presents);
        else
            fprintf(stderr, "present_hook: present %lu saved\n", presents);
    }
    push_keys(presents);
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
    if (clock_held && syscall(SYS_gettid) == getpid()) {
        held_ticks += ms;
        return;
    }
    real(ms);
}
