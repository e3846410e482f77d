"""End-to-end tests of the organiser pages in the real window: templates
with routing and page-drawn folder icons, Quick Move, the Image Organizer
and folder themes, all on real files in the test's home."""

import json
import os
import struct
import subprocess
import zlib

from harness import AppTestCase, WebDriverError, wait_until, write_file

ICON = ".folder_icon.ico"


# ---- reading what the page drew --------------------------------------------

def ico_png(folder):
    """The colour-planes field and the PNG inside a folder's icon file."""
    with open(os.path.join(folder, ICON), "rb") as f:
        data = f.read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    planes, = struct.unpack_from("<H", data, 10)
    length, offset = struct.unpack_from("<II", data, 14)
    assert (reserved, kind, count, offset) == (0, 1, 1, 22), "not a one-image icon file"
    return planes, data[offset:offset + length]


def decode_png(png):
    """(width, height, rows of RGBA tuples) of an 8-bit RGBA or RGB PNG."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(png):
        length, kind = struct.unpack_from(">I4s", png, pos)
        body = png[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, header
    channels = 4 if colour == 6 else 3
    raw, stride = zlib.decompress(idat), width * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x:x + channels]) + ((255,) if channels == 3 else ()) for x in range(0, stride, channels)])
        prev = line
    return width, height, rows


def region(rows, x0, y0, x1, y1):
    return [rows[y][x] for y in range(y0, y1) for x in range(x0, x1)]


def colourful(pixel):
    r, g, b, a = pixel
    return a > 200 and max(r, g, b) - min(r, g, b) > 80


# ---- JPEGs with an EXIF date -------------------------------------------------

def jpeg_with_exif_date(path, date):
    """A small JPEG whose DateTimeOriginal is `date` ("YYYY:MM:DD HH:MM:SS")."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    plain = subprocess.run(["convert", "-size", "8x8", "xc:#3366cc", "jpeg:-"], check=True,
                           capture_output=True).stdout
    value = date.encode() + b"\0"
    # TIFF header, IFD0 with one entry (the Exif IFD pointer), the Exif IFD with DateTimeOriginal.
    exif_ifd = 8 + 2 + 12 + 4
    value_at = exif_ifd + 2 + 12 + 4
    tiff = b"II*\0" + struct.pack("<I", 8)
    tiff += struct.pack("<H", 1) + struct.pack("<HHII", 0x8769, 4, 1, exif_ifd) + struct.pack("<I", 0)
    tiff += struct.pack("<H", 1) + struct.pack("<HHII", 0x9003, 2, len(value), value_at) + struct.pack("<I", 0)
    tiff += value
    app1 = b"Exif\0\0" + tiff
    with open(path, "wb") as f:
        f.write(plain[:2] + b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + plain[2:])


