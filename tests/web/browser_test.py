#!/usr/bin/python3
"""The browser build in a real headless browser, served from 127.0.0.1.

  browser_test.py WEB_BUILD NATIVE_FRAMES DATA_DIR OUT_DIR

WEB_BUILD holds page/ (what players get) and test-page/ (the same page with
test hooks and the shared random number generator). NATIVE_FRAMES is the
native frame dump linked with that generator. OUT_DIR gets screenshots, the
frames that differ and figures.txt (load time, download sizes).

Checks: the page loads and draws its title, with nothing fetched from outside
its folder and no error in the console; sound is running after the first keys
and every sound the game loaded has decoded; scripted keys start a game, move
the cursor and move a block; and the frames at chosen ticks of a tick-by-tick
run equal the native build's frames for the same button masks.
"""
import base64
import functools
import gzip
import http.server
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

WIDTH, HEIGHT = 320, 240
FIELD_WIDTH = 8
TITLE_MAIN, PUZZLE_MAIN = 2, 6
TRIAL_GAME = 2
PAD_DOWN, PAD_LEFT, PAD_BUTTON0 = 0x002, 0x004, 0x010
# The keyboard map of `brushwag`: key, its name, the side-0 mask bit.
KEY_MAP = [(Keys.ARROW_UP, "Up", 0x001), (Keys.ARROW_DOWN, "Down", 0x002), (Keys.ARROW_LEFT, "Left", 0x004),
           (Keys.ARROW_RIGHT, "Right", 0x008), (Keys.RETURN, "Return", 0x010), (Keys.CONTROL, "Ctrl", 0x020),
           (Keys.ALT, "Alt", 0x040), (Keys.SPACE, "Space", 0x080), (Keys.SHIFT, "Shift", 0x200),
           (Keys.TAB, "Tab", 0x400), (Keys.BACKSPACE, "Backspace", 0x800)]
CODE_BUDGET, DATA_BUDGET = 300 * 1024, 1024 * 1024

# Side-0 masks for the tick-by-tick run, (mask, ticks), and the ticks whose
# frames are compared: the falling logo, the title, the start, the trial
# laid out and getting ready, play, the cursor moved down onto a block, the
# block dragged one cell left, and a while of play after it.
SCRIPT = [(0, 1), (0, 59), (0, 240), (PAD_BUTTON0, 4), (0, 396), (PAD_DOWN, 2), (0, 6),
          (PAD_BUTTON0, 4), (PAD_BUTTON0 | PAD_LEFT, 4), (PAD_BUTTON0, 4), (0, 20), (0, 400)]
CHECKPOINTS = {60, 300, 304, 520, 600, 700, 708, 716, 740, 1140}
DRAG_FROM, DRAG_TO = 708, 716  # the block under the cursor at the first is one cell left at the second

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, fmt, *args):
        pass


def serve(root):
    handler = functools.partial(QuietHandler, directory=root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browser():
    o = Options()
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1000,760",
              "--disable-extensions", "--no-first-run", "--disable-background-networking"):
        o.add_argument(a)
    o.binary_location = "/usr/bin/chromium"
    o.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    d = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=o)
    # Every request of the page, to prove it fetches nothing from outside.
    d.execute_cdp_cmd("Network.enable", {})
    # The time of the first drawing on the game's canvas, from navigation.
    d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
      (function () {
        var P = CanvasRenderingContext2D.prototype;
        ['drawImage', 'putImageData', 'fillRect'].forEach(function (name) {
          var real = P[name];
          P[name] = function () {
            if (window.firstDrawMs === undefined && this.canvas && this.canvas.id === 'canvas')
              window.firstDrawMs = performance.now();
            return real.apply(this, arguments);
          };
        });
      })();"""})
    # With "?pad" in the address: a gamepad of our own, shown to the page
    # only once the test connects it, as a browser shows a real one.
    d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
      if (location.search.indexOf('pad') >= 0) {
        var buttons = [];
        for (var i = 0; i < 17; i++) buttons.push({pressed: false, touched: false, value: 0});
        window.testPad = {id: 'test pad', index: 0, connected: false, mapping: 'standard',
                          timestamp: 1, axes: [0, 0, 0, 0], buttons: buttons};
        window.padSet = function (kind, i, v) {
          if (kind === 'button') testPad.buttons[i] = {pressed: !!v, touched: !!v, value: v ? 1 : 0};
          else testPad.axes[i] = v;
          testPad.connected = true;
          testPad.timestamp += 1;
        };
        navigator.getGamepads = function () { return [testPad.connected ? testPad : null, null, null, null]; };
      }"""})
    return d


