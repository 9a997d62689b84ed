#!/usr/bin/python3
"""The browser build in a real headless browser, served from 127.0.0.1.

  browser_test.py WEB_BUILD NATIVE_FRAMES DATA_DIR OUT_DIR

WEB_BUILD holds page/ (what players get) and test-page/ (the same page with
test hooks and the shared random number generator). NATIVE_FRAMES is the
native frame dump linked with that generator. OUT_DIR gets screenshots, the
frames that differ and figures.txt (load time, download sizes, requests).

Checks: the page loads and draws its title, with nothing fetched from outside
its folder and no error in the console, and can be installed; sound is running
after the first keys and every sound the game loaded has decoded; the game
keeps its pace on emulated displays of 30-240 Hz and on a slowed CPU; scripted
keys start a game, move the cursor and move a block; Escape closes the game
and a key starts it again; the game's log lines reach the console; a hidden
tab's sound stops; on a phone with touch the pad and a finger on the picture
play, and the page stays put; the title and config screens name the keys, or
the pad's buttons once the pad shows; the frames at chosen ticks of a tick-by-tick run
equal the native build's frames for the same button masks; after one visit
the page plays offline and takes on a new build; a missing script, code or
data file, or no WebAssembly, is named on the page at once.

Also: on phones from 280 px wide, upright and turned, at two pixel densities,
the pad and the whole picture fit; each button's name for assistive tools
holds its label; the first visit downloads each file once, and a new build
only its changed files, while one whose file comes damaged is not taken on; a
damaged script, code or data file is named as a missing one is.

With PACE_ONLY=1 in the environment only the pace is measured (PACE_SECONDS
a rate), for instance on a page built from older sources.
"""
import base64
import functools
import gzip
import hashlib
import http.server
import io
import json
import os
import re
import shutil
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

    def send_head(self):
        name = os.path.basename(self.path.split("?")[0])
        with self.server.lock:
            self.server.requests[name] = self.server.requests.get(name, 0) + 1
        # A file the test holds back is missing, as on a broken server.
        if name in self.server.missing:
            self.send_error(404)
            return None
        # One it damages comes whole as far as the server knows, status 200;
        # one damaged once comes so the first time only.
        if name in self.server.damaged or name in self.server.damaged_once:
            with self.server.lock:
                body = self.server.damaged.get(name) or self.server.damaged_once.pop(name, None)
            if body is None:
                return super().send_head()
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(name))
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            return io.BytesIO(body)
        return super().send_head()


class QuietServer(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A page left in the middle of a download hangs up; that is no fault.
        if not isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):
            super().handle_error(request, client_address)


def serve(root, missing=(), port=0, damaged=None, damaged_once=None):
    """The folder `root` from 127.0.0.1; the files named in `missing` are not
    there and those in `damaged` (name: bytes) come as those bytes, those in
    `damaged_once` the first time only. The server counts the requests for
    each file name in `requests`."""
    handler = functools.partial(QuietHandler, directory=root)
    server = QuietServer(("127.0.0.1", port), handler)
    server.missing = set(missing)
    server.damaged = dict(damaged or {})
    server.damaged_once = dict(damaged_once or {})
    server.requests = {}
    server.lock = threading.Lock()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browser():
    o = Options()
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1000,760",
              "--disable-extensions", "--no-first-run", "--disable-background-networking",
              "--disable-background-timer-throttling", "--disable-renderer-backgrounding"):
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
    # With "?hz" in the address: a display at window.testHz refreshes a
    # second, its frames on a fixed grid of setTimeout, as another screen's
    # requestAnimationFrame would be. Each frame's time, the game's ticks
    # then and the number of frames so far that drew on the canvas go to
    # window.paceLog.
    d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
      if (location.search.indexOf('hz') >= 0) {
        window.testHz = 60;
        window.paceLog = [];
        window.draws = 0;
        var P = CanvasRenderingContext2D.prototype;
        ['drawImage', 'putImageData'].forEach(function (name) {
          var real = P[name];
          P[name] = function () {
            if (this.canvas && this.canvas.id === 'canvas') window.draws++;
            return real.apply(this, arguments);
          };
        });
        var waiting = [], next = 0, hz = 0, drawsBefore = 0, drawnFrames = 0;
        function frame() {
          var now = performance.now(), run = waiting;
          waiting = [];
          run.forEach(function (cb) { cb(now); });
          var ticks = 0;
          try { ticks = Module.calledRun ? Module._brushwag_test_ticks() : 0; } catch (e) {}
          if (draws !== drawsBefore) drawnFrames++; // this frame drew on the canvas
          drawsBefore = draws;
          paceLog.push([now, ticks, drawnFrames]);
          if (hz !== testHz) { hz = testHz; next = now; }
          next += 1000 / hz;
          var late = performance.now();
          if (next < late) next = late; // a frame missed, as a display would miss it
          setTimeout(frame, next - late);
        }
        window.requestAnimationFrame = function (cb) { waiting.push(cb); return waiting.length; };
        setTimeout(frame, 0);
      }"""})
    # With "nowasm": a browser without WebAssembly.
    d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
      if (location.search.indexOf('nowasm') >= 0) delete window.WebAssembly;"""})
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


console_seen = []  # every console line read so far


def console_lines(d):
    console_seen.extend(d.get_log("browser"))
    return console_seen


def console_errors(d):
    errors = [e["message"] for e in console_lines(d) if e["level"] == "SEVERE"]
    del console_seen[:]
    return errors


