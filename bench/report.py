#!/usr/bin/python3
"""The figures of bench/run.sh, from the runs it leaves in OUT.

  report.py budget OUT    the handheld budgets on each ARM machine; exit 2 when one is missed
  report.py report OUT    rewrites bench/README.md below its marker, ticks.png and busy_frame.png
  report.py xvfb OUT      the table of the whole program under Xvfb

OUT/MACHINE/LABEL@N/ holds a run's output (log) and counts (cg.out*):
callgrind's files on x86-64, the plugin's ("insns:", "mark: THREAD COUNT")
on ARM.
"""
import glob
import os
import re
import statistics
import subprocess
import sys

BENCH = os.path.dirname(os.path.abspath(__file__))
NAMES = {"x86": "x86-64", "armhf": "armhf", "arm64": "arm64"}
BUDGET_FRAME, BUDGET_TICK = 1.0e6, 1.5e6
SLICE = 3.3e6  # instructions in a 60 Hz frame at 200 MHz
LOAD = 1e7  # without tick_bench's "load" lines: a tick of play over this loads a character picture
BUDGET_CHANGE = 3.3e6  # the character-change tick, once tick_bench names the load ticks


class Runs:
    def __init__(self, out):
        self.out = out
        self.machines = [m for m in NAMES if os.path.isdir(os.path.join(out, m))]

    def dir(self, m, label, n):
        return os.path.join(self.out, m, "%s@%d" % (label, n))

    def log(self, m, label, n):
        return open(os.path.join(self.dir(m, label, n), "log")).read()

    def total(self, m, label, n):
        return total(os.path.join(self.dir(m, label, n), "cg.out"))

    def per(self, m, label, lo, hi):
        return (self.total(m, label, hi) - self.total(m, label, lo)) / (hi - lo)

    def audio(self, m, label):  # instructions per 60 Hz frame of mixed audio
        def run(n):
            kv = dict(w.split("=", 1) for w in self.log(m, label, n).split() if "=" in w)
            return self.total(m, label, n), int(kv["frames"]), int(kv["rate"])
        (a, fa, rate), (b, fb, _) = run(5), run(20)
        return (b - a) * rate / (fb - fa) / 60

    def marks(self, m, label):  # the main thread's counts at its marks
        lines = open(os.path.join(self.dir(m, label, 0), "cg.out")).read().splitlines()
        return [int(w[2]) for w in (x.split() for x in lines) if w[0] == "mark:" and w[1] == "0"]

    def ticks(self, m):  # {tick: count}; tick k lies between marks k and k + 1 (x86: dump k)
        if m == "x86":
            files = glob.glob(os.path.join(self.dir(m, "tick", 0), "cg.out.*"))
            return {int(f.rsplit(".", 1)[1]): total(f) for f in files}
        k = self.marks(m, "tick")
        return {i + 1: k[i + 1] - k[i] for i in range(len(k) - 1)}

    def phases(self, m):
        rows = re.findall(r"^tick (\d+) (\w+) (-?\d+)$", self.log(m, "tick", 0), re.M)
        return {int(t): (ph, int(lv)) for t, ph, lv in rows}

    def rules_pairs(self, m, label):  # cost of each marked frame, less the marks' own
        k = self.marks(m, label)
        base = k[1] - k[0]
        return [k[i + 1] - k[i] - base for i in range(2, len(k) - 1, 2)]


def total(path):
    for line in open(path):
        w = line.split()
        if w and w[0] in ("summary:", "totals:", "insns:"):
            return int(w[1])
    raise SystemExit("report.py: no total in " + path)


def pct(sorted_values, q):
    return sorted_values[max(1, int(len(sorted_values) * q)) - 1]


