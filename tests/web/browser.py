"""Headless chromium driven over the DevTools protocol through a pipe (no extra package), and a
static file server for the page."""
import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time


class Browser:
    def __init__(self, downloads=None):
        self.profile = tempfile.mkdtemp(prefix="korvand-chromium-")
        read_commands, self._to_browser = os.pipe()
        self._from_browser, write_events = os.pipe()
        # Chromium takes commands on fd 3 and answers on fd 4.
        args = [shutil.which("chromium") or "/usr/bin/chromium", "--headless=new", "--disable-gpu",
                "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-extensions", "--mute-audio",
                "--remote-debugging-pipe", "--user-data-dir=" + self.profile,
                "--window-size=1400,1200", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")

        def give_fds():
            os.dup2(read_commands, 3)
            os.dup2(write_events, 4)
        # The pipes are moved to 3 and 4 after the fork; closing the others would close them.
        self.process = subprocess.Popen(args, close_fds=False, preexec_fn=give_fds,
                                        stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(read_commands)
        os.close(write_events)
        self._buffer = b""
        self._next_id = 0
        self.events = []
        self.dialogs = []  # the messages of the dialogs the page opened, each accepted
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"],
                                 flatten=True)["sessionId"]
        self.page("Page.enable")
        self.page("Runtime.enable")
        if downloads:
            self.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads,
                      eventsEnabled=True)

    def _send(self, message):
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")

    def _receive(self):
        while b"\0" not in self._buffer:
            chunk = os.read(self._from_browser, 1 << 20)
            if not chunk:
                raise RuntimeError("chromium closed its pipe")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=None, **params):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self._send(message)
        while True:
            answer = self._receive()
            if answer.get("id") == self._next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            if answer.get("method") == "Page.javascriptDialogOpening":
                # A dialog stops the page until it is answered, so it is answered here.
                self.dialogs.append(answer["params"].get("message", ""))
                self._send({"id": -len(self.dialogs), "method": "Page.handleJavaScriptDialog",
                            "params": {"accept": True}, "sessionId": answer.get("sessionId")})
            self.events.append(answer)

    def page(self, method, **params):
        return self.call(method, session=self.session, **params)

    def evaluate(self, expression, await_promise=False):
        result = self.page("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=60.0, interval=0.02):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(interval)
        raise TimeoutError(f"never true: {expression}")

    def open(self, url):
        self.page("Page.navigate", url=url)

    def set_files(self, selector, paths):
        """Chooses files for a file input, as the user does in its dialog."""
        root = self.page("DOM.getDocument")["root"]["nodeId"]
        node = self.page("DOM.querySelector", nodeId=root, selector=selector)["nodeId"]
        self.page("DOM.setFileInputFiles", nodeId=node, files=paths)

    def screenshot(self, path):
        data = self.page("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


class Server:
    """Serves directory on 127.0.0.1 at a free port, as any static file server would."""

    def __init__(self, directory):
        handler = functools.partial(Quiet, directory=directory)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