def no_console_errors(d):
    errors = console_errors(d)
    check(not errors, "no errors in the browser console %s" % errors)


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
    # The mixer gets the bytes that passed the game's checks, as at home: a
    # sound it decodes from memory has no file name. The tracks run for
    # tens of seconds, the effects for a second or two.
    effects = [s for s in a["sounds"] if 0 < s[1] < 10]
    music = [s for s in a["sounds"] if s[1] >= 10]
    check(len(effects) >= 7 and len(music) >= 1, "the effects and the title music were loaded (%d, %d)"
          % (len(effects), len(music)))
    check(all(s[0] == "" for s in a["sounds"]), "every sound was handed over as checked bytes, none by name %s"
          % [s[0] for s in a["sounds"]])
    check(all(s[1] > 0 for s in a["sounds"]), "every loaded sound decoded: %s" % a["sounds"])
    check(a["music"], "the title music plays")
    fetched = d.execute_script("return performance.getEntriesByType('resource').map(function (e) { return e.name; })")
    outside = [u for u in fetched if not u.startswith(base + "/page/")]
    check(not outside, "nothing fetched from outside the page's folder %s" % outside)
    shown = d.execute_script("return [getComputedStyle(document.getElementById('dpad')).display,"
                             " getComputedStyle(document.getElementById('keys')).display]")
    check(shown == ["none", "block"], "without a touch screen the pad is hidden and the key help shown %s" % shown)
    wait_for(d, "return !!navigator.serviceWorker.controller", what="the offline copy")
    errors = d.execute_cdp_cmd("Page.getInstallabilityErrors", {}).get("installabilityErrors")
    check(errors == [], "the page can be installed %s" % errors)


def log_to_console(d, base):
    """The game's log lines reach the console, as lines and not errors: a
    picture gone from the page's files when the config screen opens."""
    d.get(base + "/test-page/index.html")
    wait_for(d, "return window.Module && Module.calledRun && Module._brushwag_test_state"
                " && HEAP32[Module._brushwag_test_state() >> 2] == %d" % TITLE_MAIN, what="the title's menu")
    d.execute_script("FS.unlink('/gfx/control.png')")
    press(d, Keys.BACKSPACE)
    want = "IMG_Load failed: Cannot open gfx/control.png"
    line = None
    end = time.time() + 5
    while line is None and time.time() < end:
        time.sleep(0.2)
        line = next((e for e in console_lines(d) if want in e["message"]), None)
    check(line is not None and line["level"] == "INFO", "the game's log line %r is in the console as a line (%s)"
          % (want, line and line["level"]))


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
    restart(d, out)


NOTICE = "document.getElementById('notice').textContent"
NOTICE_NOW = "return " + NOTICE


def restart(d, out):
    """Escape closes the game and the page says how to start it again; the
    next key does, with its sound."""
    press(d, Keys.ESCAPE)
    closed = wait_for(d, "return %s.indexOf('closed') >= 0 && %s" % (NOTICE, NOTICE), timeout=3,
                      what="the end")
    check(bool(closed) and "any key, click or tap" in closed,
          "Escape closes the game and the page says how to start again: %r" % closed)
    ticks = d.execute_script("return Module._brushwag_test_ticks()")
    time.sleep(0.5)
    check(d.execute_script("return Module._brushwag_test_ticks()") == ticks, "a closed game runs no ticks")
    check(d.execute_script(AUDIO)["music"] is False, "a closed game plays no music")
    d.save_screenshot(os.path.join(out, "closed.png"))
    d.execute_script("SDL.audioContext.suspend()")  # the new press must start the sound itself
    press(d, Keys.SPACE)
    s = wait_for(d, "var s = (function(){%s})(); return s[0] == %d && s;" % (STATE, TITLE_MAIN),
                 timeout=10, what="the title again")
    check(bool(s), "a key after the close starts the game again, on its title")
    check(d.execute_script(NOTICE_NOW + " + (document.getElementById('notice').hidden ? '' : 'shown')") == "",
          "the closing words go with the new start")
    time.sleep(0.5)
    a = d.execute_script(AUDIO)
    check(a["state"] == "running" and a["music"], "the new start has sound (%s, music %s)" % (a["state"], a["music"]))
    press(d, Keys.RETURN)
    s = wait_for(d, ("var s = (function(){%s})(); return s[0] == %d && s[1] == %d && s;"
                     % (STATE, PUZZLE_MAIN, TRIAL_GAME)), timeout=30, what="a game after the new start")
    check(bool(s), "Return on the new title starts a game")


