"""Closing the window ends the process promptly, whatever is in flight: a
folder picker or a Save dialog waiting for the user, or a running scan."""

import base64
import os
import unittest

from harness import APP, AppTestCase, start_app, wait_until

# The process must be gone well within this; a hang never ends.
EXIT_LIMIT = 10


def children_of(pid):
    """Processes whose parent is `pid`: {pid: command name}."""
    out = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1 : stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2 :].split()
        if int(fields[1]) == pid:
            out[int(entry)] = name
    return out


def running(pid):
    """True while `pid` exists and is not a zombie waiting to be reaped."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return False
    return stat[stat.rindex(")") + 2] != "Z"


class ClosingTest(AppTestCase):
    def tearDown(self):
        # Each test closed its window: the next one (and the class's end) gets a new one.
        if not self.app_running():
            type(self).app = start_app(self.driver, APP)
            self.wait_for_page(self.app)

    def app_running(self):
        return any(running(pid) for pid, name in children_of(self.driver.process.pid).items() if name == "larkhold")

    def app_pid(self):
        pids = [pid for pid, name in children_of(self.driver.process.pid).items() if name == "larkhold" and running(pid)]
        self.assertEqual(len(pids), 1, pids)
        return pids[0]

    def close_window_and_wait(self):
        """Ends the session (which closes the window) and waits for the process to go."""
        pid = self.app_pid()
        self.app.close()
        wait_until(lambda: not running(pid), EXIT_LIMIT, "the application to exit")

    def test_with_the_folder_picker_open(self):
        self.app.execute("window.__LARKHOLD__.invoke('pick_folder', {});")
        self.wait_for_chooser()
        self.close_window_and_wait()

    def test_with_the_save_dialog_open(self):
        downloads = os.path.join(self.home, "Downloads")
        before = sorted(os.listdir(downloads))
        self.app.execute(
            "const a = document.createElement('a');"
            "a.href = URL.createObjectURL(new Blob([atob(arguments[0])], {type: 'text/csv'}));"
            "a.download = 'larkhold_report.csv'; document.body.appendChild(a); a.click(); a.remove();",
            base64.b64encode(b'"Name"').decode(),
        )
        self.wait_for_chooser()
        self.close_window_and_wait()
        self.assertEqual(sorted(os.listdir(downloads)), before)

    def test_during_a_scan_of_a_big_tree(self):
        root = os.path.join(self.home, "big")
        for d in range(400):
            folder = os.path.join(root, f"folder {d}")
            os.makedirs(folder)
            for f in range(500):
                os.close(os.open(os.path.join(folder, f"file {f}.txt"), os.O_CREAT | os.O_WRONLY, 0o644))
        # Starts the scan and returns once its first progress has reached the page.
        self.app.execute_async(
            "const done = arguments[arguments.length - 1];"
            "const b = window.__LARKHOLD__;"
            "window.__scanDone = false;"
            "const cb = b.transformCallback(() => done(true), true);"
            "b.invoke('plugin:event|listen', {event: 'scan_progress', target: {kind: 'Any'}, handler: cb}).then(() =>"
            "  b.invoke('scan_directory', {path: arguments[0], opts: {skip_system: true, skip_hidden: true,"
            "    skip_temp: true, extra_exclude: []}}).then(() => { window.__scanDone = true; }));",
            root,
        )
        self.assertFalse(self.app.execute("return window.__scanDone;"), "the scan ended before the window closed")
        self.close_window_and_wait()


if __name__ == "__main__":
    unittest.main(verbosity=2)
