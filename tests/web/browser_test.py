#!/usr/bin/env python3
"""Plays the browser build (build/web) in headless Chromium on a phone-sized screen.

Serves the build folder on 127.0.0.1, drives Chromium through chromedriver's WebDriver protocol
(a few HTTP calls, no client library), and checks what a player would:

  1. a fresh page draws the game: the guide points at the energy button, the balance is 0;
  2. a finger tap on that button (a real touch event at its place on the canvas) pays 100 energy
     and completes the guide's first step;
  3. the save reaches the browser's storage: after a reload the balance and the guide are back;
  4. a progress made just before a reload survives it too (the page saves as it hides);
  5. a second tab of the game, and a browser that keeps no storage, show a notice and play on,
     keeping nothing;
  6. the back gesture and Escape close a pop-up; a store page the browser blocks shows as a link;
  7. once loaded, the page plays with the server gone (the service worker's copy);
  8. a damaged save is moved aside and a fresh game starts, as on a desktop.

Prints one line per check, the figures (time to the first frame, memory, run time) and a closing
"N passed, N failed" line; exits non-zero on any failure. --screenshot FILE saves the phone screen
after the reload. Exit status 77 (skipped) when Chromium, chromedriver or the build is missing.

usage: tests/web/browser_test.py [--site build/web] [--screenshot docs/screenshots/web-phone.png]
"""

import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request
import zlib

SKIP = 77
PHONE = {"width": 390, "height": 844, "pixelRatio": 3}
# The game's reference screen and where the energy button's centre sits on it (MainWindow's
# Energy/btn_energy, which the guide copies: x from the left, y from the top, reference pixels).
REFERENCE = (1080.0, 1920.0)
ENERGY_BUTTON = (850.0, 880.0)
# MainWindow's btn_setting, at the top right.
SETTINGS_BUTTON = (1004.0, 100.0)
FIRST_FRAME_TIMEOUT = 90.0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".webmanifest": "application/manifest+json", ".data": "application/octet-stream"})

    def log_message(self, *args):
        pass


def serve(site):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class WebDriverError(RuntimeError):
    pass


class Browser:
    """One Chromium session through chromedriver (W3C WebDriver over HTTP)."""

    def __init__(self, chromium, chromedriver, block_storage=False, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="pulsegym-chromium-")
        self.port = free_port()
        self.driver = subprocess.Popen([chromedriver, "--port=%d" % self.port],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.base = "http://127.0.0.1:%d" % self.port
        self.session = None
        deadline = time.time() + 30
        while True:
            try:
                if self._call("GET", "/status").get("ready"):
                    break
            except (OSError, WebDriverError):
                pass
            if time.time() > deadline:
                raise WebDriverError("chromedriver did not start")
            time.sleep(0.1)
        args = ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-quic", "--mute-audio",
                "--autoplay-policy=user-gesture-required", "--user-data-dir=" + self.profile,
                "--window-size=%d,%d" % (PHONE["width"], PHONE["height"])]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args.extend(extra_args)
        capabilities = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:loggingPrefs": {"browser": "ALL"},
            "goog:chromeOptions": {
                "binary": chromium,
                "args": args,
                # The pop-up blocker on, as for a player.
                "excludeSwitches": ["disable-popup-blocking"],
                "mobileEmulation": {
                    "deviceMetrics": dict(PHONE, touch=True),
                    "userAgent": ("Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 "
                                  "(KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36"),
                },
            },
        }}}
        self.session = self._call("POST", "/session", capabilities)["sessionId"]
        if block_storage:
            # As in a browser that refuses the page any storage.
            self.cdp("Page.addScriptToEvaluateOnNewDocument", {
                "source": "Object.defineProperty(window, 'indexedDB', {value: undefined, configurable: true});"})

    def _call(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=120) as response:
                return json.loads(response.read() or b"{}").get("value")
        except urllib.error.HTTPError as error:
            detail = json.loads(error.read() or b"{}").get("value", {})
            raise WebDriverError("%s %s: %s" % (method, path, detail.get("message", error)))

    def call(self, method, path, body=None):
        return self._call(method, "/session/%s%s" % (self.session, path), body)

    def cdp(self, command, params):
        return self.call("POST", "/goog/cdp/execute", {"cmd": command, "params": params})

    def go(self, url):
        self.call("POST", "/url", {"url": url})

    def reload(self):
        self.call("POST", "/refresh", {})

    def js(self, script, *args):
        return self.call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def js_async(self, script, *args):
        return self.call("POST", "/execute/async", {"script": script, "args": list(args)})

    def query(self, question):
        return self.js("return window.Module && Module.pulsegymQuery ? Module.pulsegymQuery(arguments[0]) : null;",
                       question)

    def tap(self, x, y):
        """A finger down and up at (x, y) CSS pixels of the page."""
        self.call("POST", "/actions", {"actions": [{
            "type": "pointer", "id": "finger", "parameters": {"pointerType": "touch"},
            "actions": [
                {"type": "pointerMove", "duration": 0, "x": int(round(x)), "y": int(round(y)), "origin": "viewport"},
                {"type": "pointerDown", "button": 0},
                {"type": "pause", "duration": 80},
                {"type": "pointerUp", "button": 0},
            ]}]})
        self.call("DELETE", "/actions")

    def console(self):
        """The page's console lines since the last call."""
        try:
            return [entry.get("message", "") for entry in self.call("POST", "/se/log", {"type": "browser"}) or []]
        except WebDriverError:
            return []

    def press_key(self, key):
        self.call("POST", "/actions", {"actions": [{
            "type": "key", "id": "keyboard",
            "actions": [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]}]})
        self.call("DELETE", "/actions")

    def screenshot(self):
        return base64.b64decode(self.call("GET", "/screenshot"))

    def rss_bytes(self, only=""):
        """Resident memory of the processes of this browser (chromedriver's descendants), or of
        those whose command line holds `only`."""
        total = 0
        for pid in descendants(self.driver.pid):
            if only:
                try:
                    with open("/proc/%d/cmdline" % pid, "rb") as f:
                        if only.encode() not in f.read():
                            continue
                except OSError:
                    continue
            try:
                with open("/proc/%d/status" % pid) as f:
                    for line in f:
                        if line.startswith("VmRSS:"):
                            total += int(line.split()[1]) * 1024
            except OSError:
                pass
        return total

    def close(self):
        try:
            if self.session:
                self._call("DELETE", "/session/%s" % self.session)
        except (OSError, WebDriverError):
            pass
        self.driver.terminate()
        try:
            self.driver.wait(10)
        except subprocess.TimeoutExpired:
            self.driver.kill()
        shutil.rmtree(self.profile, ignore_errors=True)