def damaged(path, how):
    """The bytes of the file at `path` cut in half, or with one byte changed."""
    with open(path, "rb") as f:
        data = f.read()
    if how == "cut in half":
        return data[:len(data) // 2]
    middle = len(data) // 2
    return data[:middle] + bytes([data[middle] ^ 0x20]) + data[middle + 1:]


def load_errors(d, web, out):
    """A missing or damaged script, code or data file (served whole as far as
    the server knows), or no WebAssembly: within a second the page names
    what failed and says to reload."""
    words = {"brushwag.data": "data", "brushwag.wasm": "code", "brushwag.js": "script"}
    cases = [(name, None, "", "its %s (%s) did not download" % (words[name], name)) for name in words]
    cases += [(name, "cut in half", "", "its %s (%s) is damaged" % (words[name], name)) for name in words]
    cases += [("brushwag.data", "with a byte changed", "", "its data (brushwag.data) is damaged"),
              (None, None, "?nowasm", "WebAssembly")]
    for name, how, query, named in cases:
        # A server of its own each: a new address, with no offline copy.
        if how:
            server = serve(web, damaged={name: damaged(os.path.join(web, "page", name), how)})
            what = "%s %s" % (name, how)
        else:
            server = serve(web, [name] if name else [])
            what = "without " + (name or "WebAssembly")
        try:
            start = time.time()
            d.get("http://127.0.0.1:%d/page/index.html%s" % (server.server_address[1], query))
            text = wait_for(d, "var t = %s; return t.indexOf('Reload') >= 0 || t.indexOf('reload') >= 0 ? t : ''"
                            % NOTICE, timeout=5, what="the message on " + what)
            took = time.time() - start
            check(bool(text) and named in text and took < 1.0,
                  "%s the page says so within a second (%.2f s): %r" % (what, took, text))
            if name == "brushwag.data" and not how:
                d.save_screenshot(os.path.join(out, "load_error.png"))
            if name == "brushwag.data" and how == "cut in half":
                d.save_screenshot(os.path.join(out, "load_damaged.png"))
            check(not d.execute_script("return !!(window.Module && Module.calledRun)"),
                  "%s the game does not start" % what)
            # The browser's own line on a missing file is all the console holds.
            errors = [e for e in console_errors(d) if "404" not in e]
            check(not errors, "no other console errors %s %s" % (what, errors))
        finally:
            server.shutdown()
    # A file that comes damaged once, as an earlier build's copy in the
    # browser's cache would, and whole when fetched again: the game starts.
    server = serve(web, damaged_once={"brushwag.data": damaged(os.path.join(web, "page", "brushwag.data"),
                                                               "with a byte changed")})
    try:
        d.get("http://127.0.0.1:%d/page/index.html" % server.server_address[1])
        started = wait_for(d, "return !!(window.Module && Module.calledRun)", timeout=10,
                           what="the game after a damaged copy")
        check(bool(started) and server.requests.get("brushwag.data") == 2 and d.execute_script(NOTICE_NOW) == "",
              "a data file damaged once is fetched again and the game starts (%d requests)"
              % server.requests.get("brushwag.data", 0))
    finally:
        server.shutdown()


PACE_RATES = (30, 60, 75, 90, 120, 144, 165, 240)
PACE_LOW, PACE_HIGH = 60 * 0.98, 62.5 * 1.02  # the native pace, 60-62.5 ticks a second, within 2 %


def pace_at(d, hz, seconds):
    """Ticks a second, drawn frames a second and display frames a second
    over `seconds` of display frames at `hz`."""
    d.execute_script("testHz = %d" % hz)
    time.sleep(0.4)
    start = d.execute_script("return paceLog.length")
    time.sleep(seconds)
    log = d.execute_script("return paceLog.slice(%d)" % start)
    (t0, n0, w0), (t1, n1, w1) = log[0], log[-1]
    span = (t1 - t0) / 1000.0
    return (n1 - n0) / span, (w1 - w0) / span, (len(log) - 1) / span


def pace(d, base, figures, seconds=2.0):
    """The game's pace on displays of many refresh rates, and on a slow
    machine: 60-62.5 ticks a second, as at home, and one drawing at most
    per display frame that ran a tick."""
    d.get(base + "/test-page/index.html?hz")
    wait_for(d, "return window.Module && Module.calledRun && Module._brushwag_test_state"
                " && HEAP32[Module._brushwag_test_state() >> 2] == %d" % TITLE_MAIN, what="the title's menu")
    cases = [(hz, 1) for hz in PACE_RATES] + [(60, 4)]
    for hz, slow in cases:
        d.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": slow})
        ticks, draws, frames = pace_at(d, hz, seconds)
        what = "%d Hz%s" % (hz, ", CPU 4x slower" if slow > 1 else "")
        figures.append("pace at %s: %.1f ticks/s, %.1f drawn frames/s, %.1f display frames/s"
                       % (what, ticks, draws, frames))
        check(PACE_LOW <= ticks <= PACE_HIGH, "at %s the game runs %.1f ticks a second (%.1f-%.1f)"
              % (what, ticks, PACE_LOW, PACE_HIGH))
        # A display frame with no tick due draws nothing; one with ticks, once.
        check(draws <= min(frames, ticks) * 1.02 + 1, "at %s it draws %.1f frames a second, no more than the "
              "display's %.1f or the ticks' %.1f" % (what, draws, frames, ticks))
    d.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 1})


CLOCK_RUN = """
  // Display callbacks every `period` ms for `ms` ms from t = 1000, with none
  // between `gap_from` and `gap_to`: what each one ran, ticks and drawings.
  var period = arguments[0], ms = arguments[1], loadAt = arguments[2], loadMs = arguments[3],
      gapFrom = arguments[4], gapTo = arguments[5];
  Module._brushwag_test_clock_start(1000, loadAt, loadMs);
  var out = [];
  for (var k = 1; k * period <= ms; k++) {
    var t = 1000 + Math.round(k * period);
    if (t >= 1000 + gapFrom && t < 1000 + gapTo) continue;
    var r = Module._brushwag_test_clock_frame(t);
    out.push([t - 1000, Math.floor(r / 10), r % 10]);
  }
  return out;"""