def tick_figures(r, m):
    cost, phase = r.ticks(m), r.phases(m)
    # "load N start|change|end": the ticks that load pictures, where tick_bench names them
    named = {int(t): k for t, k in re.findall(r"^load (\d+) (\w+)", r.log(m, "tick", 0), re.M)}
    if not named:
        named = {t: "change" for t, c in cost.items() if phase.get(t, ("",))[0] == "play" and c > LOAD}
    kind = lambda k: sorted(cost[t] for t, v in named.items() if v == k and t in cost)  # noqa: E731
    play = sorted(c for t, c in cost.items() if phase.get(t, ("",))[0] == "play" and t not in named)
    title = [c for t, c in cost.items() if phase.get(t, ("",))[0] == "title"]
    return {"play": play, "loads": kind("change"), "start": kind("start"), "end": kind("end"), "title": title,
            "named": "start" in named.values(), "mean": statistics.fmean(play),
            "with_audio": statistics.fmean(play) + r.audio(m, "bgm03.mod+fx4")}


def functions(path, inclusive=False):
    """{function: [Ir, object]} from callgrind_annotate; the same function
    under another name (its recursion levels) counts as one. Functions go
    by name alone: callgrind may credit a routine to the loader's copy of
    it in one run and to the library's in another."""
    text = subprocess.run(["callgrind_annotate", "--inclusive=" + ("yes" if inclusive else "no"),
                           "--threshold=100", path], capture_output=True, text=True, check=True).stdout
    out = {}
    for line in text.splitlines():
        m = re.match(r"^\s*([\d,]+) \(\s*[\d.]+%\)\s+(.*)$", line)
        if not m or "PROGRAM TOTALS" in line:
            continue
        name, obj = m.group(2), ""
        o = re.match(r"^(.*) \[/(?:[^\]]*/)?([^/\]]+)\]$", name)
        if o:
            name, obj = o.group(1), " (%s)" % o.group(2)
        name = re.sub(r"^[^:( ]*:", "", name)
        name = re.sub(r"\([^()]*[*&][^()]*\)", "", name)
        name = re.sub(r"'\d+$", "", name)
        out.setdefault(name, [0, obj])[0] += int(m.group(1).replace(",", ""))
    return out


def per_function(short, long, units, inclusive=False):
    a, b = functions(short, inclusive), functions(long, inclusive)
    rows = [((b[k][0] - a.get(k, [0])[0]) / units, k + b[k][1]) for k in b]
    return sorted(((v, k) for v, k in rows if v >= 500), reverse=True)


def fmt(v):
    if v is None:
        return "-"
    if v >= 1e6:
        return "%.3f M" % (v / 1e6)
    if v >= 1e4:
        return "%.1f k" % (v / 1e3)
    return "%.1f" % v


def budget(r):
    bad = False
    for m in r.machines:
        t = tick_figures(r, m)
        frame, tick, change = r.per(m, "frame", 5, 25), t["with_audio"], t["loads"][-1]
        ok = frame <= BUDGET_FRAME and tick <= BUDGET_TICK and (change <= BUDGET_CHANGE or not t["named"])
        bad |= not ok
        print("run.sh: %s budget: busy frame %.0f (%.0f), tick in play with audio %.0f (%.0f), "
              "character-change tick %.0f (%s): %s" % (m, frame, BUDGET_FRAME, tick, BUDGET_TICK, change,
                                                       "%.0f" % BUDGET_CHANGE if t["named"] else "not yet enforced",
                                                       "met" if ok else "MISSED"))
    return 2 if bad else 0