def descendants(root):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        for child in children.get(pid, []):
            found.append(child)
            todo.append(child)
    return found


def png_colours(png):
    """How many distinct colours an 8-bit RGB/RGBA PNG shows (sampled), to tell a game from a blank."""
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        return 0
    pos, chunks, width, height, kind = 8, [], 0, 0, 0
    while pos < len(png):
        length = int.from_bytes(png[pos:pos + 4], "big")
        tag, body = png[pos + 4:pos + 8], png[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            kind = body[9]
        elif tag == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    channels = {2: 3, 6: 4}.get(kind)
    if not channels:
        return 0
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous, colours = [], bytearray(stride), set()
    for y in range(height):
        base = y * (stride + 1)
        kind_of_filter, line = raw[base], bytearray(raw[base + 1:base + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            if kind_of_filter == 1:
                line[i] = (line[i] + left) & 255
            elif kind_of_filter == 2:
                line[i] = (line[i] + up) & 255
            elif kind_of_filter == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind_of_filter == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else upper_left)) & 255
        previous = line
        if y % 8 == 0:
            for x in range(0, width, 8):
                colours.add(bytes(line[x * channels:x * channels + 3]))
    return len(colours)


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def expect(self, ok, what, detail=""):
        if ok:
            self.passed += 1
            print("ok   %s" % what)
        else:
            self.failed += 1
            print("FAIL %s%s" % (what, (": " + detail) if detail else ""))
        sys.stdout.flush()
        return ok


def wait_for(probe, timeout, interval=0.1):
    deadline = time.time() + timeout
    value = probe()
    while not value and time.time() < deadline:
        time.sleep(interval)
        value = probe()
    return value


def first_frame(browser, timeout=FIRST_FRAME_TIMEOUT):
    """Milliseconds from the navigation to the first frame on the canvas; None when none came."""
    return wait_for(lambda: browser.js("return window.Module && Module.pulsegymFirstFrameMs || null;"), timeout)


def energy_button_point(browser):
    return reference_point(browser, ENERGY_BUTTON)


def reference_point(browser, point):
    """A point of the game's reference screen in page pixels: the canvas fills the page, the game
    letterboxes itself in it."""
    rect = browser.js("var r = Module.canvas.getBoundingClientRect(); return [r.left, r.top, r.width, r.height];")
    left, top, width, height = rect
    scale = min(width / REFERENCE[0], height / REFERENCE[1])
    off_x = (width - REFERENCE[0] * scale) / 2
    off_y = (height - REFERENCE[1] * scale) / 2
    return left + off_x + point[0] * scale, top + off_y + point[1] * scale


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


def syncs(browser):
    return browser.js("return Module.pulsegymStorage.syncs;")


def wait_synced(browser, after, timeout=15):
    """Waits for a write-back of the save folder that began after `after` writes, and its end."""
    if not wait_for(lambda: syncs(browser) > after, timeout):
        return False
    return browser.js_async("var done = arguments[arguments.length - 1]; Module.pulsegymSynced().then(done);")


def play_and_reload(browser, url, checks, figures, screenshot):
    started = time.time()
    browser.go(url)
    ms = first_frame(browser)
    if not checks.expect(ms is not None, "a fresh page draws its first frame",
                         "none within %d s; log: %s" % (FIRST_FRAME_TIMEOUT, browser_log(browser))):
        return
    figures["first_frame_ms"] = round(ms)
    figures["first_frame_wall_s"] = round(time.time() - started, 2)
    checks.expect(browser.js("return Module.pulsegymStorage.persistent;") is True,
                  "the save folder is kept in the browser's storage")
    checks.expect(browser.js("return document.getElementById('notice').hidden;") is True, "no notice on the page")
    wait_for(lambda: browser.query("guide Energy") == "Starting", 20)
    checks.expect(browser.query("gold") == "0", "a fresh game has no energy", browser.query("gold"))
    checks.expect(browser.query("guide Energy") == "Starting", "the guide points at the energy button",
                  browser.query("guide Energy"))

    before = syncs(browser)
    x, y = energy_button_point(browser)
    browser.tap(x, y)
    paid = wait_for(lambda: number(browser.query("gold")) == 100 and browser.query("guide Energy") == "Completed", 10)
    checks.expect(paid, "a finger tap on the energy button pays 100 and completes the guide step",
                  "gold %s, guide %s (tapped at %.0f,%.0f)" % (browser.query("gold"), browser.query("guide Energy"),
                                                               x, y))
    checks.expect(wait_synced(browser, before), "the save is written back to the browser's storage")
    checks.expect(browser.js("var a = Module.SDL2 && Module.SDL2.audioContext; return a ? a.state : null;") ==
                  "running", "the first touch starts the sound",
                  browser.js("var a = Module.SDL2 && Module.SDL2.audioContext; return a ? a.state : null;"))

    figures["js_heap_bytes"] = browser.js("return performance.memory ? performance.memory.usedJSHeapSize : null;")
    figures["wasm_memory_bytes"] = browser.js("return Module.HEAP8 ? Module.HEAP8.length : null;")
    figures["frames"] = browser.js("return Module.pulsegymTiming();")
    figures["browser_rss_bytes"] = browser.rss_bytes()
    figures["page_process_rss_bytes"] = browser.rss_bytes("--type=renderer")

    browser.reload()
    ms = first_frame(browser)
    if not checks.expect(ms is not None, "the reloaded page draws its first frame"):
        return
    figures["reload_first_frame_ms"] = round(ms)
    wait_for(lambda: browser.query("guide Energy") == "Completed", 20)
    checks.expect(number(browser.query("gold")) == 100, "after the reload the energy is back",
                  browser.query("gold"))
    # As after a restart on a desktop: the completed step is stored, the next one starts again later.
    checks.expect(browser.query("guide Energy") == "Completed", "after the reload the guide's first step is done",
                  browser.query("guide Energy"))
    checks.expect(browser.query("visible GuideWindow/BtnRoot/btn_energy") == "false",
                  "the guide no longer points at the energy button")
    time.sleep(1.0)  # the counting header settles
    png = browser.screenshot()
    colours = png_colours(png)
    checks.expect(colours > 50, "the phone screen shows the game, not a blank canvas", "%d colours" % colours)
    if screenshot:
        os.makedirs(os.path.dirname(os.path.abspath(screenshot)), exist_ok=True)
        with open(screenshot, "wb") as f:
            f.write(png)

    # The page hidden (a phone locked, another tab), as the browser tells it: the game hears it
    # leave (the time it left is stored, for what it earns while away) and its save is written out.
    before = syncs(browser)
    browser.js(VISIBILITY_SCRIPT, "hidden")
    left = browser.query("pref LeaveGameTimeKey")
    checks.expect(left and not left.startswith("error") and wait_synced(browser, before),
                  "a hidden page stores the time it left and writes its save out", repr(left))
    browser.js(VISIBILITY_SCRIPT, "visible")
    opened = browser.query("buffer OpenGameTimeKey")
    checks.expect(opened and left and opened >= left, "shown again, the game opens again", repr(opened))

    # The back gesture and Escape close the top pop-up, as the phone's back key does.
    for how, back in (("the back gesture", lambda: browser.js("history.back();")),
                      ("Escape", lambda: browser.press_key("\ue00c"))):
        browser.tap(*reference_point(browser, SETTINGS_BUTTON))
        opened = wait_for(lambda: "SettingWindow" in (browser.query("open") or ""), 5)
        checks.expect(opened, "the settings button opens the settings (for %s)" % how, browser.query("open"))
        back()
        closed = wait_for(lambda: "SettingWindow" not in (browser.query("open") or "SettingWindow"), 5)
        checks.expect(closed, "%s closes the settings" % how, browser.query("open"))
        time.sleep(0.5)  # the closing animation
    checks.expect(browser.js("return location.pathname.endsWith('/index.html');") is True and
                  browser.js("return history.length;") <= 3,
                  "the back gesture stays on the game's page, on one history entry of its own",
                  "history length %s" % browser.js("return history.length;"))

    # Progress made a moment before the page goes away: the page saves while it hides.
    browser.tap(*energy_button_point(browser))
    paid = wait_for(lambda: number(browser.query("gold")) == 200 and browser.query("guide WarmUp") == "Starting", 10)
    checks.expect(paid, "another tap pays 100 and the guide's next step starts",
                  "gold %s, guide %s" % (browser.query("gold"), browser.query("guide WarmUp")))
    browser.reload()
    if checks.expect(first_frame(browser) is not None, "the page reloaded at once draws again"):
        wait_for(lambda: number(browser.query("gold")) is not None, 20)
        checks.expect(number(browser.query("gold")) == 200, "progress made just before a reload survives it",
                      browser.query("gold"))

    # A link the game opens (the store page) without a touch just before is blocked as a pop-up:
    # the page shows it instead.
    opened = browser.js("return Module.pulsegymOpenLink('https://pulsegym.io/');")
    notice = browser.js("var n = document.getElementById('notice'); return n.hidden ? '' : n.innerHTML;")
    checks.expect(opened is False and 'href="https://pulsegym.io/"' in (notice or ""),
                  "a store page the browser will not open in a tab shows as a link", repr(notice))
    browser.js("document.getElementById('notice').hidden = true;")

    # A second tab of the game plays without keeping anything: the first one holds the save.
    first_tab = browser.call("GET", "/window")
    browser.call("POST", "/window", {"handle": browser.call("POST", "/window/new", {"type": "tab"})["handle"]})
    browser.go(url)
    if checks.expect(first_frame(browser) is not None, "a second tab draws the game too"):
        notice = browser.js("var n = document.getElementById('notice'); return n.hidden ? '' : n.textContent;")
        checks.expect("open in another tab" in (notice or "") and
                      browser.js("return Module.pulsegymStorage.persistent;") is False,
                      "a second tab keeps nothing and says why", repr(notice))
    browser.call("DELETE", "/window")
    browser.call("POST", "/window", {"handle": first_tab})


def play_offline(browser, url, server, checks):
    """Once loaded, the page plays without the server: the service worker keeps a copy."""
    ready = wait_for(lambda: browser.js_async(
        "var done = arguments[arguments.length - 1];"
        "if (!navigator.serviceWorker || !navigator.serviceWorker.controller) { done(0); return; }"
        "caches.open('pulsegym-v1').then(function (c) { return c.keys(); })"
        ".then(function (k) { done(k.length); }, function () { done(0); });") >= 6, 30, 0.5)
    if not checks.expect(ready, "a service worker keeps a copy of the game"):
        return
    server.shutdown()
    server.server_close()
    browser.reload()
    if checks.expect(first_frame(browser) is not None, "with the server gone the page still plays"):
        wait_for(lambda: number(browser.query("gold")) is not None, 20)
        checks.expect(number(browser.query("gold")) == 200, "and the save is there", browser.query("gold"))


# What the browser does when a page hides or shows again; a real tab switch cannot be had headless.
VISIBILITY_SCRIPT = """
Object.defineProperty(document, 'visibilityState', {value: arguments[0], configurable: true});
Object.defineProperty(document, 'hidden', {value: arguments[0] === 'hidden', configurable: true});
document.dispatchEvent(new Event('visibilitychange'));
"""

IDB_SCRIPT = """
var done = arguments[arguments.length - 1], damage = arguments[0];
var open = indexedDB.open('/save');
open.onerror = function () { done(null); };
open.onsuccess = function () {
  var db = open.result, tx = db.transaction(['FILE_DATA'], 'readwrite'), store = tx.objectStore('FILE_DATA');
  if (damage) {
    store.put({timestamp: new Date(), mode: 33188, contents: new TextEncoder().encode(damage)},
              '/save/pulsegym/prefs.db');
    store.delete('/save/pulsegym/prefs.db-wal');
    store.delete('/save/pulsegym/prefs.db-shm');
  }
  var keys = store.getAllKeys();
  tx.oncomplete = function () { db.close(); done(keys.result); };
  tx.onerror = function () { done(null); };
};
"""


def play_damaged_save(browser, url, checks):
    """A save the game cannot read is moved aside and a fresh game starts, as on a desktop."""
    browser.go(url)
    if not checks.expect(first_frame(browser) is not None, "a page for the damaged-save check draws"):
        return
    before = syncs(browser)
    browser.tap(*energy_button_point(browser))
    wait_for(lambda: number(browser.query("gold")) == 100, 10)
    wait_synced(browser, before)
    # Away from the game (another page of the same site), the stored save file is overwritten.
    browser.go(url.replace("index.html", "icon.svg"))
    keys = browser.js_async(IDB_SCRIPT, "this is not a Pulse Gym save, nor any database")
    if not checks.expect(keys and "/save/pulsegym/prefs.db" in keys, "the stored save could be damaged", repr(keys)):
        return
    browser.go(url)
    if not checks.expect(first_frame(browser) is not None, "a damaged save does not stop the page"):
        return
    wait_for(lambda: browser.query("guide Energy") == "Starting", 20)
    checks.expect(browser.query("gold") == "0" and browser.query("guide Energy") == "Starting",
                  "a damaged save starts a fresh game", "%s, %s" % (browser.query("gold"), browser.query("guide Energy")))
    browser.js("Module.pulsegymSync();")
    time.sleep(0.5)
    browser.js_async("var done = arguments[arguments.length - 1]; Module.pulsegymSynced().then(done);")
    browser.go(url.replace("index.html", "icon.svg"))
    keys = browser.js_async(IDB_SCRIPT, "") or []
    checks.expect(any(".broken-" in key for key in keys), "the damaged file is kept aside", repr(keys))


def play_without_storage(browser, url, checks):
    browser.go(url)
    if not checks.expect(first_frame(browser) is not None, "without storage the game still draws"):
        return
    notice = browser.js("var n = document.getElementById('notice'); return n.hidden ? '' : n.textContent;")
    checks.expect("Your progress is not kept here" in (notice or ""),
                  "a browser that keeps nothing gets a notice on the page", repr(notice))
    checks.expect(browser.js("return Module.pulsegymStorage.persistent;") is False, "nothing is kept")
    checks.expect(number(browser.query("log \"web: the progress is not kept\"")) == 1, "the log says why",
                  browser.query("log \"web: the progress is not kept\""))
    wait_for(lambda: browser.query("guide Energy") == "Starting", 20)
    browser.tap(*energy_button_point(browser))
    checks.expect(wait_for(lambda: number(browser.query("gold")) == 100, 10), "the game plays without storage",
                  browser.query("gold"))


def browser_log(browser):
    try:
        return browser.js("return document.getElementById('notice').textContent || document.title;")
    except WebDriverError as error:
        return str(error)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--site", default=os.path.join(root, "build", "web"))
    parser.add_argument("--screenshot", default="")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    parser.add_argument("--chromedriver", default=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    args = parser.parse_args()

    for tool in (args.chromium, args.chromedriver):
        if not os.access(tool, os.X_OK):
            print("browser test skipped: %s not found" % tool)
            return SKIP
    for name in ("index.html", "pulsegym.js", "pulsegym.wasm"):
        if not os.path.isfile(os.path.join(args.site, name)):
            print("browser test skipped: %s has no %s (scripts/web.sh --build-only)" % (args.site, name))
            return SKIP

    started = time.time()
    server = serve(args.site)
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    checks, figures = Checks(), {}
    try:
        browser = Browser(args.chromium, args.chromedriver, block_storage=True)
        try:
            play_without_storage(browser, url, checks)
        finally:
            browser.close()
        browser = Browser(args.chromium, args.chromedriver)
        try:
            play_damaged_save(browser, url, checks)
        finally:
            browser.close()
        browser = Browser(args.chromium, args.chromedriver)
        try:
            play_and_reload(browser, url, checks, figures, args.screenshot)
            play_offline(browser, url, server, checks)
        finally:
            browser.close()
    except WebDriverError as error:
        checks.expect(False, "the browser could be driven", str(error))
    finally:
        server.shutdown()
    figures["test_seconds"] = round(time.time() - started, 1)
    print("figures: " + json.dumps(figures, sort_keys=True))
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
