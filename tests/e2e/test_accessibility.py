"""Accessibility in the real window: axe-core on every page in both themes
after a scan with something on every list, a clean-up done with the keyboard
alone, and what a screen reader hears through the accessibility bus."""

import json
import os
import time

import pyatspi

from harness import AppTestCase, WebDriverError, set_mtime, wait_until, write_file, write_user_dirs

HERE = os.path.dirname(os.path.abspath(__file__))
AXE_SOURCE = os.path.join(HERE, "..", "..", "ui", "node_modules", "axe-core", "axe.min.js")
DAY = 86400

# Each route with a text its page shows once its findings are in.
ROUTES = [
    ("/", "Choose a drive"),
    ("/dashboard", "Analysis Report"),
    ("/templates", "Templates"),
    ("/history", "Rename \u2014"),
    ("/duplicates", "2 groups"),
    ("/organizer", "Image Organizer"),
    ("/large-files", "movie.mkv"),
    ("/cleanup", "empty folders found"),
    ("/smart-organizer", "Smart Organizer"),
    ("/recent", "movie.mkv"),
    ("/rename", "Batch Rename"),
    ("/report", "Top Extensions by Size"),
    ("/space", "Top folders by size"),
    ("/stale", "tax 2019.pdf"),
    ("/inbox", "Choose an inbox folder"),
    ("/folder-theme", "Folder Theme"),
    ("/profiles", "Who's organizing today?"),
]

# Reads the page with axe-core once it stands still, since words read while
# they fade in count as faint: no finite animation or transition running
# (spinners loop for ever and do not count), and the document unchanged for
# QUIET_FRAMES frames in a row (a chart drawn from script moves no CSS
# animation but changes the document every frame). Answers {violations};
# {moving} when the page did not stand still within `chunk` ms or changed
# during the read, for the caller to ask again; or {error}.
READ_WHEN_STILL = """
const [chunk, quietFrames] = arguments;
const done = arguments[arguments.length - 1];
const describe = el => !el || !el.tagName ? String(el && el.nodeName) :
  el.tagName.toLowerCase() + (el.id ? '#' + el.id : '') +
  (typeof el.className === 'string' && el.className.trim() ? '.' + el.className.trim().split(/\\s+/).join('.') : '');
const moving = () => document.getAnimations().filter(a => a.playState === 'running' &&
    a.effect && a.effect.getComputedTiming().iterations !== Infinity)
  .map(a => (a.animationName || a.transitionProperty || 'an animation') + ' on ' + describe(a.effect.target));
let changed = null;
const note = what => { changed = changed || what; };
const observer = new MutationObserver(records => note('a change of ' + describe(records[0].target)));
observer.observe(document, {subtree: true, childList: true, attributes: true, characterData: true});
const started = e => note((e.animationName || e.propertyName) + ' starting on ' + describe(e.target));
addEventListener('transitionrun', started, true);
addEventListener('animationstart', started, true);
const finish = answer => {
  observer.disconnect();
  removeEventListener('transitionrun', started, true);
  removeEventListener('animationstart', started, true);
  done(answer);
};
const start = performance.now();
let quiet = 0;
const frame = () => {
  const now = moving();
  quiet = now.length || changed ? 0 : quiet + 1;
  const why = now.join(', ') || changed || 'too few frames drawn';
  changed = null;
  if (quiet < quietFrames) {
    if (performance.now() - start < chunk) requestAnimationFrame(frame);
    else finish({moving: why});
    return;
  }
  axe.run(document, {resultTypes: ['violations']}).then(
    r => finish(changed ? {moving: changed + ' during the read'} : {violations: r.violations.map(v => ({
      id: v.id, impact: v.impact,
      nodes: v.nodes.map(n => n.target.join(' ') + ' — ' + (n.failureSummary || '').split('\\n').slice(1, 2).join('')),
    }))}),
    e => finish({error: String(e)}));
};
requestAnimationFrame(frame);
"""
QUIET_FRAMES = 5

ACTIVE_ELEMENT = """
const el = document.activeElement;
if (!el || el === document.body) return null;
return {role: el.getAttribute('role'),
        name: el.getAttribute('aria-label') || (el.innerText || el.value || '').trim()};
"""


