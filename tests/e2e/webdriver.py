"""A small WebDriver client over plain HTTP (standard library only) that
drives the real Larkhold window through WebKitWebDriver."""

import json
import os
import socket
import subprocess
import time
import urllib.error
import urllib.request


class WebDriverError(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Driver:
    """One WebKitWebDriver process."""

    def __init__(self, env=None):
        self.port = free_port()
        self.process = subprocess.Popen(
            ["WebKitWebDriver", f"--port={self.port}"],
            env=env,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        self.base = f"http://127.0.0.1:{self.port}"
        deadline = time.monotonic() + 20
        while True:
            try:
                self.request("GET", "/status")
                return
            except (OSError, WebDriverError):
                if time.monotonic() > deadline:
                    self.close()
                    raise WebDriverError("WebKitWebDriver did not start")
                time.sleep(0.05)

    def request(self, method, path, body=None, timeout=120):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method)
        req.add_header("Content-Type", "application/json")
        try:
            with urllib.request.urlopen(req, timeout=timeout) as resp:
                return json.loads(resp.read() or b"null").get("value")
        except urllib.error.HTTPError as e:
            detail = e.read().decode(errors="replace")
            raise WebDriverError(f"{method} {path}: {e.code} {detail}") from None

    def session(self, app, args=("--automation",)):
        caps = {
            "capabilities": {
                "alwaysMatch": {
                    "webkitgtk:browserOptions": {"binary": app, "args": list(args)},
                }
            }
        }
        value = self.request("POST", "/session", caps)
        return Session(self, value["sessionId"])

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


REPAINT_PROBE = """
document.getElementById('__larkhold_repaint')?.remove();
const probe = document.createElement('div');
probe.id = '__larkhold_repaint';
probe.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;' +
  'z-index:2147483647;background:rgba(0,0,0,0.004)';
document.documentElement.appendChild(probe);
let odd = false;
(function repaint() {
  if (!probe.isConnected) return;
  odd = !odd;
  probe.style.background = odd ? 'rgba(0,0,0,0.008)' : 'rgba(0,0,0,0.004)';
  requestAnimationFrame(repaint);
})();
"""


class Session:
    """One running application under automation."""

    def __init__(self, driver, session_id):
        self.driver = driver
        self.id = session_id

    def _call(self, method, path, body=None, timeout=120):
        return self.driver.request(method, f"/session/{self.id}{path}", body, timeout)

    def close(self):
        try:
            self._call("DELETE", "")
        except (OSError, WebDriverError):
            pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # Page
    def url(self):
        return self._call("GET", "/url")

    def go(self, url):
        self._call("POST", "/url", {"url": url})

    def title(self):
        return self._call("GET", "/title")

    def execute(self, script, *args):
        return self._call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        """`script` ends by calling arguments[arguments.length - 1](value)."""
        return self._call("POST", "/execute/async", {"script": script, "args": list(args)})

    def invoke(self, cmd, args=None):
        """Calls the bridge; answers {"ok": value} or {"error": text}."""
        return self.execute_async(
            "const done = arguments[arguments.length - 1];"
            "window.__LARKHOLD__.invoke(arguments[0], arguments[1])"
            ".then(v => done({ok: v}), e => done({error: e}));",
            cmd,
            args or {},
        )

    def wait_for(self, script, timeout=20, *args):
        """Polls a script until it answers something truthy; returns that."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.execute(script, *args)
            if value:
                return value
            if time.monotonic() > deadline:
                raise WebDriverError(f"timed out waiting for: {script}")
            time.sleep(0.1)

    # Elements
    def find(self, css):
        value = self._call("POST", "/element", {"using": "css selector", "value": css})
        return next(iter(value.values()))

    def find_all(self, css):
        values = self._call("POST", "/elements", {"using": "css selector", "value": css})
        return [next(iter(v.values())) for v in values]

    def click(self, element):
        self._call("POST", f"/element/{element}/click", {})

    def text(self, element):
        return self._call("GET", f"/element/{element}/text")

    def type_text(self, element, text):
        """Types into an element (it takes the focus first)."""
        self._call("POST", f"/element/{element}/value", {"text": text})

    def clear(self, element):
        self._call("POST", f"/element/{element}/clear", {})

    # Input
    def perform_keys(self, actions):
        """Runs one sequence of key actions, then releases every key."""
        self._call("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": actions}]})
        self._call("DELETE", "/actions")

    def move_pointer(self, x, y):
        """Moves the mouse to (x, y) of the viewport, pressing nothing."""
        move = {"type": "pointerMove", "x": x, "y": y, "origin": "viewport"}
        self._call("POST", "/actions", {"actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [move]}]})

    def screenshot(self, timeout=30):
        """The window's page as base64 PNG. WebKit takes it after the page's
        next paint, and the window draws without compositing, so an idle page
        would never answer: a one-pixel, all but transparent probe repaints
        on every frame until the picture is taken."""
        self.execute(REPAINT_PROBE)
        try:
            return self._call("GET", "/screenshot", timeout=timeout)
        finally:
            self.execute("document.getElementById('__larkhold_repaint')?.remove();")

    # Window
    def window_rect(self):
        return self._call("GET", "/window/rect")

    def set_window_rect(self, **rect):
        return self._call("POST", "/window/rect", rect)


def start_app(driver, app, attempts=2):
    """A session on a freshly started application (retried once: the first
    start on a cold machine can be slow)."""
    last = None
    for _ in range(attempts):
        try:
            return driver.session(app)
        except WebDriverError as e:
            last = e
            time.sleep(1)
    raise last


def environment_for(home):
    """The process environment with every user folder inside `home`."""
    env = dict(os.environ)
    env.update(
        HOME=home,
        XDG_DATA_HOME=os.path.join(home, ".local/share"),
        XDG_CONFIG_HOME=os.path.join(home, ".config"),
        XDG_CACHE_HOME=os.path.join(home, ".cache"),
        XDG_STATE_HOME=os.path.join(home, ".local/state"),
        GSETTINGS_BACKEND="memory",
    )
    # Native dialogs are driven through the accessibility bus, which needs
    # the session bus the runner starts; without one, keep GTK quiet.
    if env.get("DBUS_SESSION_BUS_ADDRESS"):
        env.pop("NO_AT_BRIDGE", None)
    else:
        env["NO_AT_BRIDGE"] = "1"
    return env
