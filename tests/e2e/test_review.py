"""The pages for looking back and tidying by hand, in the real window on real
files: the Report's CSV export through the Save dialog, a batch rename and
its revert from History, History over an undo log that cannot be read,
Inbox Mode's triage, and profiles."""

import json
import os
import shutil

from harness import DEFAULT_SCAN_OPTS, AppTestCase, read_bytes, set_mtime, wait_until, write_file, write_user_dirs


# The page's date text ("formatDate"), asked of the web view for each time.
FORMAT_DATES = """
const opts = {year: 'numeric', month: 'short', day: '2-digit'};
return arguments[0].map(s => new Date(s * 1000).toLocaleDateString('en-IN', opts));
"""


def csv_field(value):
    text = str(value)
    # What a spreadsheet would run as a formula is written with a quote in front.
    if text[:1] in ("=", "+", "-", "@", "\t", "\r"):
        text = "'" + text
    return '"' + text.replace('"', '""') + '"'


def listing(folder):
    return sorted(os.listdir(folder))


def read_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


class ReviewTest(AppTestCase):
    @classmethod
    def prepare_home(cls):
        write_user_dirs(cls.home)

    def undo_ops(self):
        return [json.loads(line) for line in self.undo_log().splitlines() if line.strip()]

    def click_in_dialog(self, text):
        self.click_text(text, selector="[role=dialog] button")

    def dialog_field(self, label):
        """The input of the open dialog's text field labelled `label`."""
        found = self.app.wait_for(
            "for (const l of document.querySelectorAll('[role=dialog] label')) {"
            "  if (l.innerText.trim() === arguments[0]) return document.getElementById(l.htmlFor);"
            "} return null;", 20, label)
        return next(iter(found.values()))

    def replace_text(self, field, text):
        """Types `text` over the whole content of `field`, as a user does."""
        self.app.click(field)
        self.press("Control", "a")
        self.app.type_text(field, text)

    def wait_for_no_dialog(self):
        self.app.wait_for("return !document.querySelector('[role=dialog]');", 20)

    def test_report_exports_the_scanned_files_byte_for_byte(self):
        root = os.path.join(self.home, "Documents", "Report")
        files = {
            "plain.txt": b"x" * 10,
            'say "hi", there.txt': b"q",
            "caf\u00e9 \u65e5\u672c.jpg": b"j" * 2048,
            "README": b"r" * 7,
            "sub/deep/clip.mp4": b"v" * 5000,
            "sub/old.log": b"l",
            # Names a spreadsheet would take for formulas.
            "=HYPERLINK(1,2).txt": b"h",
            "-rf.txt": b"d",
            "@home.txt": b"a",
            "+1.txt": b"p",
            "\ttab.txt": b"t",
        }
        for name, data in files.items():
            write_file(os.path.join(root, name), data)
        set_mtime(os.path.join(root, "plain.txt"), 1_709_640_000)
        set_mtime(os.path.join(root, "sub/old.log"), 0)  # no time: "—"

        self.scan_from_home(root)
        self.go_to("/report")
        self.wait_for_text("Top Extensions by Size")
        self.assertIn("Full Report", self.page_text())
        self.click_text("Export CSV")
        target = os.path.join(self.home, "Downloads", "larkhold_report.csv")
        self.answer_chooser(target)
        wait_until(lambda: os.path.exists(target), 30, "the saved report")

        # The same folder scanned again answers the same files in the same order.
        answer = self.app.invoke("scan_directory", {"path": root, "opts": DEFAULT_SCAN_OPTS})["ok"]
        self.assertEqual(answer["total_files"], len(files))
        dates = self.app.execute(FORMAT_DATES, [f["modified"] for f in answer["files"]])
        records = ['"Name","Path","Size (bytes)","Category","Extension","Modified"']
        for f, date in zip(answer["files"], dates):
            shown = date if f["modified"] else "\u2014"
            records.append(",".join(csv_field(v) for v in (
                f["name"], f["path"], f["size"], f["category"], f["extension"], shown)))
        expected = "\n".join(records).encode("utf-8")
        wait_until(lambda: read_bytes(target) == expected, 30, "the report to hold every record")
        saved = read_bytes(target)
        self.assertFalse(saved.startswith(b"\xef\xbb\xbf"))
        self.assertFalse(saved.endswith(b"\n"))
        self.assertIn('"\u2014"'.encode(), saved)

    def test_a_batch_rename_shows_in_history_and_is_reverted_from_there(self):
        root = os.path.join(self.home, "Pictures", "Trip")
        for name in ("Holiday Photo 1.JPG", "Holiday Photo 2.jpg", "beach day.png", "notes on trip.txt"):
            write_file(os.path.join(root, name), b"i")
        before = listing(root)

        self.scan_from_home(root)
        self.go_to("/rename")
        self.wait_for_text("3 files · 3 will change")
        self.click_text("Select All")
        self.click_text("Rename 3")
        self.wait_for_text("Renamed 3 files.")
        self.assertEqual(listing(root), ["Holiday_Photo_1.jpg", "Holiday_Photo_2.jpg", "beach_day.png",
                                         "notes on trip.txt"])
        [op] = self.undo_ops()
        self.assertEqual((op["kind"], op["label"]), ("rename", "Batch rename \u2014 3 files"))

        self.go_to("/history")
        self.wait_for_text("1 batch \u2014 newest first.")
        self.assertIn("Batch rename \u2014 3 files", self.page_text())
        undo = self.app.find("button[aria-label='Undo this batch']")
        # Cancel first: nothing moves.
        self.app.click(undo)
        self.wait_for_text('Undo "Batch rename \u2014 3 files"? This will move 3 files back.')
        self.click_in_dialog("Cancel")
        self.wait_for_no_dialog()
        self.assertEqual(len(self.undo_ops()), 1)
        self.app.click(self.app.find("button[aria-label='Undo this batch']"))
        self.click_in_dialog("OK")
        self.wait_for_text("Reverted 3 files.")
        self.assertEqual(listing(root), before)
        self.wait_for_text("No history yet")
        self.assertEqual(self.undo_ops(), [])

    def test_history_says_why_when_the_undo_log_cannot_be_read(self):
        # Root reads any file; a folder in the log's place cannot be read as one.
        log = self.data_file("undo.jsonl")
        if os.path.isfile(log):
            os.remove(log)  # what earlier tests left; the clear below forgets it anyway
        os.makedirs(os.path.join(log, "inside"))
        try:
            self.go_to("/")
            self.go_to("/history")
            self.wait_for_text(f"{log}: the undo history cannot be read: Is a directory (os error 21)")
            self.wait_for_text("The history could not be read")
            self.assertNotIn("No history yet", self.page_text())
        finally:
            shutil.rmtree(log)
        # The next change of the log shows the history as it is.
        self.assertEqual(self.app.invoke("clear_undo_history"), {"ok": None})
        self.wait_for_text("No history yet")
        self.assertNotIn("cannot be read", self.page_text())

    def test_inbox_triage_keeps_renames_moves_and_deletes(self):
        inbox = os.path.join(self.home, "Downloads", "Inbox")
        keep, rename, move, delete = (os.path.join(inbox, n) for n in
                                      ("keep me.pdf", "scan 001.pdf", "invoice.pdf", "junk.zip"))
        # The page offers the newest first.
        for i, path in enumerate((keep, rename, move, delete)):
            write_file(path, b"f" * (i + 1))
            set_mtime(path, 1_700_000_000 - i * 3600)
        target = os.path.join(self.home, "Documents", "Invoices")
        os.makedirs(target)
        log_before = len(self.undo_ops())

        self.go_to("/inbox")
        # The shortcut buttons come in before "Browse folder…" once the home
        # folder is known, moving it: a click aimed before that can land on
        # a shortcut instead.
        self.app.wait_for("return [...document.querySelectorAll('main button')]"
                          ".some(b => b.innerText.trim() === 'Documents');", 20)
        self.click_text("Browse folder\u2026")
        self.answer_chooser(inbox)
        self.wait_for_text("4 files")

        self.click_text("Keep")
        self.wait_for_text("Kept: keep me.pdf")

        self.click_text("Rename")
        name = self.dialog_field("New name")
        self.replace_text(name, "scan of lease.pdf")
        self.click_in_dialog("Rename")
        self.wait_for_text("Renamed to: scan of lease.pdf")
        self.wait_for_no_dialog()

        self.click_text("Move to\u2026")
        self.dialog_field("Destination folder")
        self.click_in_dialog("Browse\u2026")
        self.answer_chooser(target)
        self.app.wait_for("return document.querySelector('[role=dialog] input').value === arguments[0];", 20, target)
        self.click_in_dialog("Move")
        self.wait_for_text(f"Moved to: {target}")
        self.wait_for_no_dialog()

        self.click_text("Delete")
        self.wait_for_text("Deleted: junk.zip")
        self.wait_for_text("Inbox zero!")
        self.assertIn("All 4 files processed.", self.page_text())

        self.assertEqual(listing(inbox), ["keep me.pdf", "scan of lease.pdf"])
        self.assertEqual(listing(target), ["invoice.pdf"])
        self.assertIn("junk.zip", self.trashed_names())
        # The rename and the move are one undo operation each.
        ops = self.undo_ops()[log_before:]
        self.assertEqual([(op["kind"], op["label"]) for op in ops], [("rename", "Rename \u2014 1 files")] * 2)
        self.assertEqual([op["entries"] for op in ops], [
            [{"src": rename, "dst": os.path.join(inbox, "scan of lease.pdf")}],
            [{"src": move, "dst": os.path.join(target, "invoice.pdf")}],
        ])

    def test_profiles_are_saved_and_selecting_one_puts_its_template_first(self):
        profiles = self.data_file("profiles.json")
        self.go_to("/profiles")
        self.wait_for_text("Choose a profile type to get started")
        self.click_text("Work", selector="[role=button], button", exact=False)
        self.wait_for_text("Quick Add")
        wait_until(lambda: os.path.exists(profiles), 20, "profiles.json")
        saved = read_json(profiles)
        self.assertEqual([(p["name"], p["template_id"]) for p in saved["profiles"]], [("Work", "work")])
        self.assertIsNone(saved["active_id"])

        self.click_text("Add Profile", selector="[role=button], button")
        self.app.type_text(self.dialog_field("Profile Name"), "  Sam  ")
        self.click_text("\U0001F393 Student", selector="[role=dialog] [role=button]")
        self.click_in_dialog("Create")
        self.wait_for_no_dialog()
        wait_until(lambda: len(read_json(profiles)["profiles"]) == 2, 20, "the second profile")
        sam = read_json(profiles)["profiles"][1]
        self.assertEqual((sam["name"], sam["template_id"], sam["scan_history"]), ("Sam", "student", []))

        self.click_text("Sam", selector="[role=button], button", exact=False)
        self.app.wait_for("return location.hash === '#/';", 20)
        self.assertEqual(read_json(profiles)["active_id"], sam["id"])
        kept = json.loads(self.app.execute("return localStorage.getItem('larkhold-store');"))["state"]
        self.assertEqual(kept["activeProfile"]["id"], sam["id"])
        self.assertEqual([t["id"] for t in kept["templates"]],
                         ["student", "documents", "personal", "work", "family", "creative"])
        # The file the native side wrote: pretty-printed, no line break at the end.
        text = read_bytes(profiles).decode("utf-8")
        self.assertTrue(text.startswith("{\n  \"profiles\": [") and text.endswith("}"))


if __name__ == "__main__":
    import unittest
    unittest.main()
