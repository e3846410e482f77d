#!/usr/bin/python3
"""Checks through the accessibility bus that the window named Larkhold
shows each TEXT: some showing element of it has the TEXT in its name or
its text. With --drive MOUNT_POINT (repeatable) the Home page's drive list
must also hold a card for that mount point. Exits 0 when all are there;
else prints what the window does show (an error page's words, an empty
drive list, or nothing) and exits 1.

    /usr/bin/python3 tests/fresh-debian/page-text.py [--drive MOUNT_POINT]... TEXT...

Needs python3-pyatspi (the system interpreter) and the window running in
a session bus with NO_AT_BRIDGE unset: WebKit then gives the page's
elements to the accessibility bus, under the window's own."""

import argparse
import sys

import pyatspi

S = pyatspi
TITLE = "Larkhold"
# The Home page's drive list is a section of this name; each drive in it is
# a card, a (toggle) button named by its words, the drive's label first,
# and the label ends with the mount point in brackets: "Filesystem root (/)".
DRIVES = "Drives"
BUTTONS = (S.ROLE_TOGGLE_BUTTON, S.ROLE_PUSH_BUTTON)


def showing(acc):
    """The showing elements below acc, depth first. The window's own
    containers are not marked showing, so the walk goes through everything
    and only the marked elements count."""
    for child in acc:
        try:
            if child is None:
                continue
            shown = child.getState().contains(S.STATE_SHOWING)
        except Exception:  # elements vanish while the page changes
            continue
        if shown:
            yield child
        yield from showing(child)


def texts_of(elements):
    """The names and texts of the elements, runs of spaces (and the object
    marks between inline parts) aside; empty ones left out."""
    out = []
    for e in elements:
        try:
            parts = [e.name or ""]
            try:
                parts.append(e.queryText().getText(0, -1))
            except NotImplementedError:
                pass
        except Exception:
            continue
        out += [" ".join(p.replace("\ufffc", " ").split()) for p in parts]
    return [t for t in out if t]


def drive_list(window):
    """(names of the drive cards, every text of the drive list) of the first
    showing drive list in the window; (None, []) when it shows none."""
    for e in showing(window):
        try:
            if e.name != DRIVES:
                continue
            below = list(showing(e))
            cards = []
            for b in below:
                try:
                    if b.getRole() in BUTTONS:
                        cards.append(" ".join((b.name or "").split()))
                except Exception:
                    continue
            return cards, texts_of(below)
        except Exception:
            continue
    return None, []


def windows():
    for app in S.Registry.getDesktop(0):
        for top in app or ():
            try:
                if top is not None and top.getRole() == S.ROLE_FRAME and top.name == TITLE:
                    yield top
            except Exception:
                continue


def check(window, wanted, drives):
    """What the window lacks of `wanted` and `drives`: a list of reasons,
    empty when it shows them all."""
    seen = texts_of(showing(window))
    lacks = []
    missing = [w for w in wanted if not any(w in t for t in seen)]
    if missing:
        lacks.append(f"missing {missing}; the window shows: {list(dict.fromkeys(seen))[:30]}")
    if drives:
        cards, listed = drive_list(window)
        if cards is None:
            lacks.append(f"no drive list (a section named {DRIVES!r})")
        else:
            for mount_point in drives:
                if not any(f"({mount_point})" in c for c in cards):
                    lacks.append(
                        f"no drive card for {mount_point}; the drive list shows: {list(dict.fromkeys(listed))}"
                    )
    return lacks


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--drive", action="append", default=[], metavar="MOUNT_POINT",
                        help="a mount point the drive list must show a card for")
    parser.add_argument("text", nargs="+")
    args = parser.parse_args(argv)
    found = False
    lacks = []
    for window in windows():
        found = True
        lacks = check(window, args.text, args.drive)
        if not lacks:
            return 0
    if not found:
        print(f"no window named {TITLE} on the accessibility bus")
    else:
        print("\n".join(lacks))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