def frame_function(d, base):
    """The browser's frame function on a clock of the test's own: 62.5
    ticks a second whatever the callbacks' rate, one drawing for each
    callback that ran ticks and none for one that did not, seven ticks at
    most after a stall with the rest let go, and a loading step's time not
    caught up afterwards."""
    d.get(base + "/test-page/index.html?step")
    wait_for(d, "return !!(window.Module && Module.calledRun && Module._brushwag_test_clock_frame)",
             what="the test page")
    for hz in (30, 75, 144):
        run = d.execute_script(CLOCK_RUN, 1000.0 / hz, 2000, -1, 0, 0, 0)
        ticks = sum(r[1] for r in run)
        due = run[-1][0] // 16 + 1  # one at 0 ms and one every 16 ms up to the last callback
        wrong = [r for r in run if r[2] != (1 if r[1] else 0)]
        check(ticks == due and not wrong, "callbacks at %d Hz for 2 s run %d ticks (%d due), each drawing "
              "once if it ran ticks and not at all otherwise %s" % (hz, ticks, due, wrong[:3]))
    # No callback for 500 ms, as in a hidden tab: seven ticks, then the pace again.
    run = d.execute_script(CLOCK_RUN, 1000.0 / 60, 2000, -1, 0, 500, 1000)
    after = [r for r in run if r[0] >= 1000]
    check(after and after[0][1] == 7 and max(r[1] for r in after[1:]) <= 2,
          "after a stall the first callback runs 7 ticks and the next ones their due (%s)" % after[:4])
    # A loading step at tick 30 that takes 200 ms: no ticks run to catch it
    # up, whether it is the last tick of its callback (60 Hz: one a callback)
    # or not (30 Hz: two or three).
    for hz in (60, 30):
        run = d.execute_script(CLOCK_RUN, 1000.0 / hz, 2000, 30, 200, 0, 0)
        ticks = sum(r[1] for r in run)
        due = (run[-1][0] - 200) // 16 + 1
        loaded = next(i for i, r in enumerate(run) if sum(q[1] for q in run[:i + 1]) >= 30)
        later = [r[1] for r in run[loaded + 1:loaded + 16]]
        check(abs(ticks - due) <= 1 and sum(later) <= (run[loaded + 15][0] - run[loaded][0] - 200) // 16 + 1,
              "at %d Hz a 200 ms loading step is not caught up: %d ticks in 2 s (%d due without it), then %s"
              % (hz, ticks, due, later))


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


