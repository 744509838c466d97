"""A small client of the Chrome DevTools Protocol, over the pipe that
Chromium opens with --remote-debugging-pipe (commands on its file descriptor
3, answers and events on 4, each message JSON ended by a NUL byte). No port
is opened and nothing but the standard library is needed.

    with Browser() as browser:
        page = browser.new_page(width=1280, height=800)
        page.navigate("file:///.../report.html")
        print(page.evaluate("document.title"))
"""
import base64
import json
import os
import select
import shutil
import subprocess
import tempfile
import time

# Headless, and kept from reaching out: the machines the tests run on have
# no network, and a browser that tries (updates, field trials, QUIC) only
# slows down or logs errors.
CHROMIUM_FLAGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-default-apps", "--disable-extensions", "--mute-audio", "--hide-scrollbars",
    # Machines without a shared-memory mount (chroots, containers) still run it.
    "--disable-dev-shm-usage",
    "--remote-debugging-pipe",
]


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class ProtocolError(Exception):
    pass


class Browser:
    """One Chromium process with a fresh profile, driven over its pipe."""

    def __init__(self, executable=None, timeout=30):
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="ravlin-chromium-")
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def give_pipe_fds():
            # The browser reads commands on fd 3 and writes on fd 4; dup2 to
            # a free place first, so that neither end is overwritten.
            read_end = os.dup(to_browser_read)
            write_end = os.dup(from_browser_write)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        self.process = subprocess.Popen(
            [executable or find_chromium()] + CHROMIUM_FLAGS + ["--user-data-dir=" + self.profile, "about:blank"],
            preexec_fn=give_pipe_fds, close_fds=False,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.process.poll() is None:
            try:
                self.send("Browser.close")
            except (OSError, ProtocolError):
                pass
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        for fd in (self.to_browser, self.from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise ProtocolError("no answer from the browser in time")
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if ready:
                data = os.read(self.from_browser, 1 << 20)
                if not data:
                    raise ProtocolError("the browser closed its pipe")
                self.buffer += data
        message, _, self.buffer = self.buffer.partition(b"\0")
        return json.loads(message)

    def send(self, method, params=None, session=None):
        """Sends a command and returns its result; events that arrive
        meanwhile are kept in self.events."""
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + self.timeout
        while True:
            answer = self._read_message(deadline)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise ProtocolError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self.events.append(answer)

    def wait_for_event(self, method, session=None, timeout=None):
        """The first event `method` (of `session`) not yet taken."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            for event in self.events:
                if event.get("method") == method and (session is None or event.get("sessionId") == session):
                    self.events.remove(event)
                    return event
            self.events.append(self._read_message(deadline))

    def new_page(self, width, height):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, session)
        page.resize(width, height)
        return page


class Page:
    """One tab. Everything its page logs and every request it makes is
    recorded (console_messages, requests)."""

    def __init__(self, browser, session):
        self.browser = browser
        self.session = session
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.send(domain + ".enable")

    def send(self, method, params=None):
        return self.browser.send(method, params, self.session)

    def _events(self, *methods):
        return [e for e in self.browser.events if e.get("sessionId") == self.session and e.get("method") in methods]

    def resize(self, width, height):
        self.width = width
        self.height = height
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})
        self.browser.wait_for_event("Page.loadEventFired", self.session)

    def evaluate(self, expression):
        """The value of a JavaScript expression (JSON-serialisable), run in
        the page."""
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression[:60]}...: {result['exceptionDetails']}")
        return result["result"].get("value")

    def emulate_media(self, media):
        self.send("Emulation.setEmulatedMedia", {"media": media})

    def screenshot(self, path, full_page=True):
        """A PNG of the page: the whole of it, or the window only."""
        params = {"format": "png", "captureBeyondViewport": full_page}
        if full_page:
            size = self.evaluate("[document.documentElement.scrollWidth, document.documentElement.scrollHeight]")
            params["clip"] = {"x": 0, "y": 0, "width": size[0], "height": size[1], "scale": 1}
        data = self.send("Page.captureScreenshot", params)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def console_messages(self):
        """What the page logged or threw, as texts."""
        texts = []
        for event in self._events("Runtime.consoleAPICalled", "Runtime.exceptionThrown", "Log.entryAdded"):
            params = event["params"]
            if event["method"] == "Runtime.consoleAPICalled":
                texts.append(f"console.{params['type']}: " + " ".join(str(a.get("value")) for a in params["args"]))
            elif event["method"] == "Runtime.exceptionThrown":
                texts.append("exception: " + params["exceptionDetails"].get("text", ""))
            else:
                entry = params["entry"]
                texts.append(f"{entry['level']} ({entry['source']}): {entry['text']}")
        return texts

    def requests(self):
        """The URL of every request the page made (the page itself included)."""
        return [e["params"]["request"]["url"] for e in self._events("Network.requestWillBeSent")]
