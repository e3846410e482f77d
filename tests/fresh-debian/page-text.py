#!/usr/bin/python3
"""Checks through the accessibility bus that the window named Larkhold
shows each TEXT: some showing element of it has the TEXT in its name or
its text. Exits 0 when all are there; else prints what the window does
show (an error page's words, or nothing) and exits 1.

    /usr/bin/python3 tests/fresh-debian/page-text.py TEXT...

Needs python3-pyatspi (the system interpreter) and the window running in
a session bus with NO_AT_BRIDGE unset: WebKit then gives the page's
elements to the accessibility bus, under the window's own."""

import sys

import pyatspi

S = pyatspi
TITLE = "Larkhold"


def shown_texts(acc, out):
    """The names and texts of the showing elements below acc, depth first.
    The window's own containers are not marked showing, so the walk goes
    through everything and only the marked elements count."""
    for child in acc:
        try:
            if child is None:
                continue
            if child.getState().contains(S.STATE_SHOWING):
                out.append(child.name or "")
                try:
                    out.append(child.queryText().getText(0, -1))
                except NotImplementedError:
                    pass
        except Exception:  # elements vanish while the page changes
            continue
        shown_texts(child, out)
    return out


def windows():
    for app in S.Registry.getDesktop(0):
        for top in app or ():
            try:
                if top is not None and top.getRole() == S.ROLE_FRAME and top.name == TITLE:
                    yield top
            except Exception:
                continue


def main(wanted):
    found = False
    seen = []
    for window in windows():
        found = True
        # Runs of spaces (and the object marks between inline parts) aside.
        seen = [" ".join(t.replace("\ufffc", " ").split()) for t in shown_texts(window, [])]
        seen = [t for t in seen if t]
        if all(any(w in t for t in seen) for w in wanted):
            return 0
    if not found:
        print(f"no window named {TITLE} on the accessibility bus")
    else:
        missing = [w for w in wanted if not any(w in t for t in seen)]
        print(f"missing {missing}; the window shows: {list(dict.fromkeys(seen))[:30]}")
    return 1


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1:]))
