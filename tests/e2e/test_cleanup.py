"""The clean-up pages in the real window, on real files: duplicates kept
and trashed, large and temporary files deleted with the Delete key, empty
folders and stale files moved to the trash. Every scan goes through Home
and the native folder chooser, as a user's does."""

import os
import time

from harness import AppTestCase, WebDriverError, set_mtime, wait_until, write_file

DAY = 86400


class CleanupTest(AppTestCase):
    def setUp(self):
        self.go_to("/")
        try:
            self.wait_for_text("Choose a drive", 15)
        except WebDriverError:
            self.skipTest("the Home page is not built on this branch yet: scans start there")
        self.trashed_before = set(self.trashed_names())

    def tearDown(self):
        # The undo toast sits over the bottom of the page for a while; Escape
        # closes it (and its result) before the next test clicks there.
        for _ in range(2):
            self.press("Escape")
        self.app.wait_for("return !document.querySelector('.MuiSnackbar-root');", 20)

    # Helpers
    def scan(self, folder):
        """Scans `folder` from Home and waits for the Dashboard to show it."""
        self.scan_from_home(folder)
        self.wait_for_text("Analysis Report", 60)

    def check(self, label):
        """Ticks the check box labelled `label` (a row's "Select …")."""
        box = self.app.wait_for(
            "return document.querySelector(`input[aria-label=\"${arguments[0]}\"]`);", 20, label
        )
        self.app.click(next(iter(box.values())))

    def click_heading(self):
        """A click on the page's title: the focus leaves the check box, as a
        click anywhere else would, so the keys reach the page's shortcuts."""
        heading = self.app.find("main h1")
        self.app.click(heading)

    def newly_trashed(self):
        return sorted(set(self.trashed_names()) - self.trashed_before)

    def wait_for_gone(self, path):
        wait_until(lambda: not os.path.exists(path), 20, f"{path} to leave")

    # Tests
    def test_keep_best_delete_rest_trashes_every_copy_but_the_keepers(self):
        root = os.path.join(self.home, "Documents", "Dupes")
        photo = os.urandom(40_000)
        keep_photo = write_file(os.path.join(root, "Pictures", "beach.jpg"), photo)
        copies = [
            write_file(os.path.join(root, "Pictures", "Old", "beach.jpg"), photo),
            write_file(os.path.join(root, "Downloads", "saved", "beach.jpg"), photo),
            write_file(os.path.join(root, "archive", "report.pdf"), b"the same report"),
        ]
        keep_report = write_file(os.path.join(root, "report.pdf"), b"the same report")
        write_file(os.path.join(root, "notes.txt"), b"only one of these")

        self.scan(root)
        self.click_text("Analyze All")
        self.wait_for_text("Analysis complete", 90)
        self.go_to("/duplicates")
        self.wait_for_text("2 groups")

        self.click_text("Keep best, delete rest", exact=False)
        self.wait_for_text("Delete 3 duplicate files? They'll be moved to Trash (recoverable).")
        self.click_text("OK")
        self.wait_for_text("Moved 3 duplicates to Trash")
        self.wait_for_text("Deleted 3 files.")

        for path in copies:
            self.assertFalse(os.path.exists(path), path)
        self.assertTrue(os.path.exists(keep_photo))
        self.assertTrue(os.path.exists(keep_report))
        trashed = self.newly_trashed()
        self.assertEqual(len(trashed), 3, trashed)
        self.assertEqual(sum(n.startswith("beach") for n in trashed), 2, trashed)
        self.assertEqual(sum(n.startswith("report") for n in trashed), 1, trashed)
        # Nothing is left to deduplicate.
        self.wait_for_text("No duplicate analysis yet")

    def test_large_and_temp_files_go_with_the_delete_key(self):
        root = os.path.join(self.home, "Documents", "Large")
        big = write_file(os.path.join(root, "big.iso"), os.urandom(3_000_000))
        write_file(os.path.join(root, "film.mkv"), os.urandom(1_000_000))
        cache = write_file(os.path.join(root, "build", "cache.tmp"), b"c" * 5000)
        log = write_file(os.path.join(root, "build.log"), b"l" * 4000)

        self.scan(root)
        # The Dashboard's card asks for this scan's largest files and opens the page.
        self.click_text("Review Files", selector="button, [role='button']", exact=False)
        self.app.wait_for("return location.hash === '#/large-files';", 60)
        self.check("Select big.iso")
        self.click_heading()
        self.press("Delete")
        self.wait_for_text("Moved 1 file to Trash")
        self.wait_for_gone(big)
        self.assertIn("big.iso", self.newly_trashed())
        wait_until(lambda: "big.iso" not in self.main_text(), 20, "the row to go")
        self.assertIn("film.mkv", self.main_text())

        # On the temp tab, Ctrl+A takes only what the filter shows.
        self.click_text("Temp / Junk Files (2)", exact=False)
        field = self.app.find("input[placeholder='Filter by name or path…']")
        self.app.type_text(field, "cache")
        wait_until(lambda: "build.log" not in self.main_text(), 20, "the filter")
        self.click_heading()
        self.press("Control", "a")
        self.wait_for_text("Delete selected (1)")
        self.press("Delete")
        self.wait_for_gone(cache)
        self.assertTrue(os.path.exists(log))
        self.assertIn("cache.tmp", self.newly_trashed())

    def test_empty_folders_move_to_the_trash(self):
        root = os.path.join(self.home, "Documents", "Tidy")
        os.makedirs(os.path.join(root, "left empty"))
        os.makedirs(os.path.join(root, "deep", "nested", "empty too"))
        kept = write_file(os.path.join(root, "keep", "file.txt"), b"not empty")

        self.scan(root)
        self.click_text("Clean Up", selector="button, [role='button']", exact=False)
        self.app.wait_for("return location.hash === '#/cleanup';", 60)
        self.wait_for_text("empty folders found")
        found = self.app.execute(
            "return [...document.querySelectorAll('[role=listitem]')].map(r => r.innerText.split('\\n')[1]);"
        )
        self.assertIn(os.path.join(root, "left empty"), found)
        self.click_text("Select All")
        self.click_text(f"Delete {len(found)} folders")
        self.wait_for_text(f"Deleted {len(found)} empty folders.")
        self.wait_for_text("No empty folders found.")

        self.assertFalse(os.path.exists(os.path.join(root, "left empty")))
        self.assertFalse(os.path.exists(os.path.join(root, "deep", "nested", "empty too")))
        self.assertTrue(os.path.exists(kept))
        self.assertIn("left empty", self.newly_trashed())

    def test_recent_and_stale_lists_are_what_the_commands_answer(self):
        # The pages pick these lists from the scan they hold; they must be the
        # commands' answers, in their order: equal times keep the scan's
        # order, a time of 0 is in neither, a future time is recent.
        root = os.path.join(self.home, "Documents", "Ages")
        now = int(time.time())
        ages = {"b same.txt": 800, "a same.txt": 800, "c.txt": 200, "d.txt": 40, "e.txt": 10, "f.txt": 3,
                "g same.txt": 10, "future.txt": -30}
        for name, days in ages.items():
            set_mtime(write_file(os.path.join(root, name), b"x"), now - days * DAY)
        set_mtime(write_file(os.path.join(root, "sub", "epoch.txt"), b"x"), 0)
        self.scan(root)

        def rows(table, name_cell):
            self.app.wait_for("return !document.querySelector(arguments[0]);", 20,
                              f"[aria-label='Loading {table.lower()}']")
            return self.app.execute(
                "return [...document.querySelectorAll(`[aria-label='${arguments[0]}'] tbody tr[data-index]`)]"
                ".map(r => r.cells[arguments[1]].innerText.trim());", table, name_cell)

        for route, title, table, command, cell, periods in [
            ("/recent", "Recent Files", "Recent files", "get_recent_files", 0, [("7d", 7), ("30d", 30), ("90d", 90)]),
            ("/stale", "Stale Files", "Stale files", "get_stale_files", 1, [("3 mo", 90), ("6 mo", 180), ("2 yr", 730)]),
        ]:
            self.go_to(route)
            self.wait_for_text(title, 20)
            for button, days in periods:
                self.click_text(button)
                answer = [f["name"] for f in self.app.invoke(command, {"days": days})["ok"]]
                self.assertTrue(answer, f"{command} for {days} days")
                wait_until(lambda: rows(table, cell) == answer, 20, f"{route} for {days} days to list {answer}")

    def test_stale_files_are_listed_oldest_first_and_trashed(self):
        root = os.path.join(self.home, "Documents", "Old")
        now = time.time()
        older = write_file(os.path.join(root, "tax 2019.pdf"), b"o" * 3000)
        set_mtime(older, now - 800 * DAY)
        old = write_file(os.path.join(root, "notes 2022.txt"), b"n" * 2000)
        set_mtime(old, now - 400 * DAY)
        write_file(os.path.join(root, "fresh.txt"), b"f")

        self.scan(root)
        self.go_to("/stale")
        self.wait_for_text("tax 2019.pdf")
        names = self.app.execute(
            "return [...document.querySelectorAll('tbody tr[data-index]')].map(r => r.cells[1].innerText.trim());"
        )
        self.assertEqual(names, ["tax 2019.pdf", "notes 2022.txt"])

        self.check("Select tax 2019.pdf")
        self.click_text("Delete 1 ·", exact=False)
        self.wait_for_text("Moved 1 stale file to Trash")
        self.wait_for_gone(older)
        self.assertIn("tax 2019.pdf", self.newly_trashed())
        self.assertTrue(os.path.exists(old))
        wait_until(lambda: "tax 2019.pdf" not in self.main_text(), 20, "the row to go")
        self.assertIn("notes 2022.txt", self.main_text())

        # The list is derived from the scan again for another period and on
        # coming back to the page: the trashed file stays out of it.
        self.click_text("2 yr")
        wait_until(lambda: "No files older than 730 days" in self.main_text(), 20, "the 2 year list")
        self.go_to("/recent")
        wait_until(lambda: "Recent Files" in self.main_text(), 20, "the Recent Files page")
        self.go_to("/stale")
        self.wait_for_text("notes 2022.txt", 20)
        self.assertNotIn("tax 2019.pdf", self.main_text())