def touch(d, kind, points=()):
    """One touch event: the fingers down after it, each (id, x, y)."""
    d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
        {"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1} for i, x, y in points]})


def centre(d, selector):
    return d.execute_script("var r = document.querySelector(arguments[0]).getBoundingClientRect();"
                            " return [r.left + r.width / 2, r.top + r.height / 2];", selector)


def tap(d, selector):
    """A quick tap, down and up at once: the pad makes it last."""
    x, y = centre(d, selector)
    touch(d, "touchStart", [(0, x, y)])
    touch(d, "touchEnd")
    time.sleep(0.15)


LAYOUT = """
  var e = document.documentElement, c = document.getElementById('canvas').getBoundingClientRect();
  function box(el) { var r = el.getBoundingClientRect();
                     return [el.id, el.textContent, r.left, r.top, r.right, r.bottom,
                             el.scrollWidth <= el.clientWidth && el.scrollHeight <= el.clientHeight]; }
  return {scroll: [scrollX, scrollY, e.scrollWidth, e.scrollHeight], zoom: visualViewport.scale,
          view: [innerWidth, innerHeight], dpr: devicePixelRatio, canvas: [c.left, c.top, c.right, c.bottom],
          buttons: Array.from(document.querySelectorAll('.pad button')).filter(function (b) {
            return b.tagName === 'BUTTON' && b.offsetParent !== null; }).map(box),
          dpad: box(document.getElementById('dpad')), side: box(document.getElementById('buttons')),
          help: getComputedStyle(document.getElementById('keys')).display};"""

# Phones the pad must fit, upright and turned, at two pixel densities: the
# width and height in CSS px, and for each density the least picture width
# (CSS px) and the least key (CSS px) there is room for. A picture below 320
# is where nothing larger fits in whole device pixels per game pixel beside
# keys of 44 px; keys below 48 are where the picture leaves no more room.
PHONES = [(280, 653, {2: (160, 44), 3: (640 / 3, 44)}), (320, 568, {2: (320, 48), 3: (320, 48)}),
          (344, 882, {2: (320, 48), 3: (320, 48)}), (360, 740, {2: (320, 48), 3: (320, 48)}),
          (740, 360, {2: (320, 48), 3: (320, 48)}), (568, 320, {2: (160, 48), 3: (640 / 3, 48)})]


def overlap(a, b):
    """Two boxes (left, top, right, bottom) that share more than a hairline."""
    return min(a[2], b[2]) - max(a[0], b[0]) > 0.5 and min(a[3], b[3]) - max(a[1], b[1]) > 0.5


def check_layout(d, what, landscape, least_picture=320, least_key=48):
    """Everything on the screen at once, nothing scrolled or zoomed, the
    picture centred in whole device pixels per game pixel and at least
    `least_picture` CSS px wide, the seven buttons apart from it and from
    each other, each at least `least_key` px across with its label inside."""
    l = d.execute_script(LAYOUT)
    vw, vh = l["view"]
    check(l["scroll"][:2] == [0, 0] and l["scroll"][2] <= vw and l["scroll"][3] <= vh and l["zoom"] == 1,
          "%s: the page neither scrolls nor zooms (%s, zoom %s)" % (what, l["scroll"], l["zoom"]))
    picture = l["canvas"]
    left, top, right, bottom = picture
    device = (right - left) * l["dpr"]
    check(abs(device / 320 - round(device / 320)) < 0.01 and round(device / 320) >= 1
          and right - left >= least_picture - 0.01 and left >= 0 and top >= 0 and right <= vw and bottom <= vh
          and abs(left - (vw - right)) <= 1,
          "%s: the picture is %.0f device pixels wide (whole pixels per game pixel), %.1f CSS px (%.1f at "
          "least), on screen and centred (%.1f and %.1f px to the sides)"
          % (what, device, right - left, least_picture, left, vw - right))
    names = sorted(b[0] for b in l["buttons"])
    check(names == ["config", "down", "hold", "left", "right", "start", "up"] and all(b[1] for b in l["buttons"]),
          "%s: the pad shows its seven buttons, each with a label (%s)" % (what, names))
    small = [b for b in l["buttons"] if min(b[4] - b[2], b[5] - b[3]) < least_key or not b[6]
             or b[2] < 0 or b[3] < 0 or b[4] > vw or b[5] > vh or overlap(b[2:6], picture)]
    check(not small, "%s: every button at least %d px across, its label inside it, on screen and off the picture %s"
          % (what, least_key, small))
    crossed = [(a[0], b[0]) for i, a in enumerate(l["buttons"]) for b in l["buttons"][i + 1:]
               if overlap(a[2:6], b[2:6])]
    check(not crossed, "%s: no button over another %s" % (what, crossed))
    if landscape:
        placed = l["dpad"][4] <= left and l["side"][2] >= right
    else:
        placed = min(l["dpad"][3], l["side"][3]) >= bottom
    check(placed, "%s: the pad is %s the picture" % (what, "beside" if landscape else "under"))
    check(l["help"] == "none", "%s: no key help on a touch screen" % what)


def phone_layouts(d, base, out):
    """Each phone of PHONES upright or turned as it is, at each density: the
    pad and the picture fit (check_layout); a screenshot of each."""
    d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    loaded = False
    try:
        for width, height, densities in PHONES:
            for dpr, (least_picture, least_key) in sorted(densities.items()):
                landscape = width > height
                d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": dpr, "mobile": True,
                    "screenOrientation": {"type": "landscapePrimary" if landscape else "portraitPrimary",
                                          "angle": 90 if landscape else 0}})
                # One load as a touch screen; each phone after it is a resize.
                if not loaded:
                    d.get(base + "/page/index.html")
                    loaded = wait_for(d, "return window.Module && Module.calledRun", what="the page")
                time.sleep(0.3)
                what = "%dx%d at %d device px per CSS px" % (width, height, dpr)
                check_layout(d, what, landscape, least_picture, least_key)
                d.save_screenshot(os.path.join(out, "phone-%dx%d-%dx.png" % (width, height, dpr)))
        # A screen below those sizes: whatever fits, with no error.
        console_errors(d)
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                          {"width": 240, "height": 400, "deviceScaleFactor": 2, "mobile": True})
        time.sleep(0.3)
        l = d.execute_script(LAYOUT)
        errors = console_errors(d)
        check(not errors and l["canvas"][2] <= l["view"][0] and l["canvas"][3] <= l["view"][1],
              "240x400: the picture on screen and no error %s %s" % (l["canvas"], errors))
    finally:
        d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


# The words a pad button drawn as an arrow is named by.
ARROW_NAMES = {"up": "up", "down": "down", "left": "left", "right": "right"}


def button_names(d, base):
    """Every button's name for assistive tools (a voice command, a screen
    reader) holds its visible label, or for an arrow its direction, on a
    phone, where the pad shows."""
    d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                      {"width": 360, "height": 740, "deviceScaleFactor": 3, "mobile": True})
    d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    try:
        names_on_the_pad(d, base)
    finally:
        d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def names_on_the_pad(d, base):
    d.get(base + "/page/index.html")
    root = d.execute_cdp_cmd("DOM.getDocument", {"depth": 0})["root"]["nodeId"]
    ids = d.execute_script("return Array.from(document.querySelectorAll('button')).map(function (b) {"
                           " return [b.id, b.textContent.trim()]; })")
    check(sorted(i for i, _ in ids) == ["config", "down", "hold", "left", "right", "start", "up"],
          "the page's buttons are the pad's seven %s" % ids)
    for ident, label in ids:
        node = d.execute_cdp_cmd("DOM.querySelector", {"nodeId": root, "selector": "#" + ident})["nodeId"]
        ax = d.execute_cdp_cmd("Accessibility.getPartialAXTree", {"nodeId": node, "fetchRelatives": False})["nodes"]
        name = str(ax[0].get("name", {}).get("value", "")) if ax else ""
        want = label if any(c.isalnum() for c in label) else ARROW_NAMES.get(ident, "(a word)")
        check(want.lower() in name.lower(), "the button %r is named %r, which holds %r" % (label, name, want))


def onto_a_block(d, move):
    """Down until the cursor is on a block; the field state then."""
    s = d.execute_script(STATE)
    for _ in range(10):
        if s[5 + s[3] * FIELD_WIDTH + s[2]] != 0 and s[2] > 0:
            break
        move("right" if s[2] == 0 else "down")
        s = d.execute_script(STATE)
    return s


