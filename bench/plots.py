#!/usr/bin/python3
"""The report's pictures, from the files bench/report.sh collects.

  plots.py ticks TICKS.txt OUT.png       instructions per tick of a whole game
  plots.py frame X86.txt ARM.txt TOTALS OUT.png    where a busy frame goes

TICKS.txt: "tick phase level x86 arm" per line (bench/arm_count.sh).
X86.txt, ARM.txt: "Ir function" per line, callgrind, per frame ("-": no ARM).
TOTALS: "x86=N,arm=N", the whole busy frame on both machines.
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

PHASE_COLOURS = {
    "title": "#dde8f7",
    "config": "#e8ddf7",
    "ready": "#f7f2dd",
    "play": "#ffffff",
    "gameover": "#f7dddd",
    "other": "#eeeeee",
}
BUDGET = 3.3e6  # instructions per 60 Hz frame at 200 MHz


def ticks(src, out):
    rows = [line.split() for line in open(src) if line.strip()]
    n = [int(r[0]) for r in rows]
    x86 = [int(r[3]) for r in rows]
    arm = [int(r[4]) for r in rows]
    fig, ax = plt.subplots(figsize=(11, 5), dpi=100)
    # shade the phases of the game behind the curves
    start = 0
    for i in range(1, len(rows) + 1):
        if i == len(rows) or rows[i][1] != rows[start][1]:
            ph = rows[start][1]
            ax.axvspan(n[start] - 0.5, n[i - 1] + 0.5, color=PHASE_COLOURS.get(ph, "#eeeeee"), lw=0)
            if n[i - 1] - n[start] > 60:
                ax.text((n[start] + n[i - 1]) / 2, 1.6e8, ph, ha="center", va="top", fontsize=9)
            start = i
    levelups = [n[i] for i in range(1, len(rows))
                if rows[i][1] == "play" and rows[i][2] != rows[i - 1][2] and rows[i - 1][1] == "play"]
    for t in levelups:
        ax.axvline(t, color="#999999", lw=0.5, ls=":")
    ax.plot(n, x86, lw=0.8, color="#1f5fbf", label="x86-64 (callgrind)")
    ax.plot(n, arm, lw=0.8, color="#d2691e", label="ARM armhf (qemu-arm, counting plugin)")
    ax.axhline(BUDGET, color="#cc0000", lw=1, ls="--", label="200 MHz at 60 Hz: 3.3 M per tick")
    ax.set_yscale("log")
    ax.set_ylim(1e5, 2e8)
    ax.set_xlim(n[0] - 1, n[-1] + 1)
    ax.set_xlabel("tick (one 60 Hz frame each; dotted lines: level-ups)")
    ax.set_ylabel("instructions per tick (main thread)")
    ax.set_title("Instructions per tick over a whole game: title, config, play, level-ups, game over, title")
    ax.legend(loc="upper right", fontsize=8, framealpha=0.9, bbox_to_anchor=(1.0, 0.92))
    fig.tight_layout()
    fig.savefig(out)


def read_funcs(src):
    rows = []
    for line in open(src):
        parts = line.split(None, 1)
        if len(parts) == 2:
            rows.append((float(parts[0]), parts[1].strip()))
    rows.sort(reverse=True)
    return rows


def func_panel(ax, rows, colour, machine):
    top = rows[:10]
    rest = sum(r[0] for r in rows[10:])
    labels = [name if len(name) <= 48 else name[:45] + "..." for _, name in top] + ["everything else"]
    values = [v for v, _ in top] + [rest]
    ypos = list(range(len(values)))[::-1]
    ax.barh(ypos, [v / 1e3 for v in values], color=colour)
    ax.set_yticks(ypos)
    ax.set_yticklabels(labels, fontsize=8)
    for y, v in zip(ypos, values):
        ax.text(v / 1e3, y, " %.0f k" % (v / 1e3), va="center", fontsize=8)
    ax.set_xlabel("thousand instructions per frame (self cost)")
    ax.set_title("%s, callgrind by function" % machine, fontsize=10)
    ax.set_xlim(0, max(values) / 1e3 * 1.3)


def frame(x86_src, arm_src, totals, out):
    tot = dict(kv.split("=") for kv in totals.split(","))
    panels = [(read_funcs(x86_src), "#1f5fbf", "x86-64")]
    if arm_src != "-":
        panels.append((read_funcs(arm_src), "#d2691e", "ARM armhf (in the qemu-system-arm guest)"))
    ratios = [3] * len(panels) + [1.4]
    fig, axes = plt.subplots(1, len(panels) + 1, figsize=(6 * len(panels) + 4, 5.5), dpi=100,
                             gridspec_kw={"width_ratios": ratios})
    for ax, (rows, colour, machine) in zip(axes, panels):
        func_panel(ax, rows, colour, machine)
    bx = axes[-1]
    names = ["x86-64", "ARM"]
    vals = [float(tot["x86"]) / 1e6, float(tot["arm"]) / 1e6]
    bx.bar(names, vals, color=["#1f5fbf", "#d2691e"])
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
    fig.savefig(out)


def main(argv):
    if len(argv) == 4 and argv[1] == "ticks":
        ticks(argv[2], argv[3])
    elif len(argv) == 6 and argv[1] == "frame":
        frame(argv[2], argv[3], argv[4], argv[5])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