def wait_for(d, script, timeout=20.0, what="condition"):
    end = time.time() + timeout
    while time.time() < end:
        v = d.execute_script(script)
        if v:
            return v
        time.sleep(0.05)
    check(False, "timed out waiting for " + what)
    return None


COLOURS = """
  var d = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 320, 240).data;
  var s = new Set();
  for (var i = 0; i < d.length; i += 4) s.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
  return s.size;"""

RGB = """
  var d = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 320, 240).data;
  var out = new Uint8Array(320 * 240 * 3);
  for (var i = 0, j = 0; i < d.length; i += 4) { out[j++] = d[i]; out[j++] = d[i + 1]; out[j++] = d[i + 2]; }
  var s = '';
  for (var k = 0; k < out.length; k += 8192) s += String.fromCharCode.apply(null, out.subarray(k, k + 8192));
  return btoa(s);"""

STATE = """
  var p = Module._brushwag_test_state() >> 2;
  return Array.from(HEAP32.subarray(p, p + 5 + 80));"""

AUDIO = """
  var ctx = SDL.audioContext;
  return {state: ctx ? ctx.state : 'none',
          sounds: SDL.audios.filter(Boolean).map(function (a) {
            var b = a.webAudio && a.webAudio.decodedBuffer;
            return [a.source, b ? b.duration : -1]; }),
          music: !!(SDL.music.audio && !SDL.music.audio.paused)};"""


def console_errors(d):
    return [e["message"] for e in d.get_log("browser") if e["level"] == "SEVERE"]