def make_findings(root, now=None):
    """A folder with something for every list: duplicates, temporary,
    stale and recent files, images, and empty folders."""
    now = now or time.time()
    photo = os.urandom(60_000)
    write_file(os.path.join(root, "Pictures", "beach.jpg"), photo)
    write_file(os.path.join(root, "Pictures", "Old", "beach copy.jpg"), photo)
    write_file(os.path.join(root, "Pictures", "sunset.png"), os.urandom(20_000))
    write_file(os.path.join(root, "Documents", "report.pdf"), b"the same report" * 100)
    write_file(os.path.join(root, "Archive", "report.pdf"), b"the same report" * 100)
    write_file(os.path.join(root, "Videos", "movie.mkv"), os.urandom(3_000_000))
    write_file(os.path.join(root, "Music", "song.mp3"), os.urandom(400_000))
    write_file(os.path.join(root, "Downloads", "setup.zip"), os.urandom(200_000))
    write_file(os.path.join(root, "build", "cache.tmp"), b"c" * 5000)
    write_file(os.path.join(root, "build.log"), b"l" * 4000)
    write_file(os.path.join(root, "notes.txt"), b"remember the milk")
    old = write_file(os.path.join(root, "Documents", "tax 2019.pdf"), b"o" * 3000)
    set_mtime(old, now - 800 * DAY)
    older = write_file(os.path.join(root, "Documents", "letters 2021.doc"), b"d" * 7000)
    set_mtime(older, now - 500 * DAY)
    os.makedirs(os.path.join(root, "empty one"))
    os.makedirs(os.path.join(root, "Projects", "nested", "empty two"))


class AccessibilityCase(AppTestCase):
    """Helpers shared by the checks below."""

    def wait_for_main_text(self, text, timeout=30):
        try:
            self.app.wait_for(
                "const m = document.querySelector('main') || document.body;"
                "return !!m && m.innerText.toLowerCase().includes(arguments[0].toLowerCase());",
                timeout, text)
        except WebDriverError:
            self.fail(f"{self.app.execute('return location.hash;')}: {text!r} never showed")

    def theme(self):
        return self.app.wait_for("return document.documentElement.style.getPropertyValue('color-scheme');")

    def active(self):
        return self.app.execute(ACTIVE_ELEMENT)

    def tab_to(self, matches, what, limit=120, backwards=False):
        """Presses Tab (Shift+Tab when `backwards`) until the focused element
        satisfies `matches`; the focus then rests there."""
        seen = []
        for _ in range(limit):
            self.press(*(("Shift", "Tab") if backwards else ("Tab",)))
            el = self.active()
            if el and matches(el):
                return el
            seen.append(el["name"] if el else None)
        self.fail(f"Tab never reached {what}; the focus went through {seen[:40]}")

    def tab_to_name(self, name, exact=True, **kw):
        return self.tab_to(lambda el: el["name"] == name if exact else name in el["name"], repr(name), **kw)