def phone(d, base, out):
    """A 360x740 phone with touch: the pad starts a game, moves the cursor
    and, held with one finger while another presses Left, drags a block; a
    finger on the picture drags one too; the page stays put."""
    d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                      {"width": 360, "height": 740, "deviceScaleFactor": 3, "mobile": True})
    d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    try:
        d.get(base + "/test-page/index.html")
        wait_for(d, "return window.Module && Module.calledRun && Module._brushwag_test_state"
                    " && HEAP32[Module._brushwag_test_state() >> 2] == %d" % TITLE_MAIN, what="the title's menu")
        check_layout(d, "phone upright", False)
        tap(d, "#start")
        s = wait_for(d, ("var s = (function(){%s})(); return s[0] == %d && s[1] == %d && s;"
                         % (STATE, PUZZLE_MAIN, TRIAL_GAME)), timeout=30, what="the game")
        if not check(bool(s), "a tap on START starts a game"):
            return
        tap(d, "#left")
        after = d.execute_script(STATE)
        check(after[2] == s[2] - 1, "a tap on Left moves the cursor (%d to %d)" % (s[2], after[2]))
        hx, hy = centre(d, "#hold")
        lx, ly = centre(d, "#left")

        def two_fingers():
            touch(d, "touchStart", [(1, hx, hy)])
            time.sleep(0.1)
            touch(d, "touchStart", [(1, hx, hy), (2, lx, ly)])
            time.sleep(0.1)
            touch(d, "touchEnd")

        def finger_on_picture():
            cx, cy = centre(d, "#canvas")
            cell = 24 * d.execute_script("return document.getElementById('canvas').getBoundingClientRect().width") / 320
            touch(d, "touchStart", [(3, cx, cy)])
            for k in range(1, 7):
                time.sleep(0.02)
                touch(d, "touchMove", [(3, cx - cell * 1.2 * k / 6, cy + 2)])
            touch(d, "touchEnd")

        for how, drag in (("holding HOLD with one finger and pressing Left with another", two_fingers),
                          ("a finger moved one cell left on the picture", finger_on_picture)):
            dragged = False
            for attempt in range(3):
                before = onto_a_block(d, lambda name: tap(d, "#" + name))
                drag()
                time.sleep(0.4)
                after = d.execute_script(STATE)
                if block_dragged_left(before, after):
                    dragged = True
                    break
                print("note try %d of %s: cursor (%d,%d) -> (%d,%d)" % (attempt + 1, how, before[2], before[3],
                                                                        after[2], after[3]))
            check(dragged, how + " drags the block under the cursor one cell left")
        check_layout(d, "phone upright after play", False)
        d.save_screenshot(os.path.join(out, "phone_portrait.png"))
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                          {"width": 740, "height": 360, "deviceScaleFactor": 3, "mobile": True,
                           "screenOrientation": {"type": "landscapePrimary", "angle": 90}})
        time.sleep(0.5)
        check_layout(d, "phone turned", True)
        d.save_screenshot(os.path.join(out, "phone_landscape.png"))
    finally:
        d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


# A file of the page's own file system, in base64.
READ_FILE = """
  var a = FS.readFile(arguments[0]), s = '';
  for (var i = 0; i < a.length; i += 8192) s += String.fromCharCode.apply(null, a.subarray(i, i + 8192));
  return btoa(s);"""


def prompt_words(d, base, data_dir, out):
    """The title and config screens name the keys at a keyboard and the
    pad's buttons where the pad shows: on a touch screen from the start,
    and from the next title on after a first touch elsewhere."""
    def picture(path):
        with open(os.path.join(data_dir, path), "rb") as f:
            return base64.b64encode(f.read()).decode("ascii")

    def shows(what, words):
        for name in ("title_320.png", "control.png"):
            want = picture(("gfx/" if words == "keyboard" else "prompts/%s/gfx/" % words) + name)
            got = d.execute_script(READ_FILE, "/gfx/" + name)
            check(got == want, "%s: the game reads the %s words from gfx/%s" % (what, words, name))

    title = ("return window.Module && Module.calledRun && Module._brushwag_test_state"
             " && HEAP32[Module._brushwag_test_state() >> 2] == %d" % TITLE_MAIN)
    d.get(base + "/test-page/index.html")
    wait_for(d, title, what="the title's menu")
    shows("a keyboard", "keyboard")
    try:
        d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        x, y = centre(d, "#canvas")
        touch(d, "touchStart", [(0, x, y)])
        touch(d, "touchEnd")
        check(d.execute_script("return document.documentElement.classList.contains('touch')"),
              "a first touch shows the pad")
        shows("a first touch on a keyboard's screen", "touch")
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                          {"width": 360, "height": 740, "deviceScaleFactor": 3, "mobile": True})
        d.get(base + "/test-page/index.html")
        wait_for(d, title, what="the title's menu on a phone")
        shows("a touch screen", "touch")
        d.save_screenshot(os.path.join(out, "phone_title.png"))
    finally:
        d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def hidden_tab(d, base):
    """Another tab in front: the game's sound stops; back, it plays on."""
    d.get(base + "/test-page/index.html")
    wait_for(d, "return window.Module && Module.calledRun && Module._brushwag_test_state"
                " && HEAP32[Module._brushwag_test_state() >> 2] == %d" % TITLE_MAIN, what="the title's menu")
    press(d, Keys.ARROW_DOWN)
    wait_for(d, "return SDL.audioContext && SDL.audioContext.state == 'running'", what="sound")
    mine = [t["targetId"] for t in d.execute_cdp_cmd("Target.getTargets", {})["targetInfos"]
            if t["type"] == "page" and "/test-page/" in t["url"]][0]
    other = d.execute_cdp_cmd("Target.createTarget", {"url": "about:blank"})["targetId"]
    try:
        d.execute_cdp_cmd("Target.activateTarget", {"targetId": other})
        hidden = wait_for(d, "return document.hidden && SDL.audioContext.state == 'suspended'", timeout=3,
                          what="the sound stopped in a hidden tab")
        check(bool(hidden), "a hidden tab's sound is suspended")
        d.execute_cdp_cmd("Target.activateTarget", {"targetId": mine})
        back = wait_for(d, "return !document.hidden && SDL.audioContext.state == 'running'", timeout=3,
                        what="the sound back with the tab")
        check(bool(back), "the sound comes back with the tab")
    finally:
        d.execute_cdp_cmd("Target.closeTarget", {"targetId": other})