def gz(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


def press(d, key, hold=0.15):
    ActionChains(d).key_down(key).pause(hold).key_up(key).perform()


def the_page(d, base, out, figures):
    """The players' page: loads, draws the title, sound starts, no errors."""
    d.get(base + "/page/index.html")
    wait_for(d, "return window.firstDrawMs !== undefined", what="the first drawn frame")
    first = d.execute_script("return window.firstDrawMs")
    figures.append("first drawn frame: %.0f ms after navigation" % (first or -1))
    check(wait_for(d, COLOURS.replace("return s.size;", "return s.size > 1000;"), what="the title") is not None,
          "the title appears (over 1000 colours on the canvas)")
    time.sleep(2.5)  # the logo lands and the menu shows
    d.save_screenshot(os.path.join(out, "title.png"))
    # A lone modifier first: sound must still start with the next key.
    ActionChains(d).key_down(Keys.SHIFT).pause(0.1).key_up(Keys.SHIFT).perform()
    press(d, Keys.ARROW_DOWN)
    time.sleep(1.0)
    a = d.execute_script(AUDIO)
    check(a["state"] == "running", "the audio context runs after the first keys (%s)" % a["state"])
    effects = [s for s in a["sounds"] if s[0].endswith(".wav")]
    music = [s for s in a["sounds"] if s[0].endswith(".ogg")]
    check(len(effects) >= 7 and len(music) >= 1, "the effects and the title music were loaded (%d, %d)"
          % (len(effects), len(music)))
    check(all(s[1] > 0 for s in a["sounds"]), "every loaded sound decoded: %s" % a["sounds"])
    check(a["music"], "the title music plays")
    fetched = d.execute_script("return performance.getEntriesByType('resource').map(function (e) { return e.name; })")
    outside = [u for u in fetched if not u.startswith(base + "/page/")]
    check(not outside, "nothing fetched from outside the page's folder %s" % outside)


def block_dragged_left(before, after):
    """The block under the cursor in `before` is one cell left in `after`,
    where the cursor followed it, and what was there took its place."""
    x, y = before[2], before[3]
    cell = 5 + y * FIELD_WIDTH + x
    return (x > 0 and before[cell] != 0 and after[2] == x - 1 and after[3] == y
            and after[cell - 1] == before[cell] and after[cell] == before[cell - 1])


def keys_play(d, base, out):
    """The test page running freely: keys start a game and move a block."""
    d.get(base + "/test-page/index.html")
    wait_for(d, "return window.Module && Module.calledRun && Module._brushwag_test_state"
                " && HEAP32[Module._brushwag_test_state() >> 2] == %d" % TITLE_MAIN, what="the title's menu")
    # The browser's loop keeps the game's pace: a tick per 16 ms, less what
    # drawing on time costs, never the double of it.
    t0, n0 = time.time(), d.execute_script("return Module._brushwag_test_ticks()")
    time.sleep(2.0)
    t1, n1 = time.time(), d.execute_script("return Module._brushwag_test_ticks()")
    rate = (n1 - n0) / (t1 - t0)
    check(30 <= rate <= 66, "the game runs at %.1f ticks a second (62.5 at most)" % rate)
    press(d, Keys.RETURN)
    s = wait_for(d, ("var s = (function(){%s})(); return s[0] == %d && s[1] == %d && s;"
                     % (STATE, PUZZLE_MAIN, TRIAL_GAME)), timeout=30, what="the game")
    if not check(bool(s), "Return on the title starts a game"):
        return
    x0 = s[2]
    press(d, Keys.ARROW_LEFT)
    time.sleep(0.3)
    s = d.execute_script(STATE)
    check(s[2] == x0 - 1, "Left moves the cursor (%d to %d)" % (x0, s[2]))
    # Down onto the stack, then hold Return and press Left: the block under
    # the cursor goes one cell left. A row that rises, or blocks that fall or
    # flash, in the half second of the drag change the field under it for
    # reasons of their own; such a try is made again, up to three times, and
    # each miss is shown.
    dragged = False
    for attempt in range(3):
        before = d.execute_script(STATE)
        for _ in range(10):
            if before[5 + before[3] * FIELD_WIDTH + before[2]] != 0:
                break
            press(d, Keys.ARROW_DOWN)
            time.sleep(0.1)
            before = d.execute_script(STATE)
        ActionChains(d).key_down(Keys.RETURN).pause(0.15).key_down(Keys.ARROW_LEFT).pause(0.15) \
            .key_up(Keys.ARROW_LEFT).pause(0.1).key_up(Keys.RETURN).perform()
        time.sleep(0.05)
        after = d.execute_script(STATE)
        if block_dragged_left(before, after):
            dragged = True
            break
        print("note try %d: cursor (%d,%d) -> (%d,%d), row %s -> %s"
              % (attempt + 1, before[2], before[3], after[2], after[3],
                 before[5 + before[3] * FIELD_WIDTH:5 + (before[3] + 1) * FIELD_WIDTH],
                 after[5 + before[3] * FIELD_WIDTH:5 + (before[3] + 1) * FIELD_WIDTH]))
        # Back onto a block in a column that has one to its left.
        if after[2] == 0:
            press(d, Keys.ARROW_RIGHT)
            time.sleep(0.1)
    check(dragged, "holding Return and pressing Left drags the block under the cursor one cell left")
    time.sleep(1.0)
    d.save_screenshot(os.path.join(out, "play.png"))
    # The keyboard map, key by key, while a game runs (where none of these
    # held alone changes anything).
    for key, name, bit in KEY_MAP:
        ActionChains(d).key_down(key).perform()
        held = wait_for(d, "return Module._brushwag_test_held() == %d" % bit, timeout=2, what=name)
        ActionChains(d).key_up(key).perform()
        wait_for(d, "return Module._brushwag_test_held() == 0", timeout=2, what=name + " let go")
        check(bool(held), "%s holds mask %03x" % (name, bit))
    press(d, Keys.ESCAPE)
    check(wait_for(d, "return document.getElementById('status').textContent.indexOf('ended') >= 0",
                   timeout=3, what="the end") is not None, "Escape ends the game and the page says so")


def gamepad_play(d, base):
    """A gamepad that turns up after start: a button starts the game, the
    stick and the d-pad move the cursor."""
    d.get(base + "/test-page/index.html?pad")
    wait_for(d, "return window.Module && Module.calledRun && Module._brushwag_test_state"
                " && HEAP32[Module._brushwag_test_state() >> 2] == %d" % TITLE_MAIN, what="the title's menu")
    # The press that shows a pad to the page is the browser's own; the game
    # sees the presses after it.
    d.execute_script("testPad.connected = true")
    time.sleep(0.3)
    d.execute_script("padSet('button', 0, 1)")
    time.sleep(0.2)
    d.execute_script("padSet('button', 0, 0)")
    s = wait_for(d, ("var s = (function(){%s})(); return s[0] == %d && s[1] == %d && s;"
                     % (STATE, PUZZLE_MAIN, TRIAL_GAME)), timeout=30, what="the game")
    if not check(bool(s), "gamepad button 0 on the title starts a game"):
        return
    # The stick, and the d-pad of the browser's standard layout (buttons 12-15).
    for kind, index, value, what, dx in (("axis", 0, -1, "the stick pushed left", -1),
                                         ("button", 15, 1, "d-pad right", 1), ("button", 14, 1, "d-pad left", -1)):
        before = d.execute_script(STATE)
        d.execute_script("padSet('%s', %d, %d)" % (kind, index, value))
        time.sleep(0.2)
        d.execute_script("padSet('%s', %d, 0)" % (kind, index))
        time.sleep(0.2)
        after = d.execute_script(STATE)
        check(after[2] == before[2] + dx, "%s moves the cursor (%d to %d)" % (what, before[2], after[2]))


def write_ppm(path, rgb):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT) + rgb)


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    return data[len(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT)):]


