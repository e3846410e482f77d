"""Window benchmarks (run under Xvfb by bench/shell/run):

1. start-up: from starting the executable to the first frame on screen that
   shows the page (screenshots of the X server, no automation involved);
2. big answers: from invoke() in the page to the parsed value, for file
   lists of growing length, against the time the native side needs to build
   the same JSON;
3. events: how fast a burst of events reaches a listener.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../tests/e2e"))
from webdriver import Driver, environment_for, start_app  # noqa: E402


def screenshot_colours():
    """Distinct colours in a sample of the screen (an empty or blank window
    has one or two; a drawn page with text has hundreds)."""
    shot = subprocess.run(["xwd", "-root", "-silent"], capture_output=True)
    if shot.returncode != 0:  # a window went away during the grab
        return 0
    data = shot.stdout
    header_size = int.from_bytes(data[0:4], "big")
    ncolors = int.from_bytes(data[76:80], "big")
    pixels = memoryview(data)[header_size + ncolors * 12 :]
    pixels = pixels[: len(pixels) // 4 * 4].cast("I")
    return len(set(pixels[::5]))


def process_tree_cpu(pid):
    """CPU seconds (user + system) used so far by `pid` and its descendants
    (the web and network processes), and their resident memory in MB."""
    stats = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                stats[int(entry)] = (int(fields[1]), int(fields[11]) + int(fields[12]), int(fields[21]))
            except (OSError, IndexError, ValueError):
                pass
    tree, todo = set(), [pid]
    while todo:
        p = todo.pop()
        tree.add(p)
        todo.extend(c for c, (ppid, _, _) in stats.items() if ppid == p and c not in tree)
    ticks = sum(stats[p][1] for p in tree if p in stats)
    pages = sum(stats[p][2] for p in tree if p in stats)
    return ticks / os.sysconf("SC_CLK_TCK"), pages * os.sysconf("SC_PAGE_SIZE") / 1e6


def first_paint(app, env, timeout=30):
    """Seconds from spawning `app` to the first screenshot showing the page;
    also the sampling interval around it (the resolution) and the CPU
    seconds and memory the processes had used by then."""
    deadline = time.monotonic() + 10
    while screenshot_colours() > 4:  # the previous run's window is still on screen
        if time.monotonic() > deadline:
            raise RuntimeError("the screen does not clear")
        time.sleep(0.05)
    start = time.monotonic()
    proc = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        previous = start
        while time.monotonic() - start < timeout:
            sample_start = time.monotonic()
            colours = screenshot_colours()
            sample_end = time.monotonic()
            if colours > 40:
                # Painted somewhere between the previous sample and this one.
                cpu, rss = process_tree_cpu(proc.pid)
                return (previous + sample_end) / 2 - start, (sample_end - previous) / 2, cpu, rss
            previous = sample_start
        raise RuntimeError("the page never appeared")
    finally:
        proc.terminate()
        proc.wait(10)


def bench_startup(app, runs):
    home = tempfile.mkdtemp(prefix="larkhold-bench-")
    env = environment_for(home)
    try:
        cold, resolution, _, _ = first_paint(app, env)
        print(f"start-up, first run (new profile): {cold * 1000:.0f} ms (±{resolution * 1000:.0f} ms)")
        warm, cpus, rsss = [], [], []
        for _ in range(runs):
            time.sleep(0.5)
            t, resolution, cpu, rss = first_paint(app, env)
            warm.append(t)
            cpus.append(cpu)
            rsss.append(rss)
        print(
            f"start-up to first painted frame, {runs} runs: median {statistics.median(warm) * 1000:.0f} ms, "
            f"min {min(warm) * 1000:.0f} ms, max {max(warm) * 1000:.0f} ms (sampling ±{resolution * 1000:.0f} ms); "
            f"CPU used by then {statistics.median(cpus) * 1000:.0f} ms, resident {statistics.median(rsss):.0f} MB "
            f"(all processes, medians)"
        )
    finally:
        shutil.rmtree(home, ignore_errors=True)


# The page keeps the last list it got, as the store keeps a scan.
TIME_CALL = """
const done = arguments[arguments.length - 1];
window.__held = null;
const t0 = performance.now();
window.__LARKHOLD__.invoke('bench_file_list', {n: arguments[0], build_only: arguments[1]}).then(
  v => { if (Array.isArray(v)) window.__held = v;
         done({ms: performance.now() - t0, length: Array.isArray(v) ? v.length : v,
               last: Array.isArray(v) ? v[v.length - 1].name : null}); },
  e => done({error: String(e)}));