# The page's files as the worker keeps them (the worker itself aside).
PAGE_FILES = ("index.html", "brushwag.js", "brushwag.wasm", "brushwag.data", "manifest.webmanifest",
              "brushwag-64.png", "brushwag-256.png")
KEPT = """
  caches.open('brushwag-files-' + new URL('./', location.href).href).then(function (c) { return c.keys(); })
  .then(function (k) {
    window.keptFiles = k.map(function (r) { return r.url.slice(r.url.lastIndexOf('/') + 1); }); });
  return window.keptFiles || null;"""


# The browser asked to look for a new worker now: what became of it.
DAMAGED_BUILD = """
  window.nextWorker = 'looking';
  navigator.serviceWorker.getRegistration().then(function (r) { return r.update().then(function () {
    var w = r.installing;
    if (!w) { window.nextWorker = 'none'; return; }
    w.addEventListener('statechange', function () {
      if (w.state != 'installing') window.nextWorker = w.state; });
  }); });"""


def worker_files(page):
    """The worker's list of the files as built: name -> size and sum."""
    with open(os.path.join(page, "sw.js")) as f:
        return json.loads(re.search(r"var FILES = (\{.*?\n\});", f.read(), re.S).group(1))


def new_build(page, changes):
    """A new build in `page`: each file of `changes` (name: bytes) written,
    and the worker's list made to name `listed` sums as a build would: the
    sum of the new bytes, or of other bytes where `changes` gives a pair
    (bytes served, bytes listed)."""
    files = worker_files(page)
    for name, change in changes.items():
        served, listed = change if isinstance(change, tuple) else (change, change)
        with open(os.path.join(page, name), "wb") as f:
            f.write(served)
        files[name] = {"size": len(listed), "sha256": hashlib.sha256(listed).hexdigest()}
    with open(os.path.join(page, "sw.js")) as f:
        worker = f.read()
    worker = re.sub(r"var FILES = \{.*?\n\};", lambda m: "var FILES = %s;" % json.dumps(files, indent=2), worker,
                    flags=re.S)
    with open(os.path.join(page, "sw.js"), "w") as f:
        f.write(worker)


def kept(d, want, timeout=20):
    """The names (with their sums) the worker keeps, once they are `want`."""
    end = time.time() + timeout
    names = None
    while time.time() < end:
        names = d.execute_script(KEPT)
        if names is not None and sorted(names) == sorted(want):
            break
        time.sleep(0.2)
    return names


