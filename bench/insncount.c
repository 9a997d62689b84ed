/* insncount.c - TCG plugin for qemu-user that counts every guest instruction
   executed (all threads) and prints "insns: N" at exit, or writes it to
   out=FILE. Debian 12's dynamic qemu-user (qemu-arm, qemu-aarch64) loads
   plugins; qemu-user-static does not ("qemu: unknown option 'plugin'").
   Only the version-1 plugin API is used and declared here, so no QEMU
   headers are needed:
     gcc -O2 -fPIC -shared -o insncount.so insncount.c
     qemu-arm -cpu cortex-a15 -L ARMROOT -plugin ./insncount.so[,out=FILE] PROGRAM ARGS
   (bench/run.sh does this for both ARM machines)
   Each translated block adds its instruction count when it starts, with an
   atomic add because qemu-user runs guest threads in parallel.

   Marks: a program may call prctl(MarkOption, ...) (see bench/bench_mark.h);
   the plugin then notes the instruction count of the calling thread so
   far, and the file gets one "mark: THREAD COUNT" line per call after the
   total. The difference of two marks of one thread is what that thread ran
   between them, whatever the other threads (the audio mixer) did. A svc
   ends its translated block, so the count at the call is exact. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef uint64_t qemu_plugin_id_t;
struct qemu_plugin_tb;
enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS };
typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t, struct qemu_plugin_tb *);
typedef void (*qemu_plugin_vcpu_udata_cb_t)(unsigned int, void *);
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t, void *);
typedef void (*qemu_plugin_vcpu_syscall_cb_t)(qemu_plugin_id_t, unsigned int, int64_t, uint64_t, uint64_t,
                                              uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t);
void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t, qemu_plugin_vcpu_tb_trans_cb_t);
void qemu_plugin_register_vcpu_tb_exec_cb(struct qemu_plugin_tb *, qemu_plugin_vcpu_udata_cb_t,
                                          enum qemu_plugin_cb_flags, void *);
void qemu_plugin_register_vcpu_syscall_cb(qemu_plugin_id_t, qemu_plugin_vcpu_syscall_cb_t);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t, qemu_plugin_udata_cb_t, void *);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb *);
void qemu_plugin_outs(const char *);

__attribute__((visibility("default"))) int qemu_plugin_version = 1;

enum { MaxThreads = 256 };
/* __NR_prctl of the ARM EABI and of aarch64 (the generic table) */
enum { ArmPrctl = 172, Aarch64Prctl = 167 };
static int64_t prctl_number = ArmPrctl;
static const uint64_t MarkOption = 0x42574147u; /* no prctl option has this number */

static uint64_t insns;
static uint64_t per_thread[MaxThreads];
static char out[1024];

struct mark {
    unsigned int thread;
    uint64_t count;
};
static struct mark *marks;
static size_t nmarks, capmarks;

static void tb_exec(unsigned int vcpu, void *n)
{
    const uint64_t k = (uint64_t)(uintptr_t)n;
    __atomic_add_fetch(&insns, k, __ATOMIC_RELAXED);
    if (vcpu < MaxThreads) {
        /* only this thread writes its own entry */
        per_thread[vcpu] += k;
    }
}

static void tb_trans(qemu_plugin_id_t id, struct qemu_plugin_tb *tb)
{
    (void)id;
    qemu_plugin_register_vcpu_tb_exec_cb(tb, tb_exec, QEMU_PLUGIN_CB_NO_REGS,
                                         (void *)(uintptr_t)qemu_plugin_tb_n_insns(tb));
}

static void on_syscall(qemu_plugin_id_t id, unsigned int vcpu, int64_t num, uint64_t a1, uint64_t a2,
                       uint64_t a3, uint64_t a4, uint64_t a5, uint64_t a6, uint64_t a7, uint64_t a8)
{
    (void)id, (void)a2, (void)a3, (void)a4, (void)a5, (void)a6, (void)a7, (void)a8;
    if (num != prctl_number || (a1 & 0xFFFFFFFFu) != MarkOption || vcpu >= MaxThreads) {
        return;
    }
    /* Marks come from one thread at a time in the benchmarks; a lock-free
       append would only matter if two threads marked at once. */
    if (nmarks == capmarks) {
        const size_t cap = capmarks ? capmarks * 2 : 4096;
        struct mark *m = realloc(marks, cap * sizeof *m);
        if (!m) {
            return;
        }
        marks = m;
        capmarks = cap;
    }
    marks[nmarks].thread = vcpu;
    marks[nmarks].count = per_thread[vcpu];
    nmarks++;
}

static void at_exit(qemu_plugin_id_t id, void *p)
{
    (void)id;
    (void)p;
    char line[96];
    snprintf(line, sizeof line, "insns: %llu\n",
             (unsigned long long)__atomic_load_n(&insns, __ATOMIC_RELAXED));
    FILE *f = out[0] ? fopen(out, "w") : NULL;
    if (f) {
        fputs(line, f);
        for (unsigned int t = 0; t < MaxThreads; t++) {
            if (per_thread[t]) {
                fprintf(f, "thread: %u %llu\n", t, (unsigned long long)per_thread[t]);
            }
        }
        for (size_t i = 0; i < nmarks; i++) {
            fprintf(f, "mark: %u %llu\n", marks[i].thread, (unsigned long long)marks[i].count);
        }
        fclose(f);
    } else {
        qemu_plugin_outs(line);
    }
}

__attribute__((visibility("default")))
int qemu_plugin_install(qemu_plugin_id_t id, const void *info, int argc, char **argv)
{
    /* qemu_info_t opens with the guest's name ("arm", "aarch64") */
    const char *target = *(const char *const *)info;
    if (target && strcmp(target, "aarch64") == 0) {
        prctl_number = Aarch64Prctl;
    }
    for (int i = 0; i < argc; i++) {
        if (strncmp(argv[i], "out=", 4) != 0) {
            fprintf(stderr, "insncount: unknown argument %s\n", argv[i]);
            return -1;
        }
        snprintf(out, sizeof out, "%s", argv[i] + 4);
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, tb_trans);
    qemu_plugin_register_vcpu_syscall_cb(id, on_syscall);
    qemu_plugin_register_atexit_cb(id, at_exit, NULL);
    return 0;
}