class AxeTest(AccessibilityCase):
    """axe-core on every route, light and dark, with findings everywhere."""

    @classmethod
    def prepare_home(cls):
        write_user_dirs(cls.home)
        cls.root = os.path.join(cls.home, "Library")
        make_findings(cls.root)
        for name in ("invoice.pdf", "photo.png"):
            write_file(os.path.join(cls.home, "Downloads", name), os.urandom(2000))

    def inject_axe(self):
        if not os.path.exists(AXE_SOURCE):
            self.fail(f"{AXE_SOURCE} is missing: run npm ci in ui/")
        if self.app.execute("return typeof window.axe === 'object';"):
            return
        with open(AXE_SOURCE, encoding="utf-8") as f:
            source = f.read()
        self.app.execute(source + "\n;return true;")
        self.assertTrue(self.app.execute("return typeof window.axe === 'object';"), "axe-core did not load")

    def check_page(self, where, found, patience=90):
        """Reads the page, shown by now, once it stands still, however long
        that takes on a busy machine; fails if it never does."""
        deadline = time.monotonic() + patience
        while True:
            answer = self.app.execute_async(READ_WHEN_STILL, 10_000, QUIET_FRAMES)
            self.assertNotIn("error", answer, f"{where}: {answer.get('error')}")
            if "violations" in answer:
                found[where] = answer["violations"]
                return
            if time.monotonic() > deadline:
                self.fail(f"{where}: the page never stood still in {patience} s to be read: {answer['moving']}")

    def views(self, route):
        """Extra states of a route worth checking, as (name, action) pairs;
        each action returns once its state shows."""
        if route == "/templates":
            return [("a template", lambda: (
                self.click_text("Documents", selector="main button", exact=False),
                self.app.wait_for("return document.querySelector('main h2')?.textContent === 'Documents';", 30)))]
        if route == "/large-files":
            return [("temp tab", lambda: (self.click_text("Temp / Junk Files", selector="[role=tab]", exact=False),
                                          self.wait_for_main_text("Temp/junk files")))]
        if route == "/inbox":
            return [("a file", lambda: (self.click_text("Downloads", selector="main button"),
                                        self.wait_for_main_text("0 of 2 processed")))]
        return []

    def sweep(self, found):
        for route, text in ROUTES:
            self.go_to(route)
            self.wait_for_main_text(text)
            self.check_page(f"{self.theme()} {route}", found)
            for name, action in self.views(route):
                action()
                self.check_page(f"{self.theme()} {route} ({name})", found)

    def test_no_serious_violation_on_any_page_in_either_theme(self):
        found = {}
        self.inject_axe()
        # The scanning page, before there is a scan to leave it for.
        self.go_to("/scanning")
        self.wait_for_main_text("Scanning…")
        self.check_page(f"{self.theme()} /scanning", found)

        self.scan_from_home(self.root)
        self.wait_for_main_text("Analysis Report", 60)
        self.click_text("Analyze All")
        self.wait_for_text("Analysis complete", 90)
        self.inject_axe()
        # One logged rename for History, and its undo toast over Home. The
        # toast hides itself after a few seconds unless the pointer rests on
        # it, as a reader's would: else a slow machine could read it fading
        # out, or gone.
        self.go_to("/")
        self.wait_for_main_text("Choose a drive")
        renamed = self.app.invoke("rename_files", {"renames": [
            {"src": os.path.join(self.root, "notes.txt"), "dst": os.path.join(self.root, "notes (renamed).txt")}]})
        self.assertNotIn("error", renamed, renamed)
        toast = ".MuiSnackbar-root .MuiAlert-message"
        x, y = self.app.wait_for(
            "const m = document.querySelector(arguments[0]); if (!m) return null;"
            "const r = m.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];", 30, toast)
        self.app.move_pointer(round(x), round(y))
        self.check_page(f"{self.theme()} / (undo toast)", found)
        self.assertTrue(self.app.execute("return !!document.querySelector(arguments[0]);", toast),
                        "the undo toast hid before it was read")
        close = self.app.wait_for("return document.querySelector('.MuiSnackbar-root button[aria-label=\"Close\"]');")
        self.app.click(next(iter(close.values())))
        self.app.wait_for("return !document.querySelector('.MuiSnackbar-root');", 30)
        for _ in range(2):
            self.sweep(found)
            self.go_to("/")  # the theme switch is in the drawer, which Profiles does not show
            switch = self.app.wait_for("return document.querySelector('[aria-label^=\"Switch to\"]');")
            self.app.click(next(iter(switch.values())))
            # Off the switch, whose tooltip stays open while it has the pointer or the focus.
            self.app.move_pointer(5, 790)
            self.press("Tab")
            self.inject_axe()

        counts = {}
        for where, violations in found.items():
            for v in violations:
                key = (v["id"], v["impact"])
                counts[key] = counts.get(key, 0) + len(v["nodes"])
        report = os.environ.get("LARKHOLD_AXE_REPORT")
        if report:
            with open(report, "w", encoding="utf-8") as f:
                json.dump({"counts": {f"{k[0]} ({k[1]})": n for k, n in sorted(counts.items())},
                           "pages": found}, f, indent=1, ensure_ascii=False)
        serious = [f"{where}: {v['id']} ({v['impact']}) on {len(v['nodes'])}: " + "; ".join(v["nodes"][:4])
                   for where, violations in found.items() for v in violations
                   if v["impact"] in ("serious", "critical")]
        self.assertEqual(serious, [], "\n" + "\n".join(serious))
        self.assertGreaterEqual(len(found), 2 * len(ROUTES) + 2)


