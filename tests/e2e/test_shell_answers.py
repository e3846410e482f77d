"""Big answers reach the page whole, with every character intact: through
the page extension (built here or installed), and as text when an
installation lacks the extension."""

import json
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import zlib

from harness import AppTestCase

BUILD_DIR = os.environ.get("LARKHOLD_BUILD_DIR", "build")
EXTENSION = "larkhold-page-extension.so"

# Names with what a JSON text carried in ASCII must bring back exactly:
# accents, CJK, characters above U+FFFF (surrogate pairs in the page),
# U+FFFD, U+FEFF, the line separators JavaScript once refused, quotes and
# backslashes.
NAMES = [
    "photo caf\u00e9.jpg",
    "\u65e5\u672c\u8a9e\u306e\u30d5\u30a1\u30a4\u30eb.txt",
    "folder \U0001F4C1 and \U0001D11E.md",
    "odd \ufffd \ufeff \u2028 \u2029.bin",
    'quote " and back\\slash.txt',
    "plain-ascii.log",
]

# Renames `count` made-up files through the bridge and checks in the page
# that each old name came back exactly and that no string holds a lone
# surrogate. Answers what it found.
ROUND_TRIP = """
const [names, count] = arguments;
const done = arguments[arguments.length - 1];
const files = [];
for (let i = 0; i < count; i++) {
  const name = `${i} ${names[i % names.length]}`;
  files.push({path: `/home/me/Documents/folder ${i % 50}/${name}`, name, size: i, extension: 'txt',
              category: 'other', modified: 0, created: 0, is_temp: false});
}
const rule = {add_date_prefix: false, lowercase: false, replace_spaces: true, strip_special: false,
              sequential: false, seq_prefix: '', custom_prefix: 'x_', custom_suffix: ''};
const lone = /[\\uD800-\\uDBFF](?![\\uDC00-\\uDFFF])|(?<![\\uD800-\\uDBFF])[\\uDC00-\\uDFFF]/;
window.__LARKHOLD__.invoke('preview_batch_rename', {files, rule}).then(previews => {
  let wrong = 0, lones = 0, bytes = 0;
  previews.forEach((p, i) => {
    if (p.old_name !== files[i].name) wrong++;
    for (const v of Object.values(p)) if (typeof v === 'string') { bytes += v.length; if (lone.test(v)) lones++; }
  });
  done({length: previews.length, wrong, lones, bytes, sample: previews.slice(0, names.length)});
}, e => done({error: String(e)}));
"""


def processes():
    """{pid: (name, parent pid)} of every process."""
    out = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
            except OSError:
                continue
            out[int(entry)] = (stat[stat.index("(") + 1 : stat.rindex(")")], int(stat[stat.rindex(")") + 2 :].split()[1]))
    return out


class BigAnswers:
    """The checks every way of running the window must pass."""

    extension_loaded = True

    def web_process_maps(self):
        procs = processes()
        apps = [p for p, (_, ppid) in procs.items() if ppid == self.driver.process.pid]
        webs = [p for p, (name, ppid) in procs.items() if ppid in apps and name.startswith("WebKitWebProces")]
        self.assertTrue(webs, "no web process")
        text = ""
        for pid in webs:
            with open(f"/proc/{pid}/maps") as f:
                text += f.read()
        return text

    def test_the_extension_is_loaded_only_where_it_is_installed(self):
        self.assertEqual(EXTENSION in self.web_process_maps(), self.extension_loaded)

    def test_every_character_comes_back_exactly(self):
        # Twice: the second answer takes whatever route the first settled on.
        for count in (6000, 20000):
            got = self.app.execute_async(ROUND_TRIP, NAMES, count)
            self.assertNotIn("error", got, got)
            self.assertEqual((got["length"], got["wrong"], got["lones"]), (count, 0, 0))
            self.assertGreater(got["bytes"], 256 * 1024)  # past the size that goes inline
            self.assertEqual([p["old_name"] for p in got["sample"]], [f"{i} {n}" for i, n in enumerate(NAMES)])
            self.assertTrue(got["sample"][2]["new_name"].startswith("x_2_folder_\U0001F4C1_and_\U0001D11E"), got)


class BuildTreeTest(BigAnswers, AppTestCase):
    def test_a_scan_reaches_the_page_as_the_command_line_tool_prints_it(self):
        root = os.path.join(self.home, "scan \u00e9t\u00e9")
        for i in range(3000):
            folder = os.path.join(root, f"dossier {i % 30} \U0001F4C1")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, f"{i} {NAMES[i % len(NAMES)].replace('/', '_')}"), "wb") as f:
                f.write(b"x" * (i % 100))
        args = {"path": root, "opts": {"skip_system": True, "skip_hidden": True, "skip_temp": True,
                                       "extra_exclude": []}}
        in_page = self.app.invoke("scan_directory", args)
        self.assertIn("ok", in_page, in_page)
        tool = os.path.join(BUILD_DIR, "tools", "larkhold-invoke")
        printed = subprocess.run([tool, "scan_directory", json.dumps(args)], capture_output=True, check=True).stdout
        expected = json.loads(printed)
        self.assertGreater(len(printed), 256 * 1024)
        for result in (in_page["ok"], expected):
            result["files"].sort(key=lambda f: f["path"])
        self.assertEqual(in_page["ok"], expected)


def install_into(prefix):
    subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix], check=True, capture_output=True)
    return os.path.join(prefix, "bin", "larkhold")


class InstalledTest(BigAnswers, AppTestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="larkhold-install-")
        cls.app_path = install_into(cls.prefix)
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def test_thumbnails_come_from_the_installed_module(self):
        picture = os.path.join(self.home, "Pictures", "red.png")
        with open(picture, "wb") as f:
            f.write(tiny_png(40, 30, (255, 0, 0)))
        got = self.app.invoke("get_thumbnail", {"path": picture, "maxPx": 16})
        self.assertTrue(got.get("ok", "").startswith("data:image/jpeg;base64,"), got)


def tiny_png(width, height, rgb):
    """A one-colour PNG."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    row = b"\0" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


class InstalledWithoutTheExtensionTest(InstalledTest):
    extension_loaded = False

    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="larkhold-install-")
        cls.app_path = install_into(cls.prefix)
        for folder, _, files in os.walk(cls.prefix):
            for name in files:
                if name == EXTENSION:
                    os.remove(os.path.join(folder, name))  # its folder stays, empty
        AppTestCase.setUpClass.__func__(cls)


if __name__ == "__main__":
    unittest.main(verbosity=2)