def table(r):
    ms = r.machines
    arm = [m for m in ms if m != "x86"]
    head = "| figure | " + " | ".join(NAMES[m] for m in ms) + " | " + \
        " | ".join("%s / x86-64" % NAMES[m] for m in arm) + " | goal x86-64 / ARM |"
    rows = [head, "|---|" + "---:|" * (len(ms) + len(arm)) + "---|"]

    def row(label, values, goal=""):
        v = dict(zip(ms, values))
        ratio = ["%.2f" % (v[m] / v["x86"]) if v[m] and v["x86"] else "-" for m in arm]
        rows.append("| %s | %s | %s | %s |" % (label, " | ".join(fmt(v[m]) for m in ms), " | ".join(ratio), goal))

    each = lambda f: [f(m) for m in ms]  # noqa: E731
    side = int(re.search(r"square side (\d+)", r.log("x86", "zoomrot", 10)).group(1))
    t = {m: tick_figures(r, m) for m in ms}
    row("busy frame, 370 sprites (Ir per frame)", each(lambda m: r.per(m, "frame", 5, 25)), "0.6 M / 1.0 M")
    row("frame with every slot off", each(lambda m: r.per(m, "off", 5, 25)))
    row("drawn tick of play: display update + RefreshScreen", each(lambda m: r.per(m, "disp", 40, 140)))
    for kind, goal in (("zoomrot", "15 / 25"), ("zoomrot-rgba", "")):
        row("zoom-rotate 64x64 x1.5 at 30 degrees, %s texture, per pixel of the %dx%d square"
            % ("converted" if kind == "zoomrot" else "RGBA", side, side),
            each(lambda m: r.per(m, kind, 10, 60) / side / side), goal)
        row("the same, per sprite", each(lambda m: r.per(m, kind, 10, 60)))
    rules = {m: r.rules_pairs(m, "rules-each") for m in ms if m != "x86"}
    x86_each = sorted(total(f) for f in glob.glob(os.path.join(r.dir("x86", "rules-each", 0), "cg.out.*")))
    x86_mean = r.total("x86", "rules-mean", 0) / int(re.search(r"frames (\d+)", r.log("x86", "rules-mean", 0)).group(1))
    first = {m: sorted(v[:len(x86_each)]) for m, v in rules.items()}
    first["x86"] = x86_each
    row("rules tick, mean over 200000 frames", [x86_mean] + [statistics.fmean(rules[m]) for m in arm], "5 k")
    for label, q in (("median", 0.5), ("99th percentile", 0.99), ("heaviest", 1.0)):
        row("rules tick in play, %s of %d frames" % (label, len(x86_each)), each(lambda m: pct(first[m], q)))
    worst = worst_frames(r)
    row("rules tick, heaviest hand-laid field", each(lambda m: max(v for _, v in worst[m])), "40 k")
    n = len(t["x86"]["play"])
    row("whole tick in play (input, game, drawing), mean of %d ticks" % n, each(lambda m: t[m]["mean"]))
    for label, q in (("median", 0.5), ("99th percentile", 0.99), ("heaviest", 1.0)):
        row("whole tick in play, " + label, each(lambda m: pct(t[m]["play"], q)))
    row("tick that brings a character picture, heaviest of %d" % len(t["x86"]["loads"]),
        each(lambda m: t[m]["loads"][-1]), "- / 3.3 M")
    if t["x86"]["named"]:
        row("tick that starts a game (parts sheet and first character picture)", each(lambda m: t[m]["start"][-1]))
        row("tick that loads the title picture after a game", each(lambda m: t[m]["end"][-1]))
    row("whole tick at the title, mean of %d" % len(t["x86"]["title"]), each(lambda m: statistics.fmean(t[m]["title"])))
    for k in (1, 2, 3):
        for ext in ("mod", "ogg"):
            f = "bgm0%d.%s" % (k, ext)
            path = os.path.join(os.path.dirname(BENCH), "data", "music", f) if ext == "mod" else \
                re.search(r"music=(\S+)", r.log("x86", f, 5)).group(1)
            row("music %s (%s bytes), mixer per 60 Hz frame" % (f, format(os.path.getsize(path), ",")),
                each(lambda m: r.audio(m, f)))
    row("mixer idle, per frame", each(lambda m: r.audio(m, "idle")))
    for k in (1, 4, 8):
        row("%d effect%s looping, per frame" % (k, "s" if k > 1 else ""), each(lambda m: r.audio(m, "fx%d" % k)))
    row("each effect playing, (8 looping - idle) / 8", each(lambda m: (r.audio(m, "fx8") - r.audio(m, "idle")) / 8))
    row("play music bgm03.mod + 4 effects, per frame", each(lambda m: r.audio(m, "bgm03.mod+fx4")))
    row("play music as OGG bgm03.ogg + 4 effects, per frame", each(lambda m: r.audio(m, "bgm03.ogg+fx4")))
    row("whole tick in play incl. audio (tick mean + music and 4 effects)", each(lambda m: t[m]["with_audio"]),
        "- / 1.5 M")
    row("99th-percentile tick in play incl. the same audio",
        each(lambda m: pct(t[m]["play"], 0.99) + r.audio(m, "bgm03.mod+fx4")), "- / 1.5 M")
    heap = {m: re.search(r"heap at tick (\d+): malloc held (\d+) KiB, in use (\d+) KiB; Private_Dirty (-?\d+)",
                         r.log(m, "-heap", 0)).groups() for m in ms}
    for i, label in ((1, "held by malloc (mallinfo2 arena + hblkhd)"), (2, "in use (uordblks + hblkhd)")):
        v = {m: int(heap[m][i]) for m in ms}
        rows.append("| heap at tick %s (1000th of play): %s | %s | %s | |" % (
            heap["x86"][0], label, " | ".join("%d KiB" % v[m] for m in ms),
            " | ".join("%.2f" % (v[m] / v["x86"]) for m in arm)))
    rows.append("| Private_Dirty of the whole process then (smaps_rollup, native x86-64 run) | %s KiB | %s | %s | 4 MB / - |"
                % (heap["x86"][3], " | ".join("-" for _ in arm), " | ".join("-" for _ in arm)))
    sec = {m: 60 * t[m]["with_audio"] for m in ms}
    rows.append("| whole game second, 60 ticks with audio | %s | %s | |" % (
        " | ".join("%s (%.1f %% of 200 M)" % (fmt(sec[m]), 100 * sec[m] / 2e8) for m in ms),
        " | ".join("%.2f" % (sec[m] / sec["x86"]) for m in arm)))
    return rows, t, worst