def accessible_nodes(root, wanted_roles, depth=0, found=None):
    """(role, name) of every accessible under `root` whose role is wanted."""
    found = [] if found is None else found
    if depth > 60:
        return found
    for i in range(root.childCount):
        try:
            child = root.getChildAtIndex(i)
            if child is None:
                continue
            if child.getRole() in wanted_roles:
                found.append((child.getRole(), child.name))
            accessible_nodes(child, wanted_roles, depth + 1, found)
        except Exception:  # nodes vanish while the page redraws
            continue
    return found


class ScreenReaderTest(AccessibilityCase):
    """What the accessibility bus (what screen readers read) says about the
    page: the navigation, each page's heading, file rows and toasts."""

    @classmethod
    def prepare_home(cls):
        cls.root = os.path.join(cls.home, "Said")
        make_findings(cls.root)

    def window(self):
        def find():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == "larkhold":
                    return app
        return wait_until(find, 20, "the application on the accessibility bus")

    def heard(self, *roles, until=None, what="the page"):
        """The (role, name) pairs of the window, once `until` holds for them."""
        app = self.window()
        return wait_until(lambda: (lambda nodes: nodes if until is None or until(nodes) else None)(
            accessible_nodes(app, set(roles))), 20, what)

    def test_navigation_headings_rows_and_toasts_are_announced_by_name(self):
        self.scan_from_home(self.root)
        self.click_text("Analyze All")
        self.wait_for_text("Analysis complete", 90)
        # A logged rename: its undo toast now, and History's entry for the pages below.
        self.app.invoke("rename_files", {"renames": [
            {"src": os.path.join(self.root, "notes.txt"), "dst": os.path.join(self.root, "notes 2.txt")}]})
        self.wait_for_text("Rename \u2014 1 files")
        self.heard(pyatspi.ROLE_NOTIFICATION, until=lambda n: (pyatspi.ROLE_NOTIFICATION, "Rename \u2014 1 files") in n,
                   what="the undo toast by its message")

        landmarks = self.heard(pyatspi.ROLE_LANDMARK, pyatspi.ROLE_PUSH_BUTTON,
                               until=lambda n: (pyatspi.ROLE_LANDMARK, "Main navigation") in n)
        for entry in ("Home", "Dashboard", "Duplicates", "Large & Temp", "History"):
            self.assertIn((pyatspi.ROLE_PUSH_BUTTON, entry), landmarks)

        for route, text in ROUTES:
            self.go_to(route)
            self.wait_for_main_text(text)
            title = self.app.wait_for("const h = document.querySelector('main h1'); return h && h.textContent;")
            # As shown: Templates' caption is upper-cased by its style.
            self.heard(pyatspi.ROLE_HEADING, what=f"the heading {title!r} of {route}",
                       until=lambda n: (pyatspi.ROLE_HEADING, title.lower()) in [(r, name.lower()) for r, name in n])

        self.go_to("/large-files")
        self.wait_for_main_text("movie.mkv")
        rows = self.heard(pyatspi.ROLE_TABLE_ROW, until=lambda n: (pyatspi.ROLE_TABLE_ROW, "movie.mkv") in n,
                          what="a row named by its file")
        self.assertIn((pyatspi.ROLE_TABLE_ROW, "song.mp3"), rows)