class OrganiseTest(AppTestCase):
    # Helpers
    def click_nth(self, text, index, selector="button"):
        """Clicks the index-th showing element with exactly this text."""
        element = self.app.execute(
            "const [sel, want, n] = arguments;"
            "const all = [...document.querySelectorAll(sel)].filter(el =>"
            "  (el.innerText || '').trim() === want && el.getClientRects().length);"
            "return all[n] || null;",
            selector, text, index,
        )
        self.assertIsNotNone(element, f"no {text} #{index}")
        self.app.click(next(iter(element.values())))

    def click_label(self, label):
        """Clicks the element whose aria-label is `label`."""
        element = self.app.wait_for(
            "return [...document.querySelectorAll('[aria-label]')].find(el =>"
            " el.getAttribute('aria-label') === arguments[0] && el.getClientRects().length) || null;",
            20, label)
        self.app.click(next(iter(element.values())))

    def choose_folder(self, text, index, folder):
        self.click_nth(text, index)
        self.answer_chooser(folder)

    def choose_option(self, combobox_label, option):
        """Picks `option` in the select whose label is `combobox_label`."""
        find_box = (
            "return [...document.querySelectorAll('[role=combobox]')].find(el =>"
            " el.getAttribute('aria-label') === arguments[0] ||"
            " (el.getAttribute('aria-labelledby') || '').split(' ').some(id =>"
            "   (document.getElementById(id)?.innerText || '').trim() === arguments[0])) || null;"
        )
        # The menu slides in; a click during the slide can land on the
        # neighbouring option, so wait until it rests and check what was taken.
        for _ in range(5):
            box = self.app.wait_for(find_box, 20, combobox_label)
            self.app.click(next(iter(box.values())))
            try:
                self.app.wait_for(
                    "const m = document.querySelector('[role=listbox]');"
                    "const p = m && m.closest('.MuiPaper-root');"
                    "return !!p && getComputedStyle(p).opacity === '1' &&"
                    " ['none', 'matrix(1, 0, 0, 1, 0, 0)'].includes(getComputedStyle(p).transform);",
                    30,
                )
            except WebDriverError:
                # A very busy page can miss the click: close what may be open, then click again.
                self.press("Escape")
                self.app.wait_for("return !document.querySelector('[role=listbox]');", 30)
                continue
            self.click_text(option, selector="[role=option]")
            self.app.wait_for("return !document.querySelector('[role=listbox]');", 10)
            box = self.app.wait_for(find_box, 20, combobox_label)
            if self.app.execute("return arguments[0].innerText.trim();", box) == option:
                return
        self.fail(f"the menu of {combobox_label} did not take {option}")

    def wait_for_icon(self, folder, planes=1, previous=None):
        """The PNG of a folder's icon once the page's picture (colour planes 1) is there."""
        def ready():
            try:
                got_planes, png = ico_png(folder)
            except (FileNotFoundError, AssertionError, struct.error):
                return None
            return png if got_planes == planes and png != previous else None
        return wait_until(ready, 30, f"the page's icon in {folder}")

    # Tests
    def test_template_with_routing_themes_folders_and_undoes(self):
        inbox = os.path.join(self.home, "Downloads", "Inbox")
        for name in ("a.pdf", "b.docx", "notes.txt", "e.zip", "song.mp3", "README", "deep/f.PDF"):
            write_file(os.path.join(inbox, name), name * 10)
        base = os.path.join(self.home, "Documents", "Sorted")
        os.makedirs(base)

        self.go_to("/templates")
        self.click_text("Documents", selector="button[aria-pressed]", exact=False)
        self.wait_for_text("7 folders · 7 top-level")
        self.choose_folder("Browse", 0, base)
        self.choose_folder("Browse", 1, inbox)
        self.click_text("Create & Route Files")
        self.wait_for_text("7 folders created · 5 files routed · 2 skipped", timeout=60)

        expect = {"PDFs": ["a.pdf", "f.PDF"], "Word": ["b.docx"], "Text & Notes": ["notes.txt"],
                  "Archives": ["e.zip"], "Spreadsheets": [], "Presentations": [], "eBooks": []}
        for folder, names in expect.items():
            path = os.path.join(base, folder)
            self.assertEqual(sorted(n for n in os.listdir(path) if n != ICON), sorted(names))
        self.assertEqual(sorted(os.listdir(inbox)), ["README", "deep", "song.mp3"])

        # Each created folder gets the page's picture (its emoji alone) instead of the drawn folder.
        for folder in expect:
            png = self.wait_for_icon(os.path.join(base, folder))
            width, height, rows = decode_png(png)
            self.assertEqual((width, height), (256, 256))
            self.assertEqual(rows[0][0][3], 0, f"{folder}: the corner stays transparent")
            centre = region(rows, 100, 110, 156, 166)
            self.assertTrue(any(p[3] > 200 for p in centre), f"{folder}: the emoji is drawn")
        _, _, rows = decode_png(self.wait_for_icon(os.path.join(base, "PDFs")))
        self.assertTrue(any(colourful(p) for p in region(rows, 100, 110, 156, 166)), "📕 is drawn in colour")
        last = [json.loads(line) for line in self.undo_log().splitlines() if line.strip()][-1]
        self.assertEqual((last["kind"], len(last["entries"])), ("template", 5))

        # The move is revertible.
        answer = self.app.invoke("undo_by_id", {"id": last["id"]})
        self.assertEqual(answer.get("ok", {}).get("reverted"), 5, answer)
        self.assertEqual(sorted(os.listdir(inbox)), ["README", "a.pdf", "b.docx", "deep", "e.zip", "notes.txt", "song.mp3"])
        self.assertTrue(os.path.exists(os.path.join(inbox, "deep", "f.PDF")))

    def test_folder_theme_colour_emoji_and_3d_icon(self):
        folder = os.path.join(self.home, "Pictures", "Themed")
        os.makedirs(folder)
        self.go_to("/folder-theme")
        self.click_text("Browse for folder…")
        self.answer_chooser(folder)
        self.wait_for_text("Themed")

        # A coloured folder without an emoji.
        self.click_text("Color")
        self.click_label("Teal")
        self.click_text("Apply Color")
        self.wait_for_text("Theme applied!", timeout=30)
        png = self.wait_for_icon(folder)
        _, _, rows = decode_png(png)
        self.assertEqual(rows[0][0][3], 0)
        r, g, b, a = rows[200][128]
        self.assertEqual(a, 255)
        self.assertTrue(g > r + 40 and b > r + 40, f"the face is teal: {rows[200][128]}")
        # Only Windows reads desktop.ini: none on a Linux file system.
        self.assertFalse(os.path.exists(os.path.join(folder, "desktop.ini")))

        # The same folder with a red pin on its face.
        self.click_text("Folder Icon")
        self.click_label("📌")
        self.click_text("Apply Folder Icon")
        png = self.wait_for_icon(folder, previous=png)
        _, _, rows = decode_png(png)
        self.assertTrue(any(p[0] > 150 and p[1] < 110 and p[3] > 200 for p in region(rows, 98, 136, 158, 196)),
                        "the pin is drawn in colour on the face")

        # A 3D icon: the tile loads from the application and becomes the icon.
        self.click_text("Icon Only", exact=False)
        self.click_text("3D Premium", exact=False)
        loaded = self.app.wait_for(
            "const img = document.querySelector('img[alt=\"File folder\"]');"
            "return img && img.complete && img.naturalWidth > 0 ? img.naturalWidth : 0;", 20)
        self.assertEqual(loaded, 256)
        self.click_label("File folder")
        self.wait_for_text("File folder · 3D Premium")
        self.click_text("Apply Icon")
        png = self.wait_for_icon(folder, previous=png)
        _, _, rows = decode_png(png)
        r, g, b, a = rows[150][128]
        self.assertTrue(a == 255 and r > 200 and g > 140 and b < 130, f"the folder artwork is yellow: {rows[150][128]}")
        self.assertEqual(rows[2][2][3], 0)
        self.assertNotIn("failed", self.page_text())

    def test_quick_move_dry_run_then_move(self):
        mess = os.path.join(self.home, "Desktop", "Mess")
        for name in ("Trip/IMG_1.jpg", "Trip/IMG_2.png", "work/a.pdf", "song.mp3"):
            write_file(os.path.join(mess, name), name * 20)
        sorted_root = os.path.join(self.home, "Documents", "Quick")
        os.makedirs(sorted_root)
        self.scan_from_home(mess)

        self.go_to("/smart-organizer")
        self.click_text("Quick Move")
        self.wait_for_text("Map File Types → Folders")
        self.choose_option("Template", "🏠 Personal")
        self.click_text("Pick Destination")
        self.answer_chooser(sorted_root)
        self.wait_for_text(sorted_root)
        self.choose_option("Folder for image", "📸 Pictures")
        self.choose_option("Folder for document", "📄 Documents")

        self.click_text("Preview (Dry Run)")
        self.wait_for_text("Preview: 3 files · 1 skipped", timeout=60)
        self.assertEqual(os.listdir(sorted_root), [])
        self.assertIn(os.path.join(sorted_root, "Pictures", "Trip", "IMG_1.jpg"), self.page_text())

        self.click_text("Move Files")
        self.wait_for_text("Done: 3 files · 1 skipped", timeout=60)
        for name in ("Pictures/Trip/IMG_1.jpg", "Pictures/Trip/IMG_2.png", "Documents/work/a.pdf"):
            self.assertTrue(os.path.exists(os.path.join(sorted_root, name)), name)
        self.assertTrue(os.path.exists(os.path.join(mess, "song.mp3")))
        self.assertFalse(os.path.exists(os.path.join(mess, "Trip", "IMG_1.jpg")))
        last = [json.loads(line) for line in self.undo_log().splitlines() if line.strip()][-1]
        self.assertEqual((last["kind"], len(last["entries"])), ("move", 3))

        answer = self.app.invoke("undo_by_id", {"id": last["id"]})
        self.assertEqual(answer.get("ok", {}).get("reverted"), 3, answer)
        self.assertTrue(os.path.exists(os.path.join(mess, "Trip", "IMG_1.jpg")))

    def test_image_organizer_sorts_exif_dated_jpegs_into_day_folders(self):
        camera = os.path.join(self.home, "Pictures", "Camera")
        jpeg_with_exif_date(os.path.join(camera, "IMG_A.jpg"), "2019:07:14 10:22:05")
        jpeg_with_exif_date(os.path.join(camera, "IMG_B.jpg"), "2021:12:31 23:59:59")
        undated = os.path.join(camera, "scan.jpg")
        subprocess.run(["convert", "-size", "8x8", "xc:#884422", undated], check=True)
        os.utime(undated, (1580702400, 1580702400))  # 2020-02-03 04:00 UTC
        target = os.path.join(self.home, "Pictures", "Organized")
        os.makedirs(target)
        self.scan_from_home(camera)

        self.click_text("Organize images", selector="button", exact=False)
        self.app.wait_for("return location.hash === '#/organizer';", 10)
        self.wait_for_text("3 images total", timeout=30)
        self.wait_for_text("2 with EXIF date")
        self.wait_for_text("2019:07:14 10:22:05")
        self.click_text("Browse")
        self.answer_chooser(target)
        self.wait_for_text(target + "/2019/07/14")
        self.choose_option("Mode", "Move")
        self.click_text("Move 3 Images")
        self.wait_for_text("3 images moved successfully.", timeout=60)

        for name in ("2019/07/14/IMG_A.jpg", "2021/12/31/IMG_B.jpg", "2020/02/03/scan.jpg"):
            self.assertTrue(os.path.exists(os.path.join(target, name)), name)
        self.assertEqual(os.listdir(camera), [])
        last = [json.loads(line) for line in self.undo_log().splitlines() if line.strip()][-1]
        self.assertEqual((last["kind"], len(last["entries"])), ("organize", 3))
