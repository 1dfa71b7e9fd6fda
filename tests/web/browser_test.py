#!/usr/bin/env python3
"""The web build played in headless Chromium, as a player would, through DevTools.

    tests/web/browser_test.py [--build] [--site build/web] [--shots DIR] [--bench]

Serves the page (web/serve.py), opens it in a fresh browser profile and checks: the consent
dialog comes up; Accept, Play, Mountain and Level Play reach a mission whose frame is drawn (a
screenshot that is not one flat colour); a click in the mission locks the pointer, Escape
releases it and pauses, Resume plays on; a touch brings the on-screen controls; after a
reload the title comes back without the consent dialog (the saved data survived in the
browser's storage); a visit that cannot read that storage starts fresh without writing over
it; with ?autoplay the simulator's bot wins Mountain level 1 (input only) and, on the next
visit, the level list shows level 2 open where it showed it locked before; the console shows
no error on the way; without WebGL 2 the page says so.

--build configures and builds the web preset first (the ctest test does; it is incremental).
--bench also prints the page's timings as one JSON line: the first title frame after opening
the page, frames per second in the mission (with its frame's draw calls and triangles), the
compressed download. Exit code 77 (ctest's
skip) with a message when emscripten, Chromium or the web sources are missing.
"""
import argparse
import gzip
import json
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import cdp  # noqa: E402

SKIP = 77
# The level list's buttons of Mountain levels 1 and 2: one strip with two Desert levels before
# each Mountain one.
MOUNTAIN_1, MOUNTAIN_2 = "Level 2", "Level 5"


def skip(why):
    print(f"browser_test: SKIPPED: {why}", flush=True)
    sys.exit(SKIP)


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def build(root):
    env = dict(os.environ)
    if not os.path.exists(os.path.join(root, "build/web/build.ninja")):
        subprocess.run(["cmake", "--preset", "web"], cwd=root, check=True, stdout=subprocess.DEVNULL, env=env)
    # The web build is the longest step of a test run: give it every core (SNIPER_JOBS caps it).
    jobs = os.environ.get("SNIPER_JOBS") or str(os.cpu_count() or 2)
    subprocess.run(["cmake", "--build", "--preset", "web", "-j", jobs], cwd=root, check=True,
                   stdout=subprocess.DEVNULL, env=env)


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, ok, what):
        print(f"browser_test: {'ok  ' if ok else 'FAIL'} {what}", flush=True)
        if not ok:
            self.failures.append(what)
        return ok


def console_errors(events):
    """Console errors, uncaught exceptions and failed loads among the page's events."""
    out = []
    for method, p in events:
        if method == "Runtime.consoleAPICalled" and p.get("type") in ("error", "assert"):
            out.append("console." + p["type"] + ": " + " ".join(str(a.get("value", a.get("description", "")))
                                                              for a in p.get("args", [])))
        elif method == "Runtime.exceptionThrown":
            d = p.get("exceptionDetails", {})
            out.append("exception: " + d.get("exception", {}).get("description", d.get("text", "")))
        elif method == "Log.entryAdded" and p.get("entry", {}).get("level") == "error":
            out.append("log: " + p["entry"].get("text", "") + " " + p["entry"].get("url", ""))
    return out


def not_blank(png):
    """True when the picture has a real spread of colours (a drawn frame, not a cleared one)."""
    _, _, bpp, rows = cdp.png_pixels(png)
    colours = set()
    for row in rows[::4]:
        for i in range(0, len(row), bpp * 4):
            colours.add(bytes(row[i:i + 3]))
    return len(colours) >= 16