"""


def app_memory(driver):
    """Resident MB of the application started by `driver` and of its web and
    network processes: {"app": .., "web": .., "network": .., "total": ..}."""
    stats = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
                name = stat[stat.index("(") + 1 : stat.rindex(")")]
                fields = stat[stat.rindex(")") + 2 :].split()
                stats[int(entry)] = (name, int(fields[1]), int(fields[21]) * os.sysconf("SC_PAGE_SIZE") / 1e6)
            except (OSError, ValueError):
                pass
    apps = [p for p, (_, ppid, _) in stats.items() if ppid == driver.process.pid]
    out = {"app": sum(stats[p][2] for p in apps), "web": 0.0, "network": 0.0}
    for p, (name, ppid, rss) in stats.items():
        if ppid in apps:
            out["network" if "Network" in name else "web"] += rss
    out["total"] = out["app"] + out["web"] + out["network"]
    return out


def bench_big_answers(app, sizes, runs):
    home = tempfile.mkdtemp(prefix="larkhold-bench-")
    driver = Driver(environment_for(home))
    try:
        session = start_app(driver, app)
        session.wait_for("return document.readyState === 'complete'")
        session.execute_async(TIME_CALL, 10, False)  # warm-up: worker threads, first script evaluation
        for n in sizes:
            built, total = [], []
            size = first = None
            for _ in range(runs):
                b = session.execute_async(TIME_CALL, n, True)
                t = session.execute_async(TIME_CALL, n, False)
                if "error" in b or "error" in t:
                    raise RuntimeError(b.get("error") or t.get("error"))
                assert t["length"] == n and t["last"] == f"file-{n - 1}." + ["jpg", "mp4", "pdf", "zip", "mp3", "txt"][(n - 1) % 6]
                size = b["length"]
                built.append(b["ms"])
                total.append(t["ms"])
                first = first or app_memory(driver)
            mb = size / 1e6
            held = app_memory(driver)
            print(
                f"{n:>9} entries ({mb:7.1f} MB JSON): parsed in the page after {statistics.median(total):8.0f} ms; "
                f"building the JSON alone {statistics.median(built):7.0f} ms; "
                f"transfer + parse {statistics.median(total) - statistics.median(built):7.0f} ms (median of {runs}); "
                f"resident holding the list: {first['total']:.0f} MB after the first (app {first['app']:.0f}, "
                f"web {first['web']:.0f}, network {first['network']:.0f}), {held['total']:.0f} MB after the last"
            )
        session.close()
    finally:
        driver.close()
        shutil.rmtree(home, ignore_errors=True)


TIME_EVENTS = """
const done = arguments[arguments.length - 1];
const n = arguments[0];
const b = window.__LARKHOLD__;
let seen = 0, last = 0;
const cb = b.transformCallback(m => { seen++; last = m.payload.files_scanned; });
b.invoke('plugin:event|listen', {event: 'bench_progress', target: {kind: 'Any'}, handler: cb}).then(id => {
  const t0 = performance.now();
  b.invoke('bench_events', {n}).then(() => {
    const check = () => {
      if (seen < n) { setTimeout(check, 5); return; }
      done({ms: performance.now() - t0, seen, last});
      b.unregisterCallback(cb);
      b.invoke('plugin:event|unlisten', {event: 'bench_progress', eventId: id});
    };
    check();
  });
});
"""


def bench_events(app, counts):
    home = tempfile.mkdtemp(prefix="larkhold-bench-")
    driver = Driver(environment_for(home))
    try:
        session = start_app(driver, app)
        session.wait_for("return document.readyState === 'complete'")
        for n in counts:
            r = session.execute_async(TIME_EVENTS, n)
            assert r["seen"] == n and r["last"] == n * 500, r
            print(
                f"{n:>7} events emitted back to back: all in the page after {r['ms']:6.0f} ms "
                f"({n / r['ms'] * 1000:8.0f}/s)"
            )
        session.close()
    finally:
        driver.close()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--bench-app", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", default="1000,100000,1000000")
    parser.add_argument("--events", default="1000,10000")
    parser.add_argument("--only", choices=["startup", "answers", "events"])
    args = parser.parse_args()
    if args.only in (None, "startup"):
        bench_startup(args.app, args.runs)
    if args.only in (None, "answers"):
        bench_big_answers(args.bench_app, [int(s) for s in args.sizes.split(",")], max(1, args.runs // 2))
    if args.only in (None, "events"):
        bench_events(args.bench_app, [int(s) for s in args.events.split(",")])


if __name__ == "__main__":
    main()