def compat_table(r, out):
    """The handheld port's way beside the classic one: the same ARM programs
    on sdl12-compat over SDL 2, with SDL 2's dummy video and disk audio."""
    pairs = [(m, m + "-compat") for m in ("armhf", "arm64") if os.path.isdir(os.path.join(r.out, m + "-compat"))]
    if not pairs:
        return []
    t = {m: tick_figures(r, m) for pair in pairs for m in pair}
    libs = open(os.path.join(out, "compat.txt")).read().split() if os.path.exists(os.path.join(out, "compat.txt")) else []
    rows = ["## ARM through sdl12-compat and SDL 2, as the PortMaster port runs", "",
            "The same ARM programs as above with `LD_LIBRARY_PATH` on the root's sdl12-compat (%s), so that "
            "SDL 1.2's calls go through SDL 2's dummy video and disk audio drivers." % ", ".join(libs or ["Debian 12's"]),
            "", "| figure | " + " | ".join("%s classic | %s compat | compat / classic" % (a, a) for a, _ in pairs) + " |",
            "|---|" + "---:|---:|---:|" * len(pairs)]

    def row(label, f):
        cells = []
        for a, c in pairs:
            va, vc = f(a), f(c)
            cells += [fmt(va), fmt(vc), "%.2f" % (vc / va) if va else "-"]
        rows.append("| %s | %s |" % (label, " | ".join(cells)))

    row("busy frame, 370 sprites (Ir per frame)", lambda m: r.per(m, "frame", 5, 25))
    row("whole tick in play (input, game, drawing), mean", lambda m: t[m]["mean"])
    row("whole tick in play, median", lambda m: pct(t[m]["play"], 0.5))
    row("whole tick in play, 99th percentile", lambda m: pct(t[m]["play"], 0.99))
    row("play music bgm03.mod + 4 effects, per frame", lambda m: r.audio(m, "bgm03.mod+fx4"))
    row("whole tick in play incl. audio", lambda m: t[m]["with_audio"])
    return rows


def worst_frames(r):
    """Each hand-laid heavy rules frame, in the order the benchmark lays them."""
    x86 = []
    for f in sorted(glob.glob(os.path.join(r.dir("x86", "rules-worst", 0), "cg.out.*")),
                    key=lambda f: int(f.rsplit(".", 1)[1])):
        name = re.search(r"^desc: Trigger: Client Request: (.*)$", open(f).read(), re.M).group(1)
        x86.append((name, total(f)))
    out = {"x86": x86}
    for m in r.machines:
        if m != "x86":
            out[m] = list(zip([n for n, _ in x86], r.rules_pairs(m, "rules-worst")))
    return out


