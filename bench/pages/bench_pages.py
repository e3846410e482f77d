"""Page benchmark: a 1,000,000-file scan in the real window (run under Xvfb
by bench/pages/run).

1. The scan the way a user runs it (Home, Pick Folder, the real chooser),
   which leaves the result in the page's store, and the processes' memory
   then.
2. The scan's answer alone: from the end of the walk (the scanner's last
   progress event) to the parsed value in the page, and the longest task
   on the page's thread meanwhile.
3. For every row of pages.json: opening the page (from an empty page area to
   the frame after its ready element appears), and where the row says so a
   click (a tab), each keystroke in its filter (until the list has
   re-rendered), scrolling its list, hovering boxes of a chart (until the
   page has redrawn), or an export (until the Save dialog shows). For each action the longest task on the page's thread: from the
   'longtask' performance entries where WebKit has them, else the longest
   gap between animation frames (a frame is 16.7 ms, so a gap includes up
   to that much of waiting).
4. With --journey instead: every page of the navigation opened once (rows of
   journey.json), the CSV exported and saved on the Report, back to the
   Dashboard, then idle; the journey stays --dwell seconds (2) on each page
   and after the export; after each step the resident (RSS) and proportional
   (PSS) memory of the application and its web process, from
   /proc/PID/smaps_rollup, and the highest total sampled every 0.2 s while
   the step ran, against the 1.2 GiB the processes may hold.

pages.json rows: "page" (label), "route", "ready" (CSS selector) or
"ready_text" (text in main); optional "whole_absent" (CSS of what shows while
the page still works out its list: the list is whole once that is gone); optional "click" (text a tab or button starts
with) and "click_ready"; "filter" (CSS of the filter input) and "type" (text
typed one key at a time); "scroll" (CSS of the list); "hover" (CSS of the
boxes the pointer enters, ten of them in turn); "export" (text of the button
that opens the Save dialog, cancelled once it shows); "setup_click" (text a
button starts with, clicked once on the page before anything is timed, e.g.
a search that fills the page) with "setup_ready" (CSS that shows once it is
done) and "setup_timeout" (seconds, default 600).
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../tests/e2e"))
sys.path.insert(0, os.path.join(HERE, "../shell"))
from bench_window import app_memory  # noqa: E402
from webdriver import Driver, environment_for, start_app  # noqa: E402

CHOOSER = os.path.join(HERE, "../../tests/e2e/chooser.py")
SYSTEM_PYTHON = "/usr/bin/python3"
OPTS = {"skip_system": True, "skip_hidden": True, "skip_temp": True, "extra_exclude": []}

# Installed once: the long-task probe and waiting for an element.
PRELUDE = """
if (!window.__bench) {
  const b = window.__bench = {};
  b.longtaskEntries = !!(window.PerformanceObserver &&
    (PerformanceObserver.supportedEntryTypes || []).includes('longtask'));
  b.start = () => {
    const p = b.probe = {maxGap: 0, longest: 0, last: performance.now(), on: true};
    if (b.longtaskEntries) {
      p.observer = new PerformanceObserver(l => { for (const e of l.getEntries()) p.longest = Math.max(p.longest, e.duration); });
      p.observer.observe({entryTypes: ['longtask']});
    }
    const frame = () => {
      if (!p.on) return;
      const now = performance.now();
      p.maxGap = Math.max(p.maxGap, now - p.last);
      p.last = now;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  };
  b.stop = () => {
    const p = b.probe;
    p.on = false;
    if (p.observer) p.observer.disconnect();
    return b.longtaskEntries ? p.longest : p.maxGap;
  };
  b.ready = (selector, text) => {
    if (selector) return document.querySelector(selector);
    const main = document.querySelector('main');
    return main && main.innerText.includes(text) ? main : null;
  };
  // Calls then(elapsed) on the frame after `ready` holds, counting from t0.
  b.when = (selector, text, t0, then, limit = 60000) => {
    let finished = false;
    const check = () => {
      if (finished) return true;
      if (!b.ready(selector, text)) {
        if (performance.now() - t0 > limit) { finished = true; then(null); }
        return false;
      }
      finished = true;
      requestAnimationFrame(() => setTimeout(() => then(performance.now() - t0), 0));
      return true;
    };
    if (check()) return;
    const mo = new MutationObserver(() => { if (check()) mo.disconnect(); });
    mo.observe(document.body, {subtree: true, childList: true, characterData: true, attributes: true});
    const poll = setInterval(() => { if (check()) { clearInterval(poll); mo.disconnect(); } }, 50);
  };
  // Calls then(elapsed) once nothing matches `selector`, counting from t0.
  b.whenGone = (selector, t0, then, limit = 60000) => {
    const poll = () => {
      if (!document.querySelector(selector) || performance.now() - t0 > limit) {
        const gone = !document.querySelector(selector);
        requestAnimationFrame(() => setTimeout(() => then(gone ? performance.now() - t0 : null), 0));
      } else setTimeout(poll, 16);
    };
    poll();
  };
  // Settles after the page has been still for `quiet` ms.
  b.settled = (then, quiet = 400) => {
    let last = performance.now();
    const mo = new MutationObserver(() => { last = performance.now(); });
    mo.observe(document.body, {subtree: true, childList: true, characterData: true, attributes: true});
    const poll = setInterval(() => {
      if (performance.now() - last > quiet) { clearInterval(poll); mo.disconnect(); then(); }
    }, 50);
  };
}
"""

SCAN = """
const [path, opts] = arguments;
const done = arguments[arguments.length - 1];
const b = window.__LARKHOLD__;
let walked = null;  // the last progress event comes when the walk has ended
const cb = b.transformCallback(() => { walked = performance.now(); });
b.invoke('plugin:event|listen', {event: 'scan_progress', target: {kind: 'Any'}, handler: cb}).then(id => {
  window.__bench.start();
  const t0 = performance.now();
  b.invoke('scan_directory', {path, opts}).then(result => {
    const t1 = performance.now();
    window.__benchScan = result;
    b.unregisterCallback(cb);
    b.invoke('plugin:event|unlisten', {event: 'scan_progress', eventId: id});
    // The next frame ends the gap a task that built the value left.
    requestAnimationFrame(() => done({total: t1 - t0, afterWalk: t1 - walked, longest: window.__bench.stop(),
                                      files: result.files.length}));
  }, e => done({error: String(e)}));
});
"""

# `whole` (optional): CSS of what shows while the page is still receiving its
# list (a loading bar); the list is whole once the page is ready and that is
# gone.
OPEN = """
const [route, selector, text, whole] = arguments;
const done = arguments[arguments.length - 1];
const b = window.__bench;
b.start();
const t0 = performance.now();
location.hash = '#' + route;
const finish = (ms, wholeMs) =>
  b.settled(() => done({ms, whole: wholeMs, longest: b.stop(), elements: document.querySelectorAll('*').length}));
b.when(selector, text, t0, ms => whole ? b.whenGone(whole, t0, w => finish(ms, w)) : finish(ms, ms));
"""

CLICK = """
const [label, selector] = arguments;
const done = arguments[arguments.length - 1];
const b = window.__bench;
const target = [...document.querySelectorAll('[role=tab], button, [role=button]')].find(el => el.innerText.trim().startsWith(label));
if (!target) { done({error: 'nothing to click: ' + label}); return; }
b.start();
const t0 = performance.now();
target.click();
b.when(selector, null, t0, ms => b.settled(() => done({ms, longest: b.stop(), elements: document.querySelectorAll('*').length})));
"""

ARM_KEY = """
const b = window.__bench;
const input = document.querySelector(arguments[0]);
const k = b.key = {t0: null, last: null};
input.addEventListener('keydown', () => { if (k.t0 === null) k.t0 = performance.now(); }, {once: true});
k.mo = new MutationObserver(() => { if (k.t0 !== null) k.last = performance.now(); });
k.mo.observe(document.querySelector('main') || document.body, {subtree: true, childList: true, characterData: true, attributes: true});
b.start();
"""

KEY_DONE = """
const done = arguments[arguments.length - 1];
const b = window.__bench, k = b.key;
const started = performance.now();
const check = () => {
  const now = performance.now();
  if (k.t0 !== null && k.last !== null && now - k.last > 400 || now - started > 15000) {
    k.mo.disconnect();
    requestAnimationFrame(() => setTimeout(() => done({ms: k.last === null ? null : k.last - k.t0, longest: b.stop()}), 0));
  } else setTimeout(check, 50);
};
check();
"""

SCROLL = """
const done = arguments[arguments.length - 1];
const b = window.__bench;
let el = document.querySelector(arguments[0]);
const scrollable = e => e && e.scrollHeight > e.clientHeight + 10 && getComputedStyle(e).overflowY !== 'visible';
if (el && !scrollable(el)) el = [...el.querySelectorAll('*')].find(scrollable) || el.closest('*') ;
while (el && !scrollable(el)) el = el.parentElement;
if (!el) { const t = document.querySelector(arguments[0]); done({error: 'nothing scrolls under ' + arguments[0] + (t ? '' : ' (not found)')}); return; }
b.start();
const t0 = performance.now();
let frames = 0;
const step = () => {
  el.scrollTop += el.clientHeight * 0.8;
  frames++;
  if (frames < 60 && el.scrollTop + el.clientHeight < el.scrollHeight - 1) requestAnimationFrame(step);
  else setTimeout(() => done({ms: performance.now() - t0, frames, longest: b.stop(),
                              rows: el.querySelectorAll('tr, [role=row], li').length}), 300);
};
requestAnimationFrame(step);
"""

# The pointer enters ten of the matching boxes in turn; each is timed from the
# event to the last change it caused in the page.
HOVER = """
const done = arguments[arguments.length - 1];
const b = window.__bench;
const boxes = [...document.querySelectorAll(arguments[0])];
if (!boxes.length) { done({error: 'nothing to hover: ' + arguments[0]}); return; }
const times = [];
let i = 0;
const next = () => {
  if (i >= 10 || i >= boxes.length) { done({times, longest: b.stop(), boxes: boxes.length}); return; }
  const box = boxes[Math.floor(i * boxes.length / 10)];
  i++;
  let last = null;
  const mo = new MutationObserver(() => { last = performance.now(); });
  mo.observe(document.querySelector('main') || document.body, {subtree: true, childList: true, characterData: true, attributes: true});
  const t0 = performance.now();
  box.dispatchEvent(new MouseEvent('mouseover', {bubbles: true}));
  box.dispatchEvent(new MouseEvent('mouseenter'));
  setTimeout(() => { mo.disconnect(); times.push(last === null ? null : last - t0); next(); }, 400);
};
b.start();
next();
"""


def memory_rollup(pid):
    """Resident and proportional set of `pid` in MiB, from smaps_rollup."""
    rss = pss = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Rss:"):
                    rss = int(line.split()[1])
                elif line.startswith("Pss:"):
                    pss = int(line.split()[1])
    except OSError:
        pass
    return rss / 1024, pss / 1024


def app_processes(driver):
    """{"app": [pids], "web": [pids], "network": [pids]} of the application
    that `driver` started."""
    parents, names = {}, {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
            except OSError:
                continue
            names[int(entry)] = stat[stat.index("(") + 1 : stat.rindex(")")]
            parents[int(entry)] = int(stat[stat.rindex(")") + 2 :].split()[1])
    apps = [p for p, ppid in parents.items() if ppid == driver.process.pid]
    out = {"app": apps, "web": [], "network": []}
    for p, ppid in parents.items():
        if ppid in apps:
            out["network" if "Network" in names[p] else "web"].append(p)
    return out


class MemorySampler:
    """Samples RSS and PSS of the application and its web process (and, for
    the record, its network process) every `every` seconds on a thread, and
    keeps the highest total of app + web per journey step."""

    def __init__(self, driver, every=0.2):
        self.driver, self.every = driver, every
        self.step = None
        self.peaks = {}  # step -> (rss, pss) of app + web
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        self.pids = app_processes(driver)
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def sample(self):
        got = {}
        for kind, pids in self.pids.items():
            rss = pss = 0.0
            for p in pids:
                r, s = memory_rollup(p)
                rss, pss = rss + r, pss + s
            got[kind] = (rss, pss)
        got["total"] = (got["app"][0] + got["web"][0], got["app"][1] + got["web"][1])
        return got

    def run(self):
        while not self.stopping.wait(self.every):
            got = self.sample()
            with self.lock:
                if self.step is not None:
                    rss, pss = self.peaks.get(self.step, (0.0, 0.0))
                    self.peaks[self.step] = (max(rss, got["total"][0]), max(pss, got["total"][1]))

    def begin(self, step):
        self.pids = app_processes(self.driver)  # a web process may have been replaced
        with self.lock:
            self.step = step

    def peak(self, step):
        with self.lock:
            return self.peaks.get(step, (0.0, 0.0))

    def stop(self):
        self.stopping.set()
        self.thread.join()


def chooser(*args, timeout=120):
    subprocess.run([SYSTEM_PYTHON, CHOOSER, *args], check=True, timeout=timeout)


def fmt(ms):
    return "—" if ms is None else f"{ms:,.0f} ms"


class Bench:
    def __init__(self, app, tree, runs):
        self.home = tempfile.mkdtemp(prefix="larkhold-bench-pages-")
        for folder in ("Desktop", "Documents", "Downloads", "Pictures"):
            os.makedirs(os.path.join(self.home, folder))
        self.driver = Driver(environment_for(self.home))
        self.app = start_app(self.driver, app)
        self.app.wait_for("return document.readyState === 'complete' && !!document.querySelector('#root > *')", 60)
        self.tree, self.runs = tree, runs

    def close(self):
        self.app.close()
        self.driver.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def prelude(self):
        self.app.execute(PRELUDE)

    def blank(self):
        self.app.execute("location.hash = '#/__bench';")
        # On a loaded machine the last page may take a while to go: a page
        # timed while it is still there would be found ready at once.
        self.app.wait_for("const m = document.querySelector('main'); return !!m && !m.firstElementChild;", 30)
        time.sleep(0.3)

    def answer(self):
        runs = []
        for i in range(self.runs):
            got = self.app.execute_async(SCAN, self.tree, OPTS)
            if "error" in got:
                raise RuntimeError(got["error"])
            if i == 0:
                held = app_memory(self.driver)
            self.app.execute("window.__benchScan = null;")
            runs.append(got)
        print(f"scan_directory of {runs[0]['files']:,} files ({len(runs)} runs): answered in the page after "
              + ", ".join(fmt(g["total"]) for g in runs) + "; from the end of the walk to the parsed value "
              + ", ".join(fmt(g["afterWalk"]) for g in runs) + "; longest task from the call to the value "
              + ", ".join(fmt(g["longest"]) for g in runs))
        print(f"  resident after the first, holding its value beside the store's: {held['total']:,.0f} MB "
              f"(app {held['app']:,.0f}, web {held['web']:,.0f}, network {held['network']:,.0f})")

    def scan_from_home(self):
        self.app.execute("location.hash = '#/';")
        self.app.wait_for("return [...document.querySelectorAll('button')].some(b => b.innerText.trim() === 'Pick Folder');", 60)
        start = time.monotonic()
        self.app.execute("[...document.querySelectorAll('button')].find(b => b.innerText.trim() === 'Pick Folder').click();")
        chooser(self.tree)
        answered = time.monotonic()
        self.app.wait_for("return location.hash === '#/dashboard';", 300)
        shown = time.monotonic()
        held = app_memory(self.driver)
        print(f"Home → Pick Folder → Dashboard: {fmt((shown - answered) * 1000)} from the chooser's answer "
              f"(chooser itself {fmt((answered - start) * 1000)}); resident with the result in the store: "
              f"{held['total']:,.0f} MB (app {held['app']:,.0f}, web {held['web']:,.0f}, network {held['network']:,.0f})")

    def setup(self, row):
        """The row's untimed preparation: a click on its page, then the wait for its result."""
        self.app.execute("location.hash = '#' + arguments[0];", row["route"])
        find = "[...document.querySelectorAll('button')].find(b => b.innerText.trim().startsWith(arguments[0]))"
        self.app.wait_for(f"return !!{find};", 60, row["setup_click"])
        self.app.execute(f"{find}.click();", row["setup_click"])
        start = time.monotonic()
        self.app.wait_for("return !!document.querySelector(arguments[0]);", row.get("setup_timeout", 600),
                          row["setup_ready"])
        return f"setup “{row['setup_click']}” took {fmt((time.monotonic() - start) * 1000)} (not timed below)"

    def row(self, row):
        self.prelude()
        setup = self.setup(row) if "setup_click" in row else None
        opens = []
        for _ in range(self.runs):
            self.blank()
            got = self.app.execute_async(OPEN, row["route"], row.get("ready"), row.get("ready_text"),
                                         row.get("whole_absent"))
            opens.append(got)
        ms = [o["ms"] for o in opens if o["ms"] is not None]
        lines = [setup] if setup else []
        lines.append(f"open {fmt(statistics.median(ms) if ms else None)} (median of {len(ms)}, longest task "
                     f"{fmt(max(o['longest'] for o in opens))}, {opens[-1]['elements']:,} elements)")
        if "whole_absent" in row:
            whole = [o["whole"] for o in opens if o["whole"] is not None]
            lines.append(f"  first rows {', '.join(fmt(m) for m in ms)}; whole list "
                         f"{', '.join(fmt(m) for m in whole)}")
        if "click" in row:
            got = self.app.execute_async(CLICK, row["click"], row["click_ready"])
            if "error" in got:
                lines.append(got["error"])
            else:
                lines.append(f"click “{row['click']}” {fmt(got['ms'])} (longest task {fmt(got['longest'])}, "
                             f"{got['elements']:,} elements)")
        if "scroll" in row:
            got = self.app.execute_async(SCROLL, row["scroll"])
            if "error" in got:
                lines.append("scroll: " + got["error"])
            else:
                lines.append(f"scroll {got['frames']} steps in {fmt(got['ms'])} (longest task {fmt(got['longest'])}, "
                             f"{got['rows']:,} rows in the document)")
        if "hover" in row:
            got = self.app.execute_async(HOVER, row["hover"])
            if "error" in got:
                lines.append("hover: " + got["error"])
            else:
                lines.append(f"hover over {len(got['times'])} of {got['boxes']:,} boxes: "
                             + ", ".join(fmt(t) for t in got["times"]) + f" (longest task {fmt(got['longest'])})")
        if "filter" in row:
            element = self.app.find(row["filter"])
            keys = []
            for ch in row["type"]:
                self.app.execute(ARM_KEY, row["filter"])
                self.app.type_text(element, ch)
                keys.append(self.app.execute_async(KEY_DONE))
            lines.append("keystrokes in the filter: " + ", ".join(
                f"“{c}” {fmt(k['ms'])} (longest task {fmt(k['longest'])})" for c, k in zip(row["type"], keys)))
            self.app.type_text(element, "\ue003" * len(row["type"]))  # Backspace: the list is whole again
            time.sleep(1)
        if "export" in row:
            self.app.execute("window.__bench.start();")
            start = time.monotonic()
            self.app.execute(
                "const l = arguments[0];"
                "[...document.querySelectorAll('button')].find(b => b.innerText.trim().startsWith(l)).click();",
                row["export"])
            chooser("--wait", timeout=600)
            shown = time.monotonic()
            longest = self.app.execute("return window.__bench.stop();")
            chooser("--cancel")
            lines.append(f"“{row['export']}” until the Save dialog shows {fmt((shown - start) * 1000)} "
                         f"(longest task {fmt(longest)})")
        print(f"{row['page']}:")
        for line in lines:
            print("  " + line)


    def journey(self, rows, settle_seconds, dwell):
        """Every page of the navigation opened once (leaving the last for the
        next), the CSV exported and saved on the Report, back to the
        Dashboard; the user stays `dwell` seconds on each page, as one does
        to read it. The memory of the processes after each step and its peak
        during it."""
        gib = 1.2 * 1024
        sampler = MemorySampler(self.driver)
        print("journey (MiB; “the processes” = application + web process, RSS / PSS; target ≤ "
              f"{gib:,.0f} MiB at every point; load at start {os.getloadavg()[0]:.1f})")
        print(f"  {'step':<22} {'open':>8} {'whole':>8} {'longest':>8}   {'app RSS/PSS':>13} {'web RSS/PSS':>13} "
              f"{'total RSS/PSS':>13} {'peak RSS/PSS':>13} {'network RSS':>11}")

        def line(label, got, opened=None, peak=None):
            o = opened or {}
            cells = [f"{fmt(o.get('ms')) if o else '':>8}", f"{fmt(o.get('whole')) if o else '':>8}",
                     f"{fmt(o.get('longest')) if o else '':>8}"]
            pair = lambda p: f"{p[0]:,.0f}/{p[1]:,.0f}"  # noqa: E731
            print(f"  {label:<22} {' '.join(cells)}   {pair(got['app']):>13} {pair(got['web']):>13} "
                  f"{pair(got['total']):>13} {pair(peak) if peak else '':>13} {got['network'][0]:>11,.0f}", flush=True)

        worst = (0.0, 0.0, None)
        try:
            sampler.begin("start")
            line("with the scan (start)", sampler.sample())
            for row in rows:
                self.prelude()
                sampler.begin(row["page"])
                self.blank()
                try:
                    opened = self.app.execute_async(OPEN, row["route"], row.get("ready"), row.get("ready_text"),
                                                    row.get("whole_absent"))
                except Exception as e:  # one page failing must not hide the others' figures
                    print(f"  {row['page']}: failed: {e}")
                    continue
                time.sleep(dwell)
                if "export" in row:
                    line(row["page"], sampler.sample(), opened, sampler.peak(row["page"]))
                    step = row["page"] + ", export"
                    sampler.begin(step)
                    target = os.path.join(self.home, "Downloads", "larkhold_report.csv")
                    self.app.execute(
                        "const l = arguments[0];"
                        "[...document.querySelectorAll('button')].find(b => b.innerText.trim().startsWith(l)).click();",
                        row["export"])
                    chooser(target, timeout=600)
                    deadline = time.monotonic() + 300
                    while not os.path.exists(target) and time.monotonic() < deadline:
                        time.sleep(0.1)
                    saved = os.path.getsize(target) if os.path.exists(target) else None
                    time.sleep(1)
                    label = f"  CSV saved, {saved / 1e6:,.0f} MB" if saved is not None else "  CSV not saved"
                    if saved is not None:
                        os.remove(target)
                    line(label, sampler.sample(), peak=sampler.peak(step))
                    time.sleep(dwell)
                    if sampler.peak(step)[0] > worst[0]:
                        worst = (*sampler.peak(step), step)
                else:
                    line(row["page"], sampler.sample(), opened, sampler.peak(row["page"]))
                peak = sampler.peak(row["page"])
                if peak[0] > worst[0]:
                    worst = (peak[0], peak[1], row["page"])
            for wait in settle_seconds:
                sampler.begin(f"idle {wait}")
                time.sleep(wait)
                line(f"  after {wait} s more", sampler.sample(), peak=sampler.peak(f"idle {wait}"))
        finally:
            sampler.stop()
        verdict = "within" if worst[0] <= gib else "OVER"
        print(f"  highest total during the journey: RSS {worst[0]:,.0f} MiB, PSS {worst[1]:,.0f} MiB "
              f"(on {worst[2]}): {verdict} {gib:,.0f} MiB; load at end {os.getloadavg()[0]:.1f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--tree", required=True)
    parser.add_argument("--pages", default=os.path.join(HERE, "pages.json"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", action="append", help="a page label (repeat for more)")
    parser.add_argument("--dwell", type=float, default=2.0,
                        help="seconds the journey stays on each page after it has opened")
    parser.add_argument("--journey", action="store_true",
                        help="instead of the pages' timings: every page once, the CSV export and back to the "
                        "Dashboard, with the memory of the processes at each step (journey.json)")
    args = parser.parse_args()
    if args.journey and args.pages == parser.get_default("pages"):
        args.pages = os.path.join(HERE, "journey.json")
    with open(args.pages) as f:
        rows = json.load(f)
    if args.only:
        rows = [r for r in rows if r["page"] in args.only]
    bench = Bench(args.app, args.tree, args.runs)
    try:
        bench.prelude()
        print("long tasks measured by", "'longtask' entries" if bench.app.execute(
            "return window.__bench.longtaskEntries;") else "the longest gap between animation frames")
        bench.scan_from_home()
        if args.journey:
            bench.journey(rows, (5, 15), args.dwell)
            return
        bench.answer()
        for row in rows:
            try:
                bench.row(row)
            except Exception as e:  # one page failing must not hide the others' figures
                print(f"{row['page']}: failed: {e}")
    finally:
        bench.close()


if __name__ == "__main__":
    main()
