"""The scan journey in the real window: pick a folder through the native
chooser, watch it scan, read the Dashboard, run Analyze All, cancel a scan,
undo from the toast and use the keyboard shortcuts."""

import json
import math
import os
import subprocess
import time

from harness import DEFAULT_SCAN_OPTS, AppTestCase, record_url_handlers, wait_until, write_file
from webdriver import environment_for

INVOKE = os.path.join(os.environ.get("LARKHOLD_BUILD_DIR", "build"), "tools", "larkhold-invoke")

# Collects the page's window events, to see what the shortcuts send.
RECORD_EVENTS = """
window.__heard = [];
for (const name of ['undo', 'undo-shortcut', 'delete-shortcut', 'select-all-shortcut', 'focus-filter', 'escape']) {
  window.addEventListener('larkhold:' + name, () => window.__heard.push(name));
}
"""

# Clicks "Cancel Scan" the moment the Scanning page shows it, so the cancel
# lands while the walk is still running.
CANCEL_ON_SIGHT = """
window.__cancelClicked = false;
const cancelOnSight = () => {
  for (const b of document.querySelectorAll('button')) {
    if (b.innerText.trim() === 'Cancel Scan') { b.click(); window.__cancelClicked = true; return true; }
  }
  return false;
};
const watch = new MutationObserver(() => { if (cancelOnSight()) watch.disconnect(); });
watch.observe(document.body, {childList: true, subtree: true});
"""


def format_bytes(n):
    """The page's size text ("1.5 KB")."""
    if n == 0:
        return "0 B"
    units = ["B", "KB", "MB", "GB", "TB"]
    i = min(int(math.floor(math.log(n) / math.log(1024))), len(units) - 1)
    value = round(n / 1024 ** i, 1)
    return f"{value:g} {units[i]}"


class ScanJourneyTest(AppTestCase):
    @classmethod
    def prepare_home(cls):
        # A file manager stand-in that records the location it is asked to show.
        cls.trash_log = record_url_handlers(cls.home, {"files": ("trash",)})["files"]

    def page_count(self, n):
        """A count as the page writes it (its locale's grouping)."""
        return self.app.execute("return Number(arguments[0]).toLocaleString();", n)

    def test_a_picked_folder_is_scanned_shown_and_analysed(self):
        root = os.path.join(self.home, "Documents", "Journey")
        for i in range(12):
            write_file(os.path.join(root, "photos", f"photo {i}.jpg"), b"j" * (1000 + i))
        write_file(os.path.join(root, "music", "song.mp3"), b"m" * 50_000)
        write_file(os.path.join(root, "docs", "report.pdf"), b"same bytes")
        write_file(os.path.join(root, "docs", "copy of report.pdf"), b"same bytes")
        write_file(os.path.join(root, "old.log"), b"l" * 300)
        write_file(os.path.join(root, "film.mkv"), b"v" * 70_000)
        # Left out by the default options.
        write_file(os.path.join(root, ".hidden", "secret.txt"), b"s")
        write_file(os.path.join(root, "node_modules", "pkg", "index.js"), b"x")
        os.makedirs(os.path.join(root, "empty", "nested"))
        made = 12 + 1 + 2 + 1 + 1

        self.pick_folder_on_home(root)
        self.wait_for_text("Analysis Report", 60)
        self.assertEqual(self.app.execute("return location.hash;"), "#/dashboard")
        text = self.main_text()
        self.assertIn(root, text)
        self.assertNotIn("Partial scan", text)

        # The totals are those of the scan's own answer.
        answer = self.app.invoke("scan_directory", {"path": root, "opts": DEFAULT_SCAN_OPTS})["ok"]
        self.assertEqual(answer["total_files"], made)
        tiles = self.app.execute(
            "return [...document.querySelectorAll('main button')].map(b => b.innerText.split('\\n')[0]);"
        )
        self.assertEqual(tiles[2:6], [  # after Analyze All and New Scan
            self.page_count(answer["total_files"]),
            format_bytes(answer["total_size"]),
            self.page_count(answer["images"]),
            format_bytes(answer["temp_size"]),
        ])
        for label, count, size in [
            ("Images", "images", "images_size"),
            ("Videos", "videos", "videos_size"),
            ("Audio", "audio", "audio_size"),
            ("Documents", "documents", "documents_size"),
            ("Temp Files", "temp_files", "temp_size"),
        ]:
            self.assertIn(f"{label}\n{self.page_count(answer[count])} files · {format_bytes(answer[size])}", text)
        self.assertIn(f"{self.page_count(made)} files scanned", text)
        self.assertIn(f"Images {format_bytes(answer['images_size'])}", text)

        self.click_text("Analyze All")
        self.wait_for_text("Analysis complete", 60)
        text = self.main_text()
        self.assertIn(f"1 groups · {format_bytes(len(b'same bytes'))} recoverable", text)
        self.assertIn(f"{made} large files found", text)
        self.assertIn("1 empty folders found", text)

        # From here to the analysis pages.
        self.click_text("1 empty folders found", exact=False)
        self.app.wait_for("return location.hash === '#/cleanup';", 20)
        self.go_to("/dashboard")
        self.click_text("Find Duplicates", exact=False)
        self.app.wait_for("return location.hash === '#/duplicates';", 20)

    def test_the_toast_undoes_a_logged_rename_on_disk(self):
        self.wait_for_page(self.app)
        src = write_file(os.path.join(self.home, "Documents", "draft.txt"), "words")
        dst = os.path.join(self.home, "Documents", "final.txt")
        got = self.app.invoke("rename_files", {"renames": [{"src": src, "dst": dst}]})
        self.assertEqual(got["ok"]["done"], 1, got)
        self.assertTrue(os.path.exists(dst))
        label = self.app.invoke("list_undo_history")["ok"][0]["label"]

        self.wait_for_text(label)
        # Another process logs a rename of its own meanwhile (its event reaches
        # only its own windows): the toast's Undo still reverts the toast's batch.
        other_src = write_file(os.path.join(self.home, "Documents", "other.txt"), "more")
        other_dst = os.path.join(self.home, "Documents", "renamed.txt")
        subprocess.run([INVOKE, "rename_files", json.dumps({"renames": [{"src": other_src, "dst": other_dst}]})],
                       env=environment_for(self.home), check=True, capture_output=True)
        [other] = [json.loads(line) for line in self.undo_log().splitlines()
                   if json.loads(line)["entries"][0]["dst"] == other_dst]

        self.click_text("Undo")
        self.wait_for_text("Reverted 1 file")
        self.assertTrue(os.path.exists(src))
        self.assertFalse(os.path.exists(dst))
        self.assertTrue(os.path.exists(other_dst))
        self.assertEqual([json.loads(line)["id"] for line in self.undo_log().splitlines()], [other["id"]])
        wait_until(lambda: "Reverted 1 file" not in self.alert_texts(), 20, "the result to hide")

        # A batch sent to the trash: the toast can only show the trash.
        self.app.execute(
            "window.dispatchEvent(new CustomEvent('larkhold:undo-toast',"
            " {detail: {summary: 'Moved 2 duplicates to Trash'}}));"
        )
        self.wait_for_text("Moved 2 duplicates to Trash")
        self.click_text("Undo")
        self.wait_for_text("Open Trash to restore deleted files.")
        wait_until(lambda: os.path.exists(self.trash_log), 20, "the file manager to be asked")
        with open(self.trash_log, encoding="utf-8") as f:
            self.assertEqual(f.read(), "trash:///\n")
        self.assertTrue(os.path.exists(src))

    def test_shortcuts_send_their_window_events(self):
        self.wait_for_page(self.app)
        self.go_to("/")
        self.wait_for_text("Choose a drive")
        self.app.execute(RECORD_EVENTS)
        # Keys go to the page itself, not to a field.
        self.app.execute("document.activeElement && document.activeElement.blur();")

        self.press("Delete")
        self.press("Control", "a")
        self.assertEqual(self.app.execute("return String(window.getSelection());"), "")
        self.press("Control", "f")
        self.press("Escape")
        self.press("Control", "z")
        self.press("Control", "Shift", "z")
        self.assertEqual(
            self.app.wait_for("return window.__heard.length >= 5 && window.__heard;"),
            ["delete-shortcut", "select-all-shortcut", "focus-filter", "escape", "undo-shortcut"],
        )

        # In a text field the keys are the field's own; only Escape is sent.
        self.app.execute("window.__heard.length = 0;")
        self.click_text("Custom exclusions", selector="[role='button']", exact=False)
        field = self.app.wait_for(  # once the panel has opened fully
            "return document.querySelector("
            "'.MuiCollapse-entered input[placeholder=\"e.g. /media/me/Backups or folder name\"]');"
        )
        field = next(iter(field.values()))
        self.app.click(field)
        self.app.type_text(field, "node_modules")
        self.press("Control", "a")
        self.assertEqual(self.app.execute("return String(window.getSelection()) || "
                                          "document.activeElement.value.slice(document.activeElement.selectionStart,"
                                          " document.activeElement.selectionEnd);"), "node_modules")
        self.press("Delete")
        self.press("Control", "z")
        self.press("Escape")
        self.assertEqual(self.app.wait_for("return window.__heard.length >= 1 && window.__heard;"), ["escape"])

    def alert_texts(self):
        return self.app.execute("return [...document.querySelectorAll('[role=alert]')].map(a => a.innerText.trim());")


