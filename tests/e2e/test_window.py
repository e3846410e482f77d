"""End-to-end tests of the real window: the executable under Xvfb, driven
by WebKitWebDriver. Every user folder points into a temporary home."""

import base64
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import Driver, WebDriverError, environment_for, start_app  # noqa: E402
import harness  # noqa: E402

APP = os.environ.get("LARKHOLD_APP", "build/src/shell/larkhold")
CSP = (
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:"
)

# Collects CSP violations and reports what loaded, for the checks below.
PROBE_CSP = """
const done = arguments[arguments.length - 1];
const violations = [];
document.addEventListener('securitypolicyviolation', e => violations.push(e.violatedDirective));
window.__inlineRan = false;
const inline = document.createElement('script');
inline.textContent = 'window.__inlineRan = true;';
document.body.appendChild(inline);
const load = src => new Promise(resolve => {
  const img = new Image();
  img.onload = () => resolve('loaded');
  img.onerror = () => resolve('blocked');
  img.src = src;
});
const pixel = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=';
Promise.all([
  load('https://example.org/larkhold-probe.png'),
  load(pixel),
  fetch('https://example.org/').then(() => 'fetched', () => 'blocked'),
]).then(([remote, data, remoteFetch]) => setTimeout(() => done({
  remote, data, remoteFetch, inlineRan: window.__inlineRan, violations,
}), 100));
"""


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""


def wait_for_line(path, timeout=15):
    deadline = time.monotonic() + timeout
    while not read(path).endswith("\n"):
        if time.monotonic() > deadline:
            return ""
        time.sleep(0.1)
    return read(path)


class WindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix="larkhold-e2e-")
        # Links and the trash go to recording stand-ins of the browser and the file manager.
        logs = harness.record_url_handlers(cls.home, {"browser": ("https", "http"), "files": ("trash",)})
        cls.opened_log, cls.trash_log = logs["browser"], logs["files"]
        cls.driver = Driver(environment_for(cls.home))
        cls.app = start_app(cls.driver, os.path.abspath(APP))
        cls.app.wait_for("return document.readyState === 'complete' && !!document.querySelector('#root > *')")

    @classmethod
    def tearDownClass(cls):
        cls.app.close()
        cls.driver.close()
        shutil.rmtree(cls.home, ignore_errors=True)

    def restart(self):
        type(self).app.close()
        type(self).app = start_app(self.driver, os.path.abspath(APP))
        self.app.wait_for("return !!document.querySelector('#root > *')")

    def test_window_title_size_and_minimum(self):
        self.assertEqual(self.app.title(), "Larkhold")
        rect = self.app.window_rect()
        self.assertEqual((rect["width"], rect["height"]), (1280, 800))
        try:
            self.app.set_window_rect(width=700, height=400)
            rect = self.app.window_rect()
            self.assertGreaterEqual(rect["width"], 1024)
            self.assertGreaterEqual(rect["height"], 600)
        finally:
            self.app.set_window_rect(width=1280, height=800)

    def test_screenshots_of_the_idle_page_show_the_whole_window(self):
        for _ in range(2):
            png = base64.b64decode(self.app.screenshot())
            self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
            width, height = struct.unpack(">II", png[16:24])
            self.assertEqual((width, height), (1280, 800))
        self.assertIsNone(self.app.execute("return document.getElementById('__larkhold_repaint');"))

    def test_page_is_served_from_the_app_scheme_with_the_exact_policy(self):
        self.assertTrue(self.app.url().startswith("larkhold://localhost/"))
        got = self.app.execute_async(
            "const done = arguments[arguments.length - 1];"
            "Promise.all(['/index.html', '/', '/no/such/page', '/fluent-3d/Nothing/3D/nothing_3d.png']"
            ".map(p => fetch(p).then(async r => [r.status, r.headers.get('content-security-policy'), await r.text()])))"
            ".then(done, e => done(String(e)));"
        )
        (index_status, index_csp, index_body), root, missing_page, missing_icon = got
        self.assertEqual((index_status, index_csp), (200, CSP))
        self.assertIn("<title>Larkhold</title>", index_body)
        self.assertEqual(root, [200, CSP, index_body])
        # A file the app does not pack is missing, not the page: a 3D icon
        # that is not there fails as such.
        self.assertEqual(missing_page[0], 404)
        self.assertEqual(missing_icon[0], 404)

    def test_policy_blocks_inline_script_remote_image_and_remote_fetch(self):
        result = self.app.execute_async(PROBE_CSP)
        self.assertFalse(result["inlineRan"])
        self.assertEqual(result["remote"], "blocked")
        self.assertEqual(result["data"], "loaded")
        self.assertEqual(result["remoteFetch"], "blocked")
        self.assertTrue(any(v.startswith("script-src") for v in result["violations"]), result)
        self.assertTrue(any(v.startswith("img-src") for v in result["violations"]), result)

    def test_invoke_round_trips_and_rejections(self):
        self.assertEqual(self.app.invoke("list_undo_history"), {"ok": []})
        self.assertEqual(self.app.invoke("cancel_scan"), {"ok": None})
        for name in ("Cancel_scan", "cancel_scan "):
            self.assertEqual(self.app.invoke(name), {"error": f"Command {name} not found"})
        self.assertEqual(
            self.app.invoke("plugin:window|close"), {"error": "Command plugin:window|close not allowed by ACL"}
        )
        self.assertEqual(self.app.title(), "Larkhold")  # the window stayed open
        self.assertEqual(
            self.app.invoke("plugin:path|resolve_directory", {"directory": "home"}), {"ok": self.home}
        )

    def test_open_recycle_bin_shows_the_trash_with_the_desktop_handler(self):
        self.assertEqual(self.app.invoke("open_recycle_bin"), {"ok": None})
        self.assertEqual(wait_for_line(self.trash_log), "trash:///\n")

    def test_calls_in_flight_together_each_get_their_own_answer(self):
        # Argument errors arrive as the rejection text.
        got = self.app.execute_async(
            "const done = arguments[arguments.length - 1];"
            "const b = window.__LARKHOLD__;"
            "Promise.allSettled([b.invoke('undo_by_id', {}), b.invoke('list_undo_history', {})])"
            ".then(r => done(r.map(x => x.status === 'fulfilled' ? {ok: x.value} : {error: x.reason})));"
        )
        self.assertEqual(got[1], {"ok": []})
        self.assertIn("missing required key id", got[0]["error"])

    def test_events_reach_listeners_and_unheard_ones_are_replayed(self):
        # duplicates_done is emitted by find_duplicates before anybody listens
        # (no page listens to it; the undo toast always listens to undo_changed).
        groups = self.app.invoke("find_duplicates")["ok"]
        got = self.app.execute_async(
            "const done = arguments[arguments.length - 1];"
            "const b = window.__LARKHOLD__;"
            "const seen = [];"
            "const cb = b.transformCallback(m => seen.push(m));"
            "b.invoke('plugin:event|listen', {event: 'duplicates_done', target: {kind: 'Any'}, handler: cb})"
            ".then(id => b.invoke('find_duplicates', {}).then(() => id))"
            ".then(id => setTimeout(() => {"
            "  b.unregisterCallback(cb);"
            "  b.invoke('plugin:event|unlisten', {event: 'duplicates_done', eventId: id}).then(() => done({id, seen}));"
            "}, 300));"
        )
        self.assertEqual(len(got["seen"]), 2, got)  # the held one, then the live one
        for message in got["seen"]:
            self.assertEqual(message, {"event": "duplicates_done", "id": got["id"], "payload": len(groups)})

    def test_a_scan_answers_and_its_progress_reaches_a_late_listener(self):
        # The Scanning page subscribes after the scan has started; progress
        # sent before that must still arrive.
        root = os.path.join(self.home, "scan-me")
        for d in range(12):
            os.makedirs(os.path.join(root, f"folder {d}"), exist_ok=True)
            for f in range(100):
                with open(os.path.join(root, f"folder {d}", f"file {f}.txt"), "w") as fh:
                    fh.write("x" * f)
        got = self.app.execute_async(
            "const done = arguments[arguments.length - 1];"
            "const b = window.__LARKHOLD__;"
            "const opts = {skip_system: true, skip_hidden: true, skip_temp: true, extra_exclude: []};"
            "b.invoke('scan_directory', {path: arguments[0], opts}).then(result => {"
            "  const seen = [];"
            "  const cb = b.transformCallback(m => seen.push(m.payload));"
            "  b.invoke('plugin:event|listen', {event: 'scan_progress', target: {kind: 'Any'}, handler: cb})"
            "   .then(() => setTimeout(() => done({files: result.files.length, seen}), 300));"
            "}, e => done({error: e}));",
            root,
        )
        self.assertNotIn("error", got, got)
        self.assertEqual(got["files"], 1200)
        scanned = [p["scanned"] for p in got["seen"]]
        self.assertGreaterEqual(len(scanned), 2, got["seen"])  # every 500 files, then the closing one
        self.assertEqual(scanned[-1], 1200)

    def test_navigation_and_theme_persist_across_restart(self):
        self.app.click(self.nav_entry("Templates"))
        self.app.wait_for("return location.hash === '#/templates'")
        self.app.click(self.nav_entry("History"))
        self.app.wait_for("return location.hash === '#/history'")
        self.app.click(self.nav_entry("Home"))
        self.app.wait_for("return location.hash === '#/' || location.hash === ''")

        before = self.theme_label()
        self.app.click(self.app.find(f'[aria-label="{before}"]'))
        after = self.app.wait_for(
            "const b = document.querySelector('header [aria-label^=\"Switch to\"], [aria-label^=\"Switch to\"]');"
            "return b && b.getAttribute('aria-label') !== arguments[0] && b.getAttribute('aria-label');",
            20,
            before,
        )
        self.assertNotEqual(before, after)
        self.restart()
        self.assertEqual(self.theme_label(), after)

    def test_blank_target_links_open_with_the_system(self):
        self.app.execute(
            "const a = document.createElement('a');"
            "a.id = 'probe-link'; a.href = 'https://example.org/larkhold'; a.target = '_blank';"
            "a.textContent = 'probe'; a.style = 'position:fixed;top:200px;left:400px;z-index:99999';"
            "document.body.appendChild(a);"
        )
        url_before = self.app.url()
        self.app.click(self.app.find("#probe-link"))
        self.assertEqual(wait_for_line(self.opened_log), "https://example.org/larkhold\n")
        self.assertEqual(self.app.url(), url_before)
        self.app.execute("document.getElementById('probe-link').remove();")

    def test_alert_shows_a_native_dialog_without_blocking_the_page(self):
        if not shutil.which("xdotool"):
            self.skipTest("xdotool is not installed")
        before = self.toplevels()
        self.assertIsNone(self.app.execute("alert('Nothing to undo'); return null;"))
        dialog = self.new_dialog(before)
        self.assertEqual(self.app.title(), "Larkhold")  # the page still answers
        self.answer_dialog(dialog)

    def test_a_huge_message_is_refused_and_a_long_one_is_cut_short(self):
        if not shutil.which("xdotool"):
            self.skipTest("xdotool is not installed")
        before = self.toplevels()
        # Laid out whole, 100 MB held the main thread for minutes; refused unread.
        refused = self.app.execute_async(
            "const done = arguments[arguments.length - 1];"
            "window.__LARKHOLD__.invoke('plugin:dialog|message', {message: 'x'.repeat(100 << 20)})"
            ".then(v => done({ok: v}), e => done({error: String(e)}));"
        )
        self.assertIn("too long", refused.get("error", ""))
        self.assertEqual(self.toplevels(), before)
        # Half a megabyte still opens a dialog at once, showing the start of it.
        self.app.execute("alert('y'.repeat(500000)); return null;")
        dialog = self.new_dialog(before)
        self.assertEqual(self.app.title(), "Larkhold")
        self.answer_dialog(dialog)

    def test_folder_picker_cancelled_answers_null_each_time(self):
        if not shutil.which("xdotool"):
            self.skipTest("xdotool is not installed")
        # Two pickers one after the other: each shows its own dialog and gets its own answer.
        for round_ in range(2):
            before = self.toplevels()
            self.app.execute(
                "window.__picked = undefined;"
                "window.__LARKHOLD__.invoke('pick_folder', {}).then("
                "  v => window.__picked = {ok: v}, e => window.__picked = {error: e});"
            )
            deadline = time.monotonic() + 10
            while len(self.toplevels()) <= len(before):
                if self.app.execute("return window.__picked ?? null;") == {"error": "Command pick_folder not found"}:
                    self.skipTest("pick_folder is not registered in this build")
                if time.monotonic() > deadline:
                    self.fail(f"round {round_}: no folder dialog appeared")
                time.sleep(0.1)
            self.assertIsNone(self.app.execute("return window.__picked ?? null;"))  # still waiting
            dialog = (set(self.toplevels()) - set(before)).pop()
            subprocess.run(["xdotool", "windowfocus", "--sync", dialog, "key", "Escape"], check=True)
            self.assertEqual(self.app.wait_for("return window.__picked;"), {"ok": None})

    def test_folder_picker_answers_the_folder_chosen_in_the_dialog(self):
        folder = os.path.join(self.home, "Chosen folder é")
        os.makedirs(folder, exist_ok=True)
        self.app.execute(
            "window.__picked = undefined;"
            "window.__LARKHOLD__.invoke('pick_folder', {}).then("
            "  v => window.__picked = {ok: v}, e => window.__picked = {error: e});"
        )
        subprocess.run([harness.SYSTEM_PYTHON, harness.CHOOSER, folder], check=True, timeout=90)
        self.assertEqual(self.app.wait_for("return window.__picked;"), {"ok": folder})

    # helpers
    def new_dialog(self, before, timeout=10):
        """The window that appears beside the toplevels `before`."""
        deadline = time.monotonic() + timeout
        while len(self.toplevels()) <= len(before):
            if time.monotonic() > deadline:
                self.fail("no dialog appeared")
            time.sleep(0.1)
        return (set(self.toplevels()) - set(before)).pop()

    def answer_dialog(self, dialog, timeout=10):
        """Presses Return in a message dialog and waits for it to close."""
        subprocess.run(["xdotool", "windowfocus", "--sync", dialog, "key", "Return"], check=True)
        deadline = time.monotonic() + timeout
        while dialog in self.toplevels():
            if time.monotonic() > deadline:
                self.fail("the dialog did not close")
            time.sleep(0.1)

    def toplevels(self):
        out = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--classname", "larkhold"], capture_output=True, text=True
        ).stdout
        return out.split()

    def nav_entry(self, label):
        for element in self.app.find_all(".MuiListItemButton-root"):
            if self.app.text(element).strip() == label:
                return element
        raise WebDriverError(f"no navigation entry {label}")

    def theme_label(self):
        return self.app.wait_for(
            "const b = document.querySelector('[aria-label^=\"Switch to\"]');"
            "return b && b.getAttribute('aria-label');"
        )


if __name__ == "__main__":
    unittest.main(verbosity=2)
