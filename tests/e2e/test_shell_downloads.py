"""The page's CSV export in the real window: a download the page starts on
a blob: URL is saved through the native Save dialog, byte for byte, and
replaces a file only when the user agreed; every other download is refused."""

import base64
import os
import time
import unittest

from harness import AppTestCase, read_bytes, wait_until, write_user_dirs

# Starts a download the way the Report page does: a link with a download
# name on an object URL of the bytes, clicked, then the URL revoked at once.
DOWNLOAD = """
const [b64, name, href] = arguments;
const bytes = Uint8Array.from(atob(b64), c => c.charCodeAt(0));
const url = href || URL.createObjectURL(new Blob([bytes], {type: 'text/csv'}));
const a = document.createElement('a');
a.href = url;
a.download = name;
document.body.appendChild(a);
a.click();
a.remove();
if (!href) URL.revokeObjectURL(url);
"""

REPORT = "larkhold_report.csv"
# A report with quoting, non-ASCII names, an emoji and no final line end.
CSV = (
    '"Name","Path","Size (bytes)","Category","Extension","Modified"\n'
    '"caf\u00e9 \u65e5\u672c.jpg","/home/me/Pictures/caf\u00e9 \u65e5\u672c.jpg","2048","image","jpg","2024-01-02"\n'
    '"say ""hi"", \U0001F4C1.txt","/home/me/say ""hi"", \U0001F4C1.txt","0","other","txt","\u2014"'
).encode()


class DownloadTest(AppTestCase):
    @classmethod
    def prepare_home(cls):
        write_user_dirs(cls.home)
        cls.downloads = os.path.join(cls.home, "Downloads")

    def start_download(self, data, name=REPORT, href=None):
        self.app.execute(DOWNLOAD, base64.b64encode(data).decode(), name, href)

    def wait_for_bytes(self, path, data):
        wait_until(lambda: os.path.exists(path) and read_bytes(path) == data, 30, f"{path} to hold the page's bytes")

    def assertNoStrayFiles(self, folder, expected):
        # Neither a half-written file nor the hidden one it was written to.
        self.assertEqual(sorted(os.listdir(folder)), sorted(expected))

    def test_the_report_is_saved_where_the_user_chose_byte_for_byte(self):
        target = os.path.join(self.downloads, REPORT)
        self.start_download(CSV)
        self.answer_chooser(target)
        self.wait_for_bytes(target, CSV)
        self.assertNoStrayFiles(self.downloads, [REPORT])

        # A bigger export, every byte value, into a folder whose name is not ASCII.
        folder = os.path.join(self.home, "Rapports \u00e9t\u00e9")
        os.makedirs(folder)
        big = bytes(range(256)) * 12288 + "\u00e9\U0001F600".encode()
        target = os.path.join(folder, "all files.csv")
        self.start_download(big)
        self.answer_chooser(target)
        self.wait_for_bytes(target, big)
        self.assertNoStrayFiles(folder, ["all files.csv"])

    def test_an_existing_file_is_replaced_only_when_the_user_agrees(self):
        folder = os.path.join(self.home, "Documents")
        target = os.path.join(folder, REPORT)
        with open(target, "wb") as f:
            f.write(b"the previous report")
        self.start_download(CSV)
        self.answer_chooser(target, replace=True)
        self.wait_for_bytes(target, CSV)
        self.assertNoStrayFiles(folder, [REPORT])

    def test_cancelling_the_dialog_writes_nothing(self):
        folder = os.path.join(self.home, "Desktop")
        kept = os.path.join(folder, REPORT)
        with open(kept, "wb") as f:
            f.write(b"kept")
        before = sorted(os.listdir(self.downloads))
        self.start_download(CSV)
        self.cancel_chooser()
        time.sleep(1)
        self.assertEqual(read_bytes(kept), b"kept")
        self.assertNoStrayFiles(folder, [REPORT])
        self.assertEqual(sorted(os.listdir(self.downloads)), before)
        # The page goes on working, and the next export asks again.
        self.assertEqual(self.app.invoke("list_undo_history"), {"ok": []})
        target = os.path.join(self.home, "Pictures", REPORT)
        self.start_download(CSV)
        self.answer_chooser(target)
        self.wait_for_bytes(target, CSV)

    def test_other_downloads_are_refused_without_a_dialog(self):
        before = {d: sorted(os.listdir(os.path.join(self.home, d))) for d in ("Downloads", "Desktop")}
        self.start_download(b"#!/bin/sh\necho hi\n", name="run-me.sh")  # a name the pages never offer
        self.start_download(b"", href="/index.html")  # not bytes the page made
        self.start_download(b"", href="larkhold://localhost/index.html")
        self.assertTrue(self.no_chooser_within(3))
        for d, names in before.items():
            self.assertEqual(sorted(os.listdir(os.path.join(self.home, d))), names)
        self.assertFalse(os.path.exists(os.path.join(self.home, "run-me.sh")))
        self.assertEqual(self.app.invoke("list_undo_history"), {"ok": []})


if __name__ == "__main__":
    unittest.main(verbosity=2)