class Game:
    """The page's view of the game (hooks the web build exports from app/sniper)."""

    def __init__(self, page):
        self.page = page

    def scene(self):
        return self.page.evaluate("window.Module && Module.calledRun ? Module.ccall('sniper_scene','string',[],[]) : ''")

    def frames(self):
        return self.page.evaluate("window.Module && Module.calledRun ? Module.ccall('sniper_frames','number',[],[]) : 0")

    def point_of(self, name):
        """CSS pixel centre of a named button, or None while it is not on screen."""
        v = self.page.evaluate(
            "(() => { if (!(window.Module && Module.calledRun)) return '';"
            f" const p = Module.ccall('sniper_ui_point','string',['string'],[{json.dumps(name)}]);"
            " if (!p) return ''; const c = Module.canvas, [x, y] = p.split(' ').map(Number);"
            " return (x * c.clientWidth / c.width) + ' ' + (y * c.clientHeight / c.height); })()")
        if not v:
            return None
        x, y = (float(t) for t in v.split())
        return x, y

    def wait_point(self, name, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            p = self.point_of(name)
            if p:
                return p
            time.sleep(0.05)
        return None

    def click_when_shown(self, name, checks, timeout=30):
        p = self.wait_point(name, timeout)
        if not checks.expect(p is not None, f"'{name}' is on screen"):
            return False
        time.sleep(0.3)  # as a person would: the button has finished appearing
        p = self.point_of(name) or p
        self.page.click(p[0], p[1])
        return True

    def open_page(self, url):
        """Navigates to `url` (a new document) and waits for the game's first frame."""
        before = self.page.evaluate("performance.timeOrigin")
        self.page.call("Page.navigate", url=url)
        return self.page.wait_for(f"performance.timeOrigin !== {before} && window.Module && Module.firstFrameAt",
                                  timeout=60)

    def wait_scene(self, name, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.scene() == name:
                return True
            time.sleep(0.1)
        return False


def download_size(site):
    total = 0
    for f in ("sniper.wasm", "sniper.data", "sniper.js", "sniper.worker.js", "index.html"):
        with open(os.path.join(site, f), "rb") as fh:
            total += len(gzip.compress(fh.read(), compresslevel=6))
    return total


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", action="store_true")
    ap.add_argument("--site", default=os.path.join(ROOT, "build/web"))
    ap.add_argument("--shots", default=None, help="folder for the screenshots taken")
    ap.add_argument("--bench", action="store_true")
    ap.add_argument("--size", default="1280x720", help="browser window, WxH")
    a = ap.parse_args()

    chromium = find_chromium()
    if not shutil.which("emcc") and not os.path.exists(os.path.join(a.site, "sniper.wasm")):
        skip("emscripten (emcc) is not installed; scripts/setup.sh installs it")
    if not chromium:
        skip("Chromium is not installed; scripts/setup.sh installs it")
    if a.build:
        src = os.environ.get("SNIPER_WEB_SOURCES") or os.path.join(
            os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "sniper-web/src")
        if not os.path.exists(os.path.join(src, "sdl2.version")):
            skip(f"no web library sources in {src}; scripts/web_sources.sh (run by scripts/setup.sh) fetches them")
        build(ROOT)

    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "web/serve.py"), "--dir", a.site, "--port", "0"],
                              stdout=subprocess.PIPE, text=True)
    browser = None
    checks = Checks()
    timings = {}
    try:
        url = server.stdout.readline().strip()
        if not url.startswith("http://"):
            raise SystemExit("browser_test: the server did not start")
        width, height = (int(v) for v in a.size.split("x"))
        browser = cdp.Browser.start(chromium, width=width, height=height)
        page = browser.page()
        for domain in ("Runtime", "Log", "Page"):
            page.call(f"{domain}.enable")
        game = Game(page)

        def shot(name):
            png = page.screenshot()
            if a.shots:
                os.makedirs(a.shots, exist_ok=True)
                with open(os.path.join(a.shots, name + ".png"), "wb") as f:
                    f.write(png)
            return png

        # First visit: an empty browser profile, so the consent question comes first.
        page.call("Page.navigate", url=url)
        first = page.wait_for("window.Module && Module.firstFrameAt", timeout=60)
        checks.expect(first is not None, "the title's first frame is drawn")
        if first:
            timings["first_title_frame_s"] = round(first / 1000.0, 2)
        checks.expect(game.click_when_shown("Accept", checks), "the consent dialog comes up and takes Accept")
        game.click_when_shown("Play", checks)
        game.click_when_shown("Mountain", checks)
        game.click_when_shown("Level Play", checks)
        in_mission = checks.expect(game.wait_scene("GamePlay", 60), "Level Play starts a mission")
        if in_mission:
            start = game.frames()
            page.wait_for(f"Module.ccall('sniper_frames','number',[],[]) > {start + 30}", timeout=60)
            checks.expect(not_blank(shot("mission")), "the mission's frame is drawn (the screenshot is not blank)")
            # Mouse look: the first click in the mission locks the pointer.
            page.click(width / 2, height / 3)
            locked = page.wait_for("document.pointerLockElement === Module.canvas", timeout=5)
            checks.expect(bool(locked), "a click in the mission locks the pointer")
            # Escape: the browser lets the pointer go and the game pauses; Resume plays on.
            page.key("Escape", "Escape", 27)
            freed = page.wait_for("document.pointerLockElement === null", timeout=5)
            checks.expect(bool(freed), "Escape releases the pointer")
            resume = game.wait_point("Resume", 10)
            checks.expect(resume is not None, "Escape pauses the mission (the pause dialog shows Resume)")
            if resume:
                page.click(*resume)
                checks.expect(page.wait_for("!Module.ccall('sniper_ui_point','string',['string'],['Resume'])", 10)
                              is not None, "Resume closes the pause dialog")
            # A touch brings the on-screen controls.
            page.touch(width / 2, height / 2)
            checks.expect(game.wait_point("Fire", 10) is not None, "a touch on the screen shows the on-screen controls")
            if a.bench:
                f0, t0 = game.frames(), time.monotonic()
                time.sleep(10)
                timings["mission_fps"] = round((game.frames() - f0) / (time.monotonic() - t0), 1)
                stats = json.loads(page.evaluate("Module.ccall('sniper_frame_stats','string',[],[])") or "{}")
                for k in ("draw_calls", "triangles"):
                    if k in stats:
                        timings["mission_" + k] = stats[k]

        # Reload: the saved consent survives in the browser's storage.
        page.wait_for("Module.storageIdle", timeout=20)
        before = page.evaluate("performance.timeOrigin")
        page.call("Page.reload")
        again = page.wait_for(f"performance.timeOrigin !== {before} && window.Module && Module.firstFrameAt", timeout=60)
        checks.expect(again is not None, "after a reload the title is drawn again")
        play = game.wait_point("Play", 30)
        checks.expect(play is not None, "after a reload the title shows Play")
        checks.expect(game.point_of("Accept") is None, "after a reload the consent dialog does not come back")
        checks.expect(game.scene() == "MainMenu", "after a reload the game starts on the title")
        shot("reload")

        # A visit whose first read of the browser's storage fails starts fresh, and must not
        # write that fresh state over what is stored: the next visit still finds the consent.
        broken = page.call("Page.addScriptToEvaluateOnNewDocument", source=(
            "(() => { const open = IDBFactory.prototype.open; let failed = false;"
            " IDBFactory.prototype.open = function (...args) {"
            "   if (!failed) { failed = true; throw new DOMException('refused', 'UnknownError'); }"
            "   return open.apply(this, args); }; })()"))["identifier"]
        before = page.evaluate("performance.timeOrigin")
        page.call("Page.reload")
        page.wait_for(f"performance.timeOrigin !== {before} && window.Module && Module.firstFrameAt", timeout=60)
        checks.expect(game.wait_point("Accept", 30) is not None,
                      "with its storage unreadable the page starts fresh (the consent dialog)")
        page.wait_for(f"Module.ccall('sniper_frames','number',[],[]) > {game.frames() + 60}", timeout=60)
        page.call("Page.removeScriptToEvaluateOnNewDocument", identifier=broken)
        before = page.evaluate("performance.timeOrigin")
        page.call("Page.reload")
        page.wait_for(f"performance.timeOrigin !== {before} && window.Module && Module.firstFrameAt", timeout=60)
        checks.expect(game.wait_point("Play", 30) is not None and game.point_of("Accept") is None,
                      "after a visit that could not read its storage, the stored consent is still there")

        # A mission won, and what it opened still open on the next visit: with ?autoplay the
        # simulator's bot plays the mission (input only); the level list is read as a player
        # reads it, by tapping Mountain level 2 and looking for the card's lock.
        checks.expect(game.open_page(url + "?autoplay") is not None, "the page opens with ?autoplay")
        game.click_when_shown("Play", checks)
        game.click_when_shown("Mountain", checks)
        game.click_when_shown(MOUNTAIN_2, checks)
        checks.expect(game.wait_point("Locked", 30) is not None, "before a win, Mountain level 2 is locked")
        game.click_when_shown(MOUNTAIN_1, checks)
        game.click_when_shown("Level Play", checks)
        if checks.expect(game.wait_scene("GamePlay", 60), "Mountain level 1 starts"):
            t0 = time.monotonic()
            # The complete dialog offers Next; a lost mission's does not.
            won = game.wait_point("Next", 300) is not None
            checks.expect(won, f"the bot wins Mountain level 1 ({time.monotonic() - t0:.0f} s)")
            shot("won")
        page.wait_for("Module.storageIdle", timeout=20)
        checks.expect(game.open_page(url) is not None, "the next visit opens on the title")
        game.click_when_shown("Play", checks)
        game.click_when_shown("Mountain", checks)
        game.click_when_shown(MOUNTAIN_2, checks)
        # The tap is handled in the next frame and the card changes with it; on a loaded machine
        # a frame can take a second, so the list is read once the game has drawn ten more.
        tapped = game.frames()
        page.wait_for(f"Module.ccall('sniper_frames','number',[],[]) > {tapped + 10}", timeout=60)
        shot("level-list")
        checks.expect(game.point_of("Locked") is None and game.point_of("Level Play") is not None,
                      "after the win and a new visit, Mountain level 2 is open in the level list")
        game.click_when_shown("Level Play", checks)
        checks.expect(game.wait_scene("GamePlay", 60), "Mountain level 2 starts from the list")

        errors = console_errors(page.events)

        # A browser without WebGL 2 gets a message saying so, not a blank page.
        page.call("Page.addScriptToEvaluateOnNewDocument", source=(
            "(() => { const get = HTMLCanvasElement.prototype.getContext;"
            " HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {"
            "   return kind === 'webgl2' ? null : get.call(this, kind, ...rest); }; })()"))
        before = page.evaluate("performance.timeOrigin")
        page.call("Page.reload")
        said = page.wait_for(f"performance.timeOrigin !== {before} && document.readyState === 'complete' &&"
                             " document.getElementById('message-text').textContent", timeout=30)
        checks.expect(bool(said) and "WebGL 2" in said, "without WebGL 2 the page says the game needs it")
        for e in errors:
            print(f"browser_test:      {e}")
        checks.expect(not errors, "the console shows no error")
    finally:
        if browser:
            browser.close()
        server.terminate()
        server.wait()

    if a.bench:
        timings["download_mb"] = round(download_size(a.site) / 1e6, 2)
        print(json.dumps(timings), flush=True)
    if checks.failures:
        print(f"browser_test: {len(checks.failures)} check(s) failed", flush=True)
        return 1
    print("browser_test: every check passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
