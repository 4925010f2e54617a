#!/usr/bin/env python3
"""The browser edition in headless chromium: the page starts on the main menu; the editor
workflow typed into it shows, screen for screen, the cells and pixels the headless backend shows
for the same key script; what it saved survives a reload; a video downloaded from it is the native
program's bytes; and a video exported as a web page shows every frame as `export --frame` writes it.

Usage: browser_test.py ROOT [--shots DIR]   (ROOT: the source tree, with build/ and build/web/)"""
import argparse
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Server  # noqa: E402
from pictures import read_png_rgb  # noqa: E402

CLOCK = "2001-02-03 04:05:06"

# Key-script names to browser keys: (KeyboardEvent.key, Windows virtual key code).
NAMED_KEYS = {
    "enter": ("Enter", 13), "return": ("Enter", 13), "esc": ("Escape", 27),
    "escape": ("Escape", 27), "tab": ("Tab", 9), "backspace": ("Backspace", 8),
    "space": (" ", 32), "up": ("ArrowUp", 38), "down": ("ArrowDown", 40),
    "left": ("ArrowLeft", 37), "right": ("ArrowRight", 39), "home": ("Home", 36),
    "end": ("End", 35), "pgup": ("PageUp", 33), "pageup": ("PageUp", 33),
    "pgdn": ("PageDown", 34), "pagedown": ("PageDown", 34), "ins": ("Insert", 45),
    "insert": ("Insert", 45), "del": ("Delete", 46), "delete": ("Delete", 46),
}
NAMED_KEYS.update({f"f{n}": (f"F{n}", 111 + n) for n in range(1, 13)})

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)
    return condition


def browser_key(name):
    """(key, code, modifiers) for a key-script key name."""
    lower = name.lower()
    modifiers = 0
    if lower.startswith("ctrl-"):
        modifiers, lower = 2, lower[5:]
    elif lower.startswith("alt-"):
        modifiers, lower = 1, lower[4:]
    if lower in NAMED_KEYS:
        key, code = NAMED_KEYS[lower]
        return key, code, modifiers
    if len(name) - (len(name) - len(lower)) == 1 or len(lower) == 1:
        c = name[-1] if modifiers == 0 else lower
        return c, ord(c.upper()), modifiers
    raise ValueError(f"no browser key for {name}")