def frame_difference(web, native):
    """Pixels that differ, and apart from those the pixels off by one level
    in some channel: the browser blends a translucent sprite with its own
    rounding, one level away from SDL's at most."""
    off = near = 0
    for i in range(0, len(native), 3):
        if web[i:i + 3] != native[i:i + 3]:
            worst = max(abs(web[i + k] - native[i + k]) for k in range(3))
            if worst == 1:
                near += 1
            else:
                off += 1
    return off, near


def frames_match(d, base, native, data_dir, out):
    """Tick by tick on both sides with the same masks: the same frames."""
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "web.replay"), "w") as f:
            for mask, ticks in SCRIPT:
                f.write("%03x %d\n" % (mask, ticks))
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        subprocess.run([native, os.path.join(tmp, "web.replay"), tmp] + [str(t) for t in sorted(CHECKPOINTS)],
                       cwd=data_dir, env=env, check=True)
        d.get(base + "/test-page/index.html?step")
        wait_for(d, "return !!(window.Module && Module.calledRun && Module._brushwag_test_step)", what="the test page")
        tick = 0
        compared = 0
        states = {}
        for mask, ticks in SCRIPT:
            # One call per tick up to each checkpoint, so a frame is drawn there.
            for _ in range(ticks):
                d.execute_script("Module._brushwag_test_step(1, %d)" % mask)
                tick += 1
                if tick not in CHECKPOINTS:
                    continue
                web = base64.b64decode(d.execute_script(RGB))
                want = read_ppm(os.path.join(tmp, "frame-%06d.ppm" % tick))
                off, near = frame_difference(web, want)
                compared += 1
                if not check(off == 0, "frame at tick %d equals the native frame (%d pixels differ, "
                             "%d by one level in a translucent blend)" % (tick, off, near)):
                    write_ppm(os.path.join(out, "web-%06d.ppm" % tick), web)
                    write_ppm(os.path.join(out, "native-%06d.ppm" % tick), want)
                if tick in (DRAG_FROM, DRAG_TO):
                    states[tick] = d.execute_script(STATE)
        check(compared == len(CHECKPOINTS), "all %d chosen frames compared" % len(CHECKPOINTS))
        a, b = states.get(DRAG_FROM), states.get(DRAG_TO)
        check(a and b and block_dragged_left(a, b), "the scripted masks drag a block one cell left")
        check(b and b[0] == PUZZLE_MAIN and b[1] == TRIAL_GAME, "the scripted run is in play at its end")


def main():
    web, native, data_dir, out = (os.path.abspath(a) for a in sys.argv[1:5])
    os.makedirs(out, exist_ok=True)
    figures = []
    page = os.path.join(web, "page")
    code = sum(gz(os.path.join(page, f)) for f in ("index.html", "brushwag.js", "brushwag.wasm"))
    data = gz(os.path.join(page, "brushwag.data"))
    figures.append("download, gzip -9: code %d bytes (index.html, brushwag.js, brushwag.wasm), data %d bytes"
                   % (code, data))
    check(code <= CODE_BUDGET, "code within %d bytes gzipped (%d)" % (CODE_BUDGET, code))
    check(data <= DATA_BUDGET, "data within %d bytes gzipped (%d)" % (DATA_BUDGET, data))

    server = serve(web)
    base = "http://127.0.0.1:%d" % server.server_address[1]
    d = browser()
    try:
        the_page(d, base, out, figures)
        keys_play(d, base, out)
        gamepad_play(d, base)
        frames_match(d, base, native, data_dir, out)
        errors = console_errors(d)
        check(not errors, "no errors in the browser console %s" % errors)
    finally:
        d.quit()
        server.shutdown()
    with open(os.path.join(out, "figures.txt"), "w") as f:
        f.write("\n".join(figures) + "\n")
    print("\n".join(figures))
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