class CancelScanTest(AppTestCase):
    FOLDERS = 200
    FILES_PER_FOLDER = 1500

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.tree = os.path.join(cls.home, "Big")
        for d in range(cls.FOLDERS):
            folder = os.path.join(cls.tree, f"folder {d:03}")
            os.makedirs(folder)
            for f in range(cls.FILES_PER_FOLDER):
                os.close(os.open(os.path.join(folder, f"file {f}.txt"), os.O_CREAT | os.O_WRONLY, 0o644))

    def test_cancel_stops_the_scan_midway_and_the_next_scan_runs_whole(self):
        total = self.FOLDERS * self.FILES_PER_FOLDER
        self.wait_for_text("Choose a drive")
        # Load the Scanning page's code first, so it shows without delay.
        self.go_to("/scanning")
        self.wait_for_text("Scanning…")
        self.go_to("/")
        self.wait_for_text("Choose a drive")

        self.app.execute(CANCEL_ON_SIGHT)
        self.pick_folder_on_home(self.tree)
        self.wait_for_text("Analysis Report", 120)
        self.assertTrue(self.app.execute("return window.__cancelClicked;"))
        text = self.main_text()
        self.assertIn("Partial scan", text)
        scanned = int(self.app.execute(
            "return [...document.querySelectorAll('main button')][2].innerText.split('\\n')[0].replace(/\\D/g, '');"
        ))
        self.assertLess(scanned, total)
        self.assertIn(" · partial", self.app.execute("return document.querySelector('footer').innerText;"))

        # The cancel does not carry over into the next scan.
        small = os.path.join(self.home, "Documents")
        write_file(os.path.join(small, "one.txt"), "1")
        self.click_text("New Scan")
        self.wait_for_text("Choose a drive")
        self.pick_folder_on_home(small)
        self.app.wait_for(
            "const m = document.querySelector('main');"
            "return location.hash === '#/dashboard' && m && m.innerText.includes(arguments[0]);",
            60,
            small,
        )
        self.assertNotIn("Partial scan", self.main_text())