class Page:
    def __init__(self, browser, url):
        self.browser = browser
        self.url = url

    def start(self):
        started = time.monotonic()
        self.browser.open(self.url)
        self.wait_idle(timeout=60)
        return time.monotonic() - started

    def wait_idle(self, timeout=120):
        self.browser.wait_for("window.Module && Module.korvand && Module.korvand.taken >= 0 &&"
                              " (Module.korvand.idle() || Module.korvand.hasEnded())",
                              timeout=timeout)

    def press(self, key, code, modifiers=0, text=None):
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key,
                "windowsVirtualKeyCode": code, "modifiers": modifiers}
        if text:
            down.update(text=text, unmodifiedText=text)
        self.browser.page("Input.dispatchKeyEvent", **down)
        self.browser.page("Input.dispatchKeyEvent", type="keyUp", key=key,
                          windowsVirtualKeyCode=code, modifiers=modifiers)
        self.wait_idle()

    def type_text(self, text):
        for c in text:
            self.press(c, ord(c.upper()) if c.isalnum() else 0, text=c)

    def key(self, name):
        key, code, modifiers = browser_key(name)
        text = key if len(key) == 1 and modifiers == 0 else None
        self.press(key, code, modifiers, text)

    def lock_pointer(self):
        """A click on the picture locks the pointer, as the user's first click does."""
        x, y, width, height = self.browser.evaluate(
            "(() => { const r = document.getElementById('screen').getBoundingClientRect();"
            " return [r.x, r.y, r.width, r.height]; })()")
        self.pointer = [x + width / 2, y + height / 2]
        # The program counts in pixels of the 640 x 400 screen, shown 4:3.
        self.css_per_unit = (width / 640, height / 400)
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.page("Input.dispatchMouseEvent", type=kind, x=self.pointer[0],
                              y=self.pointer[1], button="left", clickCount=1)
        self.browser.wait_for("document.pointerLockElement !== null", timeout=10)
        self.wait_idle()

    def move(self, dx, dy):
        self.pointer = [self.pointer[0] + dx * self.css_per_unit[0],
                        self.pointer[1] + dy * self.css_per_unit[1]]
        self.browser.page("Input.dispatchMouseEvent", type="mouseMoved", x=self.pointer[0],
                          y=self.pointer[1])
        self.wait_idle()

    def click(self, button):
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.page("Input.dispatchMouseEvent", type=kind, x=self.pointer[0],
                              y=self.pointer[1], button=button, clickCount=1)
        self.wait_idle()

    def advance(self, ms):
        self.browser.evaluate(f"Module.korvand.advance({int(ms)})")
        self.wait_idle()

    def canvas(self):
        width, height, data = self.browser.evaluate("""(() => {
            const c = document.getElementById('screen');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < d.length; i += 0x8000)
              s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
            return [c.width, c.height, btoa(s)];
          })()""")
        rgba = base64.b64decode(data)
        rgb = bytearray(len(rgba) // 4 * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = rgba[0::4], rgba[1::4], rgba[2::4]
        return width, height, bytes(rgb)

    def cells(self):
        return self.browser.evaluate("[Module.korvand.cells.text, Module.korvand.cells.attributes]")

    def file(self, name):
        data = self.browser.evaluate(f"""(() => {{
            if (!FS.analyzePath('/work/{name}').exists) return null;
            const d = FS.readFile('/work/{name}'); let s = '';
            for (let i = 0; i < d.length; i += 0x8000)
              s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
            return btoa(s); }})()""")
        return None if data is None else base64.b64decode(data)


def differing_pixels(a, b):
    return sum(1 for i in range(0, min(len(a), len(b)), 3) if a[i:i + 3] != b[i:i + 3])


def play_script(page, script, snaps, stats, shots_dir=None, shots=None):
    """Plays a key script into the page, comparing each snap with the headless run's; the time
    of the first F6, if any."""
    f6_s = None
    for kind, value in parse_script(script):
        if kind == "type":
            page.type_text(value)
        elif kind == "key":
            began = time.monotonic()
            page.key(value)
            if value.lower() == "f6" and f6_s is None:
                f6_s = time.monotonic() - began
        elif kind in ("mouse", "click"):
            if not hasattr(page, "pointer"):
                page.lock_pointer()
            if kind == "mouse":
                dx, dy = (int(v) for v in value.split())
                page.move(dx, dy)
            else:
                page.click(value)
        elif kind == "wait":
            page.advance(int(value))
        elif kind == "snap":
            stats["screens"] += 1
            text, attributes = page.cells()
            txt = os.path.join(snaps, value + ".txt")
            if os.path.exists(txt):
                want_text = open(txt, encoding="utf-8").read()
                want_attributes = open(os.path.join(snaps, value + ".attr")).read()
                diff = sum(a != b for a, b in zip(text, want_text)) + abs(len(text) - len(want_text))
                diff += sum(a != b for a, b in zip(attributes[0::2], want_attributes[0::2]))
                stats["cells"] += diff
                check(diff == 0, f"(b) {value}: the page's cells differ from the headless ones")
            width, height, rgb = page.canvas()
            want_w, want_h, want_rgb = read_png_rgb(os.path.join(snaps, value + ".png"))
            check((width, height) == (want_w, want_h),
                  f"(b) {value}: the canvas is {width} x {height}, headless {want_w} x {want_h}")
            diff = differing_pixels(rgb, want_rgb)
            stats["pixels"] += diff
            check(diff == 0, f"(b) {value}: {diff} pixels differ from the headless snapshot")
            if shots_dir and value in shots:
                page.browser.screenshot(os.path.join(shots_dir, shots[value] + ".png"))
        else:
            raise ValueError(f"the browser test does not play '{kind}' commands")
    return f6_s


def parse_script(path):
    commands = []
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        stripped = line.strip()
        if not stripped or stripped.startswith("#"):
            continue
        word, _, rest = stripped.partition(" ")
        if word == "type":
            commands.append(("type", line.split("type ", 1)[1]))
        else:
            commands.append((word, rest.split(" #")[0].strip()))
    return commands


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--shots", help="save screenshots of the page here")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    korvand = os.path.join(root, "build", "korvand")
    page_dir = os.path.join(root, "build", "web")
    seed = os.path.join(root, "build", "web-files", "seed")
    script = os.path.join(root, "tests", "web", "workflow.keys")
    work = tempfile.mkdtemp(prefix="korvand-web-test-")
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads)
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)

    # The headless run of the same script in the same workspace the page starts with.
    workspace = os.path.join(work, "ws")
    shutil.copytree(seed, workspace)
    snaps = os.path.join(work, "snaps")
    subprocess.run([korvand, "--keys", script, "--snapshot", snaps, "--clock", CLOCK],
                   cwd=workspace, check=True, stdout=subprocess.DEVNULL)

    server = Server(page_dir)
    browser = Browser(downloads=downloads)
    try:
        page = Page(browser, server.url + "?clock=" + CLOCK.replace(" ", "%20"))
        start_s = page.start()
        print(f"page: main menu after {start_s:.2f} s")
        check("Main Menu" in page.cells()[0], "(a) the page does not show the main menu")

        # (b) screen for screen against the headless snapshots.
        stats = {"screens": 0, "cells": 0, "pixels": 0}
        shots = {"start": "main-menu", "editor": "object-editor", "drawn": "displayed-object",
                 "step1": "playback"}
        f6_s = play_script(page, script, snaps, stats, args.shots, shots)
        # The script got where it was meant to: these screens show what they must.
        for snap, words in (("checked", "No problems"), ("time", "Number of frames : 10"),
                            ("compiled", "Processing time"), ("counted", "10 frames"),
                            ("menu3", "Main Menu")):
            text = open(os.path.join(snaps, snap + ".txt"), encoding="utf-8").read()
            check(words in text, f"(b) the {snap} screen does not show [{words}]")
        print(f"page: {stats['screens']} screens of the editor workflow compared with the headless "
              f"backend: {stats['cells']} cells and {stats['pixels']} pixels differ")
        if f6_s is not None:
            print(f"page: F6 of the new object drawn in {f6_s:.2f} s")

        # (d) the video and documents the page made, downloaded with its button.
        for name in ("SLIDE.VDO", "NEWBALL.WBJ", "SLIDE.WNM"):
            browser.evaluate(f"document.getElementById('files').dispatchEvent(new Event('focus'));"
                             f"document.getElementById('files').value = '{name}';"
                             f"document.getElementById('download').click()")
            target = os.path.join(downloads, name)
            deadline = time.monotonic() + 30
            while not os.path.exists(target) and time.monotonic() < deadline:
                time.sleep(0.05)
            if not check(os.path.exists(target), f"(d) {name} was not downloaded"):
                continue
            time.sleep(0.2)
            native = open(os.path.join(workspace, name), "rb").read()
            check(open(target, "rb").read() == native,
                  f"(d) the downloaded {name} differs from the native program's")
        compiled = os.path.join(work, "NATIVE.VDO")
        subprocess.run([korvand, "compile", "SLIDE.WNM", "-o", compiled, "--restart", "-q"],
                       cwd=workspace, check=True)
        if os.path.exists(os.path.join(downloads, "SLIDE.VDO")):
            check(open(compiled, "rb").read() == open(os.path.join(downloads, "SLIDE.VDO"), "rb").read(),
                  "(d) the downloaded SLIDE.VDO differs from `korvand compile`'s")

        # (c) what was saved survives a reload.
        saved = {name: page.file(name) for name in ("NEWBALL.WBJ", "SLIDE.WNM", "SLIDE.VDO")}
        # The page keeps what was saved by itself, within a second or two of the save.
        time.sleep(2.5)
        browser.wait_for("!Module.korvand.syncing()")
        browser.evaluate("Module.korvand.leaveQuietly()")
        page.start()
        check("Main Menu" in page.cells()[0], "(c) after the reload the page shows no main menu")
        for name, data in saved.items():
            check(page.file(name) == data, f"(c) {name} did not survive the reload")

        # Gallery objects drawn with F6 in the page, against the native display (a figure, not
        # a check: speed is measured, never asserted).
        for name in ("GLOBE", "SIGN", "VASE"):
            browser.evaluate("Module.korvand.leaveQuietly()")
            page.start()
            page.type_text("1" + name)
            page.key("Enter")
            began = time.monotonic()
            page.key("F6")
            page_s = time.monotonic() - began
            began = time.monotonic()
            subprocess.run([korvand, "display", name + ".WBJ", "-o",
                            os.path.join(work, "display.png"), "-q"], cwd=workspace, check=True)
            native_s = time.monotonic() - began
            print(f"page: {name}.WBJ F6 in {page_s:.2f} s; native `korvand display` "
                  f"{native_s:.2f} s (with the program's start)")

        # The page's buttons: a file from the disk into the workspace, then the gallery back.
        browser.evaluate("Module.korvand.leaveQuietly()")
        page.start()
        mine = os.path.join(work, "mine.wbj")
        shutil.copy(os.path.join(workspace, "NEWBALL.WBJ"), mine)
        browser.set_files("#open", [mine])
        browser.wait_for("Module.korvand.listFiles().includes('MINE.WBJ')", timeout=30)
        check(page.file("MINE.WBJ") == open(mine, "rb").read(), "opening a file changed its bytes")
        page.wait_idle()
        page.type_text("1MINE")
        page.key("Enter")
        check("Object file : MINE" in page.cells()[0], "the object editor did not open MINE.WBJ")
        page.key("Esc")
        browser.evaluate("window.oldPage = true; document.getElementById('reset').click()")
        check(any("gallery" in m for m in browser.dialogs), "Reset asked no question")
        browser.wait_for("!window.oldPage && window.Module && Module.korvand.idle()", timeout=60)
        files = browser.evaluate("Module.korvand.listFiles()")
        check("GLOBE.WBJ" in files and "MINE.WBJ" not in files and "NEWBALL.WBJ" not in files,
              f"Reset did not put the gallery back: {files}")

        # The mouse under pointer lock, in the workspace the reset gave back, against headless.
        mouse_script = os.path.join(root, "tests", "web", "mouse.keys")
        mouse_workspace = os.path.join(work, "ws-mouse")
        shutil.copytree(seed, mouse_workspace)
        mouse_snaps = os.path.join(work, "mouse-snaps")
        subprocess.run([korvand, "--keys", mouse_script, "--snapshot", mouse_snaps, "--clock",
                        CLOCK], cwd=mouse_workspace, check=True, stdout=subprocess.DEVNULL)
        browser.evaluate("Module.korvand.leaveQuietly()")
        page.start()
        mouse_stats = {"screens": 0, "cells": 0, "pixels": 0}
        play_script(page, mouse_script, mouse_snaps, mouse_stats)
        print(f"page: {mouse_stats['screens']} screens of the mouse in the colour chart compared: "
              f"{mouse_stats['cells']} cells and {mouse_stats['pixels']} pixels differ")

        # (e) the exported player shows every frame as `export --frame N` writes it.
        film = os.path.join(work, "film.html")
        subprocess.run([korvand, "export", compiled, "-o", film, "-q"], check=True)
        browser.evaluate("Module.korvand.leaveQuietly()")
        browser.open("file://" + film)
        browser.wait_for("window.player && window.player.ready", timeout=60)
        frames = browser.evaluate("window.player.frames")
        first = browser.evaluate("window.player.current()")
        time.sleep(0.6)
        check(browser.evaluate("window.player.current()") != first, "(e) the player does not play")
        if args.shots:
            browser.screenshot(os.path.join(args.shots, "html-player.png"))
        player_differing = 0
        for n in range(frames):
            browser.evaluate(f"window.player.show({n})")
            png = os.path.join(work, f"frame{n}.png")
            subprocess.run([korvand, "export", compiled, "--frame", str(n), "-o", png, "-q"],
                           check=True)
            want = read_png_rgb(png)
            width, height, rgb = Page.canvas(page)
            check((width, height) == want[:2], f"(e) frame {n}: the player is {width} x {height}")
            diff = differing_pixels(rgb, want[2])
            player_differing += diff
            check(diff == 0, f"(e) frame {n}: {diff} pixels differ from export --frame {n}")
        check(browser.evaluate("document.getElementById('frame').textContent").startswith("FRAME: "),
              "(e) a paused player shows no frame number")
        print(f"player: {frames} frames compared with export --frame: {player_differing} pixels differ")
        sizes = {name: os.path.getsize(os.path.join(page_dir, name))
                 for name in ("korvand.wasm", "korvand.js", "korvand.data")}
        print("page size: " + ", ".join(f"{n} {s / 1024:.0f} KiB" for n, s in sizes.items()) +
              f", {sum(sizes.values()) / 1024:.0f} KiB in all")
    finally:
        browser.close()
        server.close()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"browser test: {len(failures)} failures")
        return 1
    print("browser test: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