def offline(d, web, figures):
    """After one visit, on which each file downloads once, the page loads and
    plays with the network off; a new build served in its place is taken on
    with only its changed files downloaded, and one whose file comes damaged
    is not. The players' page in another folder of the same site keeps its
    own copy throughout."""
    with tempfile.TemporaryDirectory() as tmp:
        page = os.path.join(tmp, "test-page")
        shutil.copytree(os.path.join(web, "test-page"), page)
        shutil.copytree(os.path.join(web, "page"), os.path.join(tmp, "page"))
        server = serve(tmp)
        base = "http://127.0.0.1:%d/test-page/" % server.server_address[1]
        menu = ("return window.Module && Module.calledRun && Module._brushwag_test_state"
                " && HEAP32[Module._brushwag_test_state() >> 2] == %d" % TITLE_MAIN)
        files = worker_files(page)
        keys = ["%s?sha256=%s" % (n, f["sha256"]) for n, f in files.items()]
        players = ["%s?sha256=%s" % (n, f["sha256"]) for n, f in worker_files(os.path.join(tmp, "page")).items()]
        try:
            other = base.replace("/test-page/", "/page/")
            d.get(other + "index.html")
            check(sorted(kept(d, players) or []) == sorted(players), "the players' page keeps its copy")
            server.requests.clear()
            d.get(base + "index.html")
            wait_for(d, menu, what="the title's menu")
            check(bool(wait_for(d, "return !!navigator.serviceWorker.controller", timeout=20,
                                what="the offline copy")), "the first visit keeps an offline copy")
            check(sorted(kept(d, keys) or []) == sorted(keys), "the copy holds each file of the build under its sum")
            # Every request, by file name ("" for the folder itself).
            counts = dict(server.requests)
            figures.append("requests on the first visit: %s" % counts)
            check(all(counts.get(n) == 1 for n in ("index.html", "brushwag.js", "brushwag.wasm", "brushwag.data",
                                                   "sw.js"))
                  and all(n in PAGE_FILES + ("sw.js",) and c == 1 for n, c in counts.items()),
                  "the first visit fetches each file once at most, the page, its three files and the worker "
                  "exactly once %s" % counts)
            d.execute_cdp_cmd("Network.emulateNetworkConditions", {"offline": True, "latency": 0,
                                                                   "downloadThroughput": -1, "uploadThroughput": -1})
            # The network off for the page, and the server gone too, for the
            # browser's own look for a new worker.
            port = server.server_address[1]
            server.shutdown()
            server.server_close()
            try:
                d.refresh()
                ok = wait_for(d, menu, what="the title with the network off")
                press(d, Keys.RETURN)
                ok = ok and wait_for(d, ("var s = (function(){%s})(); return s[0] == %d && s[1] == %d && s;"
                                         % (STATE, PUZZLE_MAIN, TRIAL_GAME)), timeout=30, what="a game offline")
                check(bool(ok), "with the network off and no server the page loads and plays")
            finally:
                d.execute_cdp_cmd("Network.emulateNetworkConditions", {"offline": False, "latency": 0,
                                                                       "downloadThroughput": -1,
                                                                       "uploadThroughput": -1})
                server = serve(tmp, port=port)
            # A new build in which only the page changed: the worker fetches
            # the page alone, keeps it under its new sum and drops the old.
            with open(os.path.join(page, "index.html"), "rb") as f:
                html = f.read().replace(b"</body>", b"<p id='next'>the next build</p></body>")
            new_build(page, {"index.html": html})
            server.requests.clear()
            keys = [k for k in keys if not k.startswith("index.html?")]
            keys.append("index.html?sha256=" + hashlib.sha256(html).hexdigest())
            d.refresh()
            names = kept(d, keys)
            check(sorted(names or []) == sorted(keys), "a new build's worker keeps its files and drops the old page "
                  "%s" % names)
            counts = {n: c for n, c in server.requests.items() if n != "sw.js"}
            figures.append("requests for a new build with only the page changed, the worker aside: %s" % counts)
            check(counts == {"index.html": 1},
                  "a new build with only the page changed downloads the page alone, once %s" % counts)
            d.refresh()
            wait_for(d, menu, what="the title of the new build")
            check(d.execute_script("return !!document.getElementById('next')"), "the next visit plays the new build")
            # A new build whose data comes damaged: the worker keeps none of
            # it and the build before plays on.
            with open(os.path.join(page, "brushwag.data"), "rb") as f:
                data = f.read()
            new_build(page, {"brushwag.data": (damaged(os.path.join(page, "brushwag.data"), "cut in half"),
                                               data[:-1] + bytes([data[-1] ^ 1]))})
            server.requests.clear()
            d.execute_script(DAMAGED_BUILD)
            state = wait_for(d, "return window.nextWorker != 'looking' && window.nextWorker", timeout=20,
                             what="the damaged build's worker")
            names = kept(d, keys, timeout=3)
            check(state == "redundant" and sorted(names or []) == sorted(keys)
                  and server.requests.get("brushwag.data", 0) >= 1,
                  "a worker whose data comes damaged fails (%s), keeps none of it and leaves the build before "
                  "(data fetched %d times; kept %s)" % (state, server.requests.get("brushwag.data", 0), names))
            d.refresh()
            wait_for(d, menu, what="the title after the damaged build")
            check(d.execute_script("return !!document.getElementById('next')"),
                  "the build before plays on while the next one comes damaged")
            d.get(other + "index.html")
            names = kept(d, players, timeout=3)
            check(sorted(names or []) == sorted(players),
                  "the players' page in another folder still has its whole copy %s" % names)
        finally:
            server.shutdown()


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
    code_files = ("index.html", "brushwag.js", "brushwag.wasm", "sw.js", "manifest.webmanifest")
    code = sum(gz(os.path.join(page, f)) for f in code_files)
    data = gz(os.path.join(page, "brushwag.data"))
    figures.append("download, gzip -9: code %d bytes (%s), data %d bytes" % (code, ", ".join(code_files), data))
    check(code <= CODE_BUDGET, "code within %d bytes gzipped (%d)" % (CODE_BUDGET, code))
    check(data <= DATA_BUDGET, "data within %d bytes gzipped (%d)" % (DATA_BUDGET, data))

    server = serve(web)
    base = "http://127.0.0.1:%d" % server.server_address[1]
    d = browser()
    if os.environ.get("PACE_ONLY"):
        # The pace alone, for a page built from other sources.
        try:
            pace(d, base, figures, float(os.environ.get("PACE_SECONDS", "2")))
        finally:
            d.quit()
            server.shutdown()
        print("\n".join(figures))
        return 1 if failures else 0
    try:
        for part in (lambda: the_page(d, base, out, figures), lambda: pace(d, base, figures),
                     lambda: keys_play(d, base, out), lambda: gamepad_play(d, base), lambda: log_to_console(d, base),
                     lambda: hidden_tab(d, base), lambda: phone(d, base, out),
                     lambda: prompt_words(d, base, data_dir, out),
                     lambda: frames_match(d, base, native, data_dir, out), lambda: frame_function(d, base),
                     lambda: phone_layouts(d, base, out), lambda: button_names(d, base),
                     lambda: offline(d, web, figures),
                     lambda: no_console_errors(d),
                     lambda: load_errors(d, web, out)):
            # A part that breaks off is one failure; the parts after it still run.
            try:
                part()
            except Exception as e:  # noqa: BLE001 - any fault of the page under test
                check(False, "a part of the test broke off: %s" % str(e).splitlines()[0])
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