class KeyboardJourneyTest(AccessibilityCase):
    """A clean-up from start to end with the keyboard alone: the folder
    chooser is answered through the accessibility bus, as a screen reader
    user's keys would."""

    @classmethod
    def prepare_home(cls):
        cls.root = os.path.join(cls.home, "Clutter")
        photo = os.urandom(50_000)
        cls.photos = [write_file(os.path.join(cls.root, "Pictures", "beach.jpg"), photo),
                      write_file(os.path.join(cls.root, "Old", "beach.jpg"), photo)]
        cls.reports = [write_file(os.path.join(cls.root, "report.pdf"), b"r" * 3000),
                       write_file(os.path.join(cls.root, "Archive", "report.pdf"), b"r" * 3000)]
        cls.temp = write_file(os.path.join(cls.root, "build", "cache.tmp"), b"c" * 5000)
        cls.log = write_file(os.path.join(cls.root, "build.log"), b"l" * 4000)
        write_file(os.path.join(cls.root, "Music", "song.mp3"), os.urandom(300_000))

    def enter_on(self, name, exact=True):
        self.tab_to_name(name, exact=exact)
        self.press("Enter")

    def go_by_navigation(self, label, route):
        """Back from the page into the navigation (it comes before the page), then Enter."""
        self.tab_to(lambda el: el["name"] == label, f"the navigation entry {label}", backwards=True)
        self.press("Enter")
        self.app.wait_for("return location.hash === arguments[0];", 20, "#" + route)

    def test_scan_analyse_keep_best_and_delete_a_temp_file_without_the_mouse(self):
        self.go_to("/")
        self.wait_for_main_text("Choose a drive")
        # The first Tab lands on the skip link, which takes the focus past the navigation.
        self.press("Tab")
        self.assertEqual(self.active()["name"], "Skip to content")
        self.press("Enter")
        self.app.wait_for("return document.activeElement === document.querySelector('main');")
        self.enter_on("Pick Folder")
        self.answer_chooser(self.root)
        self.app.wait_for("return location.hash === '#/dashboard';", 60)
        self.wait_for_main_text("Analysis Report")

        self.enter_on("Analyze All")
        self.wait_for_text("Analysis complete", 90)

        self.go_by_navigation("Duplicates", "/duplicates")
        self.wait_for_main_text("2 groups")
        # On a busy machine the button is still disabled (so not a Tab stop) while the page settles.
        self.app.wait_for(
            "return [...document.querySelectorAll('main button')].some("
            "b => b.textContent.startsWith('Keep best') && !b.disabled);", 30)
        self.tab_to(lambda el: el["name"].startswith("Keep best, delete rest"), "Keep best")
        self.press("Enter")
        self.wait_for_text("Delete 2 duplicate files? They'll be moved to Trash (recoverable).")
        # The question opens on OK.
        self.assertEqual(self.active()["name"], "OK")
        self.press("Enter")
        self.wait_for_text("Moved 2 duplicates to Trash")
        for group in (self.photos, self.reports):
            self.assertEqual(sum(os.path.exists(p) for p in group), 1, group)

        self.go_by_navigation("Large & Temp", "/large-files")
        self.wait_for_main_text("File Cleaner")
        # The tabs: Tab reaches the selected one, the arrow key the next, Enter opens it.
        self.tab_to(lambda el: el["role"] == "tab", "the tabs")
        self.press("ArrowRight")
        self.press("Enter")
        self.wait_for_main_text("Temp/junk files")
        self.tab_to_name("Select cache.tmp")
        self.press(" ")
        self.enter_on("Delete selected (1)", exact=False)
        wait_until(lambda: not os.path.exists(self.temp), 20, "cache.tmp to go")
        self.assertTrue(os.path.exists(self.log))
        self.assertIn("cache.tmp", self.trashed_names())

    def test_treemap_boxes_take_the_focus_and_show_their_details(self):
        self.scan_from_home(self.root)
        self.go_to("/space")
        self.wait_for_main_text("Top folders by size")
        self.app.wait_for("return document.querySelectorAll('[data-box]').length > 2;", 20)
        self.app.execute("document.querySelector('main').focus();")
        box = self.tab_to(lambda el: el["role"] == "img", "a treemap box")
        # The line over the chart shows the focused box: its name, size and path (the last part).
        hover_line = "return document.querySelector('main').innerText;"
        self.assertIn(box["name"].split(", ")[-1], self.app.execute(hover_line))
        self.press("ArrowRight")
        moved = self.active()
        self.assertEqual(moved["role"], "img")
        self.assertNotEqual(moved["name"], box["name"])
        self.assertIn(moved["name"].split(", ")[-1], self.app.execute(hover_line))
        # Shift+Tab leaves the chart rather than landing on it again.
        self.press("Shift", "Tab")
        self.assertNotEqual((self.active() or {}).get("role"), "img")
        # Coming back lands on the box focused last.
        self.press("Tab")
        self.assertEqual(self.active()["name"], moved["name"])


if __name__ == "__main__":
    import unittest
    unittest.main(verbosity=2)
