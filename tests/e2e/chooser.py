#!/usr/bin/python3
"""Answer GTK 3's own file chooser dialog (what GtkFileChooserNative shows
when no portal exists, e.g. under Xvfb) through the accessibility bus.

Needs the Debian packages at-spi2-core and python3-pyatspi, and the
system interpreter (/usr/bin/python3): pyatspi lives in its dist-packages.
The application must run inside a session bus (`dbus-run-session -- ...`)
with NO_AT_BRIDGE unset; GTK then starts the accessibility bus itself.

As a command (from any Python, e.g. with subprocess.run):
    /usr/bin/python3 chooser.py PATH     # exit status 0 once answered
    /usr/bin/python3 chooser.py --replace FILE   # Save over FILE
    /usr/bin/python3 chooser.py --cancel
    /usr/bin/python3 chooser.py --wait           # until a chooser shows
    /usr/bin/python3 chooser.py --none SECONDS   # status 1 if one shows meanwhile
PATH is a folder for a folder chooser, or the full file name for a Save
chooser (its folder must exist). Buttons are found by their "default"
state, not by label, so the locale does not matter. Beware: a folder
chooser given a missing folder whose parent exists creates it.

In a test (the page call keeps running while the dialog is open):
    session.execute("window.__picked = null; window.__LARKHOLD__.invoke("
                    "'pick_folder', {}).then(v => window.__picked = {ok: v});")
    subprocess.run(["/usr/bin/python3", HELPER, folder], check=True, timeout=60)
    assert session.wait_for("return window.__picked") == {"ok": folder}
Answer or cancel every dialog before closing the session.
"""

import sys
import time

import pyatspi

S = pyatspi


class ChooserError(RuntimeError):
    pass


def _find(root, pred):
    """Showing descendants of root (depth first) that satisfy pred."""
    hits = []
    for child in root:
        if child is None or not child.getState().contains(S.STATE_SHOWING):
            continue
        if pred(child):
            hits.append(child)
        hits.extend(_find(child, pred))
    return hits


def _until(fn, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = fn()
        except ChooserError:
            raise
        except Exception:  # objects vanish while the dialog builds or closes
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"file chooser: timed out waiting for {what}")
        time.sleep(0.05)


def _do(acc, name):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            return action.doAction(i)
    raise LookupError(f"{acc.getRoleName()} {acc.name!r} has no action {name!r}")


def _closed(dialog):
    try:
        state = dialog.getState()
    except Exception:  # already destroyed
        return True
    return state.contains(S.STATE_DEFUNCT) or not state.contains(S.STATE_SHOWING)


def _default_buttons(dialog):
    return [b for b in _find(dialog, lambda a: a.getRole() == S.ROLE_PUSH_BUTTON)
            if b.getState().contains(S.STATE_IS_DEFAULT)]


def chooser(timeout=20):
    """The top-level file chooser dialog once it is showing."""
    def look():
        for app in S.Registry.getDesktop(0):
            for top in app or ():
                if top is not None and top.getRole() == S.ROLE_FILE_CHOOSER and \
                        top.getState().contains(S.STATE_SHOWING):
                    return top
    return _until(look, timeout, "a file chooser dialog")


def choose(path, timeout=20, replace=False):
    """Types `path` into the open chooser and presses its default button
    (Open/Select/Save); returns once the dialog has closed. A Save chooser
    asks before overwriting: `replace` answers that question with Replace."""
    if len(path) > 1:
        path = path.rstrip("/")  # a trailing slash only navigates into the folder
    dialog = chooser(timeout)
    texts = lambda: _find(dialog, lambda a: a.getRole() == S.ROLE_TEXT and
                          a.getState().contains(S.STATE_EDITABLE))
    buttons = _until(lambda: _default_buttons(dialog), timeout, "the dialog's buttons")
    if not texts():  # open and folder modes hide the location entry (Ctrl+L)
        widget = _find(dialog, lambda a: a.getRole() == S.ROLE_FILE_CHOOSER)[0]
        _do(widget, "show_location")
    entry = _until(texts, timeout, "the location entry")[0]
    entry.queryEditableText().setTextContents(path)
    _until(lambda: entry.queryText().getText(0, -1) == path, timeout, "the typed path")
    # Open stays disabled until the entry holds something.
    _until(lambda: buttons[0].getState().contains(S.STATE_SENSITIVE), timeout, "an enabled Open/Save")
    app = dialog.parent
    _do(buttons[0], "click")

    def done():
        alerts = [a for a in app if a is not None and a.getRole() == S.ROLE_ALERT
                  and a.getState().contains(S.STATE_SHOWING)]
        if alerts and not replace:
            raise ChooserError("file chooser: the file exists (pass replace=True)")
        for alert in alerts:  # "A file named … already exists": Replace is its default
            _do(_default_buttons(alert)[0], "click")
        return _closed(dialog)
    _until(done, timeout, "the dialog to close")


def cancel(timeout=20):
    """Presses the button beside the default one (Cancel)."""
    dialog = chooser(timeout)
    default = _until(lambda: _default_buttons(dialog), timeout, "the dialog's buttons")[0]
    _do([b for b in default.parent if b is not None and b.getRole() == S.ROLE_PUSH_BUTTON
         and not b.getState().contains(S.STATE_IS_DEFAULT)][0], "click")
    _until(lambda: _closed(dialog), timeout, "the dialog to close")


def none_within(seconds):
    """True when no file chooser shows during `seconds`."""
    try:
        chooser(seconds)
    except TimeoutError:
        return True
    return False


if __name__ == "__main__":
    args = [a for a in sys.argv[1:] if a != "--replace"]
    if args[:1] == ["--none"] and len(args) == 2:
        sys.exit(0 if none_within(float(args[1])) else 1)
    if len(args) != 1:
        sys.exit(__doc__)
    if args[0] == "--cancel":
        cancel()
    elif args[0] == "--wait":
        chooser()
    else:
        choose(args[0], replace="--replace" in sys.argv)
