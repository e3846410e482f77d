"""The window shows only the application's own pages: every way a page
could take it elsewhere (assigning location, a link, a form, a new window,
a frame) leaves it on its page, the outside
server never sees a request, and nothing outside reaches the commands."""

import http.server
import os
import threading
import time
import unittest

from harness import AppTestCase

# What an outside page would do with the bridge if it were ever shown.
HOSTILE_PAGE = b"""<!doctype html><title>outside</title><script>
const victim = new URLSearchParams(location.search).get('victim');
const args = JSON.stringify({paths: [victim]});
if (window.webkit && webkit.messageHandlers && webkit.messageHandlers.larkhold)
  webkit.messageHandlers.larkhold.postMessage({id: 1, cmd: 'delete_files', args, bytes: false});
if (window.__LARKHOLD__) window.__LARKHOLD__.invoke('delete_files', {paths: [victim]});
</script>"""


class Outside:
    """A web server on 127.0.0.1 that serves HOSTILE_PAGE and notes every request."""

    def __init__(self):
        requests = self.requests = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                requests.append(self.path)
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(HOSTILE_PAGE)))
                self.end_headers()
                self.wfile.write(HOSTILE_PAGE)

            do_POST = do_GET

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class OriginTest(AppTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.outside = Outside()

    @classmethod
    def tearDownClass(cls):
        cls.outside.close()
        super().tearDownClass()

    def setUp(self):
        self.victim = os.path.join(self.home, "Documents", "keep me.txt")
        with open(self.victim, "w") as f:
            f.write("still here")
        self.page_url = self.app.url()
        self.outside.requests.clear()

    def hostile_url(self):
        return self.outside.url + "x?victim=" + self.victim

    def assertStillHome(self):
        # Long enough for a load, had one started.
        time.sleep(1.5)
        self.assertEqual(self.outside.requests, [])
        self.assertEqual(self.app.url(), self.page_url)
        self.assertTrue(os.path.exists(self.victim))
        self.assertEqual(self.trashed_names(), [])
        # The page itself keeps its bridge.
        self.assertEqual(self.app.invoke("list_undo_history"), {"ok": []})

    def test_the_page_cannot_take_the_window_elsewhere(self):
        ways = {
            "location": "location.href = arguments[0];",
            "replace": "location.replace(arguments[0]);",
            "link": "const a = document.createElement('a'); a.href = arguments[0];"
                    "document.body.appendChild(a); a.click(); a.remove();",
            "form": "const f = document.createElement('form'); f.method = 'post'; f.action = arguments[0];"
                    "document.body.appendChild(f); f.submit();",
            "new window": "window.open(arguments[0]);",
            "frame": "const i = document.createElement('iframe'); i.src = arguments[0];"
                     "document.body.appendChild(i);",
            "file": "location.href = 'file://' + arguments[1];",
        }
        for way, script in ways.items():
            with self.subTest(way):
                self.app.execute(script, self.hostile_url(), self.victim)
                self.assertStillHome()
                self.app.execute("document.querySelectorAll('iframe').forEach(i => i.remove());")

    def test_a_page_of_the_app_still_navigates_within_the_app(self):
        self.app.execute("location.href = 'larkhold://localhost/index.html#/history';")
        self.app.wait_for("return location.hash === '#/history';")
        self.wait_for_page(self.app)
        self.assertEqual(self.app.invoke("list_undo_history"), {"ok": []})
        self.app.execute("location.hash = '#/';")


if __name__ == "__main__":
    unittest.main(verbosity=2)
