"""History page benchmark: an undo log holding one batch of ENTRIES entries
(default 1,000,000, in 1,000 folders) beside four small ones, in the real
window (run under Xvfb by bench/pages/run_history).

Timed, as bench_pages.py times its rows (the longest task is the longest gap
between animation frames): opening the page until the batch cards show,
opening the large batch until its first rows show, scrolling its rows, a
keystroke in the filter; and the processes' memory with the page open.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from bench_pages import ARM_KEY, KEY_DONE, OPEN, PRELUDE, SCROLL, app_memory, fmt  # noqa: E402
from webdriver import Driver, environment_for, start_app  # noqa: E402

BIG = "20240101T000000-b1b1b"

EXPAND = """
const [id] = arguments;
const done = arguments[arguments.length - 1];
const b = window.__bench;
const card = document.querySelector(`[data-batch-id="${id}"]`);
const button = card && card.querySelector('button[aria-label="Show files"]');
if (!button) { done({error: 'no batch ' + id}); return; }
b.start();
const t0 = performance.now();
button.click();
b.when(`[data-batch-id="${id}"] tbody tr td`, null, t0,
       ms => done({ms, longest: b.stop(), elements: document.querySelectorAll('*').length}));
"""


def write_log(path, entries):
    def small(n):
        return ('{"id":"20240101T000000-%05x","kind":"rename","label":"Rename \u2014 1 files",'
                '"timestamp":1704067200,"entries":[{"src":"/home/me/a%d","dst":"/home/me/b%d"}]}\n' % (n, n, n))
    with open(path, "w", encoding="utf-8") as out:
        out.write(small(1) + small(2))
        out.write('{"id":"%s","kind":"move","label":"Smart move \u2014 %d files","timestamp":1704067200,'
                  '"source_root":"/home/me/Downloads","dest_root":"/home/me/Sorted","entries":[' % (BIG, entries))
        for i in range(entries):
            name = "d%04d/file_%07d.pdf" % (i % 1000, i)
            out.write(('' if i == 0 else ',') + '{"src":"/home/me/Downloads/%s","dst":"/home/me/Sorted/%s",'
                      '"category":"document"}' % (name, name))
        out.write("]}\n" + small(3) + small(4))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--entries", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    home = tempfile.mkdtemp(prefix="larkhold-bench-history-")
    data = os.path.join(home, ".local/share/com.fernwood.larkhold")
    os.makedirs(data)
    write_log(os.path.join(data, "undo.jsonl"), args.entries)
    size = os.path.getsize(os.path.join(data, "undo.jsonl"))
    driver = Driver(environment_for(home))
    app = start_app(driver, args.app)
    try:
        app.wait_for("return document.readyState === 'complete' && !!document.querySelector('#root > *')", 60)
        app.execute(PRELUDE)
        print(f"History with a batch of {args.entries:,} entries ({size / 1e6:,.0f} MB log) and four small ones:")
        opens = []
        for _ in range(args.runs):
            app.execute("location.hash = '#/__bench';")
            app.wait_for("return !document.querySelector('[data-batch-id]');", 30)
            opens.append(app.execute_async(OPEN, "/history", "[data-batch-id]", None))
        ms = [o["ms"] for o in opens if o["ms"] is not None]
        print(f"  open until the cards show: " + ", ".join(fmt(m) for m in ms)
              + f" (median {fmt(statistics.median(ms))}; longest task "
              + ", ".join(fmt(o["longest"]) for o in opens) + ")")
        held = app_memory(driver)
        print(f"  resident with the page open: {held['total']:,.0f} MB (app {held['app']:,.0f}, "
              f"web {held['web']:,.0f}, network {held['network']:,.0f})")

        got = app.execute_async(EXPAND, BIG)
        if "error" in got:
            print("  open the batch: " + got["error"])
        else:
            print(f"  open the large batch until its rows show: {fmt(got['ms'])} (longest task {fmt(got['longest'])}, "
                  f"{got['elements']:,} elements)")
            got = app.execute_async(SCROLL, f'[data-batch-id="{BIG}"] table')
            if "error" in got:
                print("  scroll: " + got["error"])
            else:
                print(f"  scroll its rows {got['frames']} steps in {fmt(got['ms'])} (longest task "
                      f"{fmt(got['longest'])}, {got['rows']:,} rows in the document)")

        selector = "input[placeholder='Filter by file path, batch label, or kind\u2026']"
        element = app.find(selector)
        keys = []
        for ch in "0999999":
            app.execute(ARM_KEY, selector)
            app.type_text(element, ch)
            keys.append(app.execute_async(KEY_DONE))
        print("  keystrokes in the filter: " + ", ".join(
            f"“{c}” {fmt(k['ms'])} (longest task {fmt(k['longest'])})" for c, k in zip("0999999", keys)))
        held = app_memory(driver)
        print(f"  resident after: {held['total']:,.0f} MB (app {held['app']:,.0f}, web {held['web']:,.0f})")
    finally:
        app.close()
        driver.close()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