def ticks_picture(r, t, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    colours = {"title": "#dde8f7", "config": "#e8ddf7", "ready": "#f7f2dd", "play": "#ffffff",
               "gameover": "#f7dddd", "other": "#eeeeee"}
    lines = {"x86": ("#1f5fbf", "x86-64 (callgrind)"), "armhf": ("#d2691e", "armhf (qemu-arm, counting plugin)"),
             "arm64": ("#2e8b57", "arm64 (qemu-aarch64, counting plugin)")}
    phase = r.phases("x86")
    cost = {m: r.ticks(m) for m in r.machines}
    n = sorted(k for k in phase if all(k in cost[m] for m in r.machines))
    fig, ax = plt.subplots(figsize=(11, 5), dpi=100)
    start = 0
    for i in range(1, len(n) + 1):  # the phases of the game behind the curves
        if i == len(n) or phase[n[i]][0] != phase[n[start]][0]:
            ph = phase[n[start]][0]
            ax.axvspan(n[start] - 0.5, n[i - 1] + 0.5, color=colours.get(ph, "#eeeeee"), lw=0)
            if n[i - 1] - n[start] > 60:
                ax.text((n[start] + n[i - 1]) / 2, 1.6e8, ph, ha="center", va="top", fontsize=9)
            start = i
    for a, b in zip(n, n[1:]):
        if phase[a][0] == phase[b][0] == "play" and phase[a][1] != phase[b][1]:
            ax.axvline(b, color="#999999", lw=0.5, ls=":")
    for m in sorted(r.machines, key=lambda m: m == "x86"):  # x86-64 on top: arm64 lies close to it
        ax.plot(n, [cost[m][k] for k in n], lw=0.8, color=lines[m][0], label=lines[m][1])
    ax.axhline(SLICE, color="#cc0000", lw=1, ls="--", label="200 MHz at 60 Hz: 3.3 M per tick")
    ax.set_yscale("log")
    ax.set_ylim(1e5, 2e8)
    ax.set_xlim(n[0] - 1, n[-1] + 1)
    ax.set_xlabel("tick (one 60 Hz frame each; dotted lines: level-ups)")
    ax.set_ylabel("instructions per tick (main thread)")
    ax.set_title("Instructions per tick over a whole game: title, config, play, level-ups, game over, title")
    ax.legend(loc="upper right", fontsize=8, framealpha=0.9, bbox_to_anchor=(1.0, 0.92))
    fig.tight_layout()
    fig.savefig(path)


def frame_picture(panels, totals, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, axes = plt.subplots(1, len(panels) + 1, figsize=(6 * len(panels) + 4, 5.5), dpi=100,
                             gridspec_kw={"width_ratios": [3] * len(panels) + [1.4]})
    for ax, (rows, colour, title) in zip(axes, panels):
        values = [v for v, _ in rows[:10]] + [sum(v for v, _ in rows[10:])]
        labels = [k if len(k) <= 48 else k[:45] + "..." for _, k in rows[:10]] + ["everything else"]
        y = list(range(len(values)))[::-1]
        ax.barh(y, [v / 1e3 for v in values], color=colour)
        ax.set_yticks(y)
        ax.set_yticklabels(labels, fontsize=8)
        for yy, v in zip(y, values):
            ax.text(v / 1e3, yy, " %.0f k" % (v / 1e3), va="center", fontsize=8)
        ax.set_xlabel("thousand instructions per frame (self cost)")
        ax.set_title(title + ", callgrind by function", fontsize=10)
        ax.set_xlim(0, max(values) / 1e3 * 1.3)
    bx = axes[-1]
    names, vals = [NAMES[m] for m in totals], [v / 1e6 for v in totals.values()]
    bx.bar(names, vals, color=["#1f5fbf", "#d2691e", "#2e8b57"][:len(vals)])
    for i, v in enumerate(vals):
        bx.text(i, v, "%.3f M" % v, ha="center", va="bottom", fontsize=9)
    bx.axhline(1.0, color="#cc0000", ls="--", lw=1, label="ARM budget 1.0 M")
    bx.axhline(0.6, color="#555555", ls=":", lw=1, label="x86-64 goal 0.6 M")
    bx.legend(loc="upper left", fontsize=7)
    bx.set_ylabel("million instructions per frame")
    bx.set_title("whole frame", fontsize=10)
    bx.set_ylim(0, max(vals + [1.0]) * 1.35)
    fig.suptitle("Where a busy frame (370 sprites) goes")
    fig.tight_layout()
    fig.savefig(path)


def report(r, out):
    rows, t, worst = table(r)
    md = ["## ARM and x86-64 side by side", ""] + rows + [""]
    md.append("how: per-unit figures are the difference of two runs (frames 5 and 25, display 40 and 140, "
              "zoom-rotate 10 and 60 sprites, audio 5 and 20 s mixed flat out by the disk driver, divided by the "
              "frames actually mixed; per audio second is 60 times the per-frame figure); ticks: tick_bench "
              "3000 ticks with a mark at each, main thread only, phases as tick_bench prints them; rules: "
              "rules_frame_bench, a pair of marks around each frame less the marks' own cost on ARM, one "
              "callgrind dump per frame on x86-64; whole tick with audio = mean tick in play (no picture load) + "
              "bgm03.mod with 4 effects. ARM: Debian armhf (armv7-a, Thumb-2, VFPv3-D16) under qemu-arm -cpu "
              "cortex-a15, Debian arm64 (armv8-a) under qemu-aarch64 -cpu cortex-a53.")
    md += [""] + compat_table(r, out)
    md += ["", "![Instructions per tick over a whole game, every machine](ticks.png)", "",
           "![Where a busy frame goes, callgrind per function; whole frame on every machine](busy_frame.png)", ""]
    x86f = per_function(*(os.path.join(r.dir("x86", "frame", n), "cg.out") for n in (5, 25)), 20)
    panels = [(x86f, "#1f5fbf", "x86-64")]
    listing = ["x86-64:"] + ["%.0f %s" % (v, k) for v, k in x86f[:15]]
    g5, g25 = (os.path.join(out, "guest", "cg.%d" % n) for n in (5, 25))
    if os.path.getsize(g25) > 0:
        armf = per_function(g5, g25, 20)
        panels.append((armf, "#d2691e", "armhf (in the qemu-system-arm guest)"))
        listing += ["armhf (callgrind in the qemu-system-arm guest):"] + ["%.0f %s" % (v, k) for v, k in armf[:15]]
        listing.append("armhf busy frame under callgrind in the guest: %.0f Ir per frame" % ((total(g25) - total(g5)) / 20))
    else:
        listing.append("armhf: the guest did not finish: " + open(os.path.join(out, "guest.log")).read().strip())
    totals = {m: r.per(m, "frame", 5, 25) for m in r.machines}
    md += ["Busy frame by function, callgrind self cost per frame:", "", "```"] + listing + ["```", ""]
    disp = per_function(*(os.path.join(r.dir("x86", "disp", n), "cg.out") for n in (40, 140)), 100, True)
    incl = {k.split(" (")[0]: v for v, k in disp}
    md += ["Display of play, x86-64, callgrind inclusive cost per frame: display update "
           "(`TPuzzleDisp_DispField`) %.0f (budget 60,000); update + RefreshScreen (`bench_disp_frame`) %.0f "
           "(budget 1,100,000); %s." % (incl["TPuzzleDisp_DispField"], incl["bench_disp_frame"],
                                       re.search(r"^frames.*$", r.log("x86", "disp", 140), re.M).group(0)), ""]
    md += ["Rules, the hand-laid heaviest fields, instructions per frame:", "", "| field | " +
           " | ".join(NAMES[m] for m in r.machines) + " |", "|---|" + "---:|" * len(r.machines)]
    for i, (name, _) in enumerate(worst["x86"]):
        md.append("| %s | %s |" % (name, " | ".join("%d" % worst[m][i][1] for m in r.machines)))
    md += ["", "## Whole program", "", "### Resident memory (bench/soak, /proc/self/statm, at every game end "
           "after malloc_trim(0))", "", "```"]
    md += [x for x in open(os.path.join(out, "soak.txt")).read().splitlines() if re.match(r"^soak: (game \d+ |seed)", x)]
    md += ["```", "", open(os.path.join(out, "resident.txt")).read().splitlines()[0] + " (frame_bench, no mixer)", ""]
    md += ["### Under Xvfb (x11 driver, dummy audio, 60 fps as the game paces itself)", ""] + xvfb(out) + [""]
    md += ["### Program sizes (Release, cross-built)", "", "| machine | program | bytes | stripped |", "|---|---|---:|---:|"]
    for line in open(os.path.join(out, "sizes.txt")):
        a, b, size, stripped = line.split()
        md.append("| %s | %s | %s | %s |" % (a, b, format(int(size), ","), format(int(stripped), ",")))
    md += ["", "`sh bench/run.sh` took %s s." % open(os.path.join(out, "seconds")).read().strip()]
    readme = os.path.join(BENCH, "README.md")
    text = open(readme).read().splitlines()
    keep = next((i for i, x in enumerate(text) if x.startswith("<!-- Everything below is written by")), len(text))
    text = text[:keep] + ["<!-- Everything below is written by bench/run.sh. -->", ""] + md
    open(readme, "w").write("\n".join(text) + "\n")
    ticks_picture(r, t, os.path.join(BENCH, "ticks.png"))
    frame_picture(panels, totals, os.path.join(BENCH, "busy_frame.png"))


def xvfb(out):
    start, phases = {}, {}
    for line in open(os.path.join(out, "xvfb.txt")):
        w = line.split()
        if w[0] == "startup":
            start.setdefault(w[1], []).append(int(w[2]))
        else:
            phases.setdefault((w[0][:-1], w[2], w[1]), {})[w[0][-1]] = [int(x) for x in w[3:]]
    md = ["| program | phase | start-up to first drawn frame, median of 10 (min-max) | CPU share of one core | "
          "wake-ups/s | threads | Private_Dirty | VmRSS |", "|---|---|---:|---:|---:|---:|---:|---:|"]
    for (ph, prog) in sorted({(k[0], k[1]) for k in phases}, key=lambda k: (k[1], k[0] != "title")):
        runs = [v for k, v in phases.items() if k[:2] == (ph, prog)]
        med = lambda f: statistics.median(f(v["0"], v["1"]) for v in runs)  # noqa: E731
        ms = lambda a, b: (b[0] - a[0]) / 1e6  # noqa: E731
        s = sorted(start[prog])
        md.append("| %s | %s | %s | %.2f %% | %.0f | %d | %d KiB | %d KiB |" % (
            prog if os.path.relpath(prog, os.path.dirname(BENCH)).startswith("..") else
            os.path.relpath(prog, os.path.dirname(BENCH)), ph, "%.0f ms (%d-%d)" % (statistics.median(s), s[0], s[-1]) if ph == "title" else "",
            med(lambda a, b: 100 * (b[1] - a[1]) * 1000 / b[6] / ms(a, b)),
            med(lambda a, b: (b[2] - a[2]) * 1000 / ms(a, b)), med(lambda a, b: b[3]),
            med(lambda a, b: b[4]), med(lambda a, b: b[5])))
    md += ["", "medians of %d runs of %s s per phase, every program at once" %
           (len({k[2] for k in phases}), os.environ.get("XVFB_SECONDS", "10"))]
    return md


def main(argv):
    if len(argv) != 3 or argv[1] not in ("budget", "report", "xvfb"):
        sys.stderr.write(__doc__)
        return 2
    if argv[1] == "xvfb":
        print("\n".join(xvfb(argv[2])))
        return 0
    r = Runs(argv[2])
    if argv[1] == "budget":
        return budget(r)
    report(r, argv[2])
    return budget(r)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
