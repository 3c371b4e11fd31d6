#!/usr/bin/env python3
"""deterrence-hub as pages meet it, over real sockets on 127.0.0.1: its start-up lines and
options, the files and headers it serves, joining and acting, every right checked, the hostile
cases (another origin, an oversized message, a message storm, wrong codes), a quiet connection
kept open, TLS, and a kill -9 in the middle of a class followed by the same command again.
Usage: protocol_test.py PATH/TO/deterrence-hub"""
import asyncio
import base64
import hashlib
import json
import os
import re
import resource
import shutil
import signal
import ssl
import stat
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.request

import websockets

HUB = None
INLINE_SCRIPT = "\nwindow.pageStarted = 1;\n"
PAGE = ("<!DOCTYPE html><html><head><script>" + INLINE_SCRIPT + "</script>"
        "<script src=\"classroom.js\"></script></head><body>page</body></html>")


class Hub:
    """The program started with a data folder, a page folder and a free port; its two lines."""

    def __init__(self, folder, extra=(), env=None, port=0, file_size_limit=None):
        self.folder = folder
        self.data = os.path.join(folder, "data")
        self.web = os.path.join(folder, "web")
        os.makedirs(self.web, exist_ok=True)
        with open(os.path.join(self.web, "index.html"), "w") as f:
            f.write(PAGE)
        with open(os.path.join(self.web, "classroom.js"), "w") as f:
            f.write("// the page's script\n")
        self.args = [HUB, "--listen", f"127.0.0.1:{port}", "--data", self.data, "--web", self.web,
                     *extra]
        self.process = subprocess.Popen(self.args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True, env={**os.environ, **(env or {})},
                                        preexec_fn=(lambda: limit_file_size(file_size_limit))
                                        if file_size_limit else None)
        self.teacher_line = self.process.stdout.readline().rstrip("\n")
        self.join_line = self.process.stdout.readline().rstrip("\n")
        m = re.fullmatch(r"Teacher page: (https?)://127\.0\.0\.1:(\d+)/teach#key=([0-9a-f]+)",
                         self.teacher_line)
        if not m:
            self.stop()
            raise AssertionError("start-up line: %r, %s" % (self.teacher_line,
                                                           self.process.stderr.read()))
        self.scheme, self.port, self.key = m.group(1), int(m.group(2)), m.group(3)
        self.origin = f"{self.scheme}://127.0.0.1:{self.port}"
        self.ws_url = f"{'wss' if self.scheme == 'https' else 'ws'}://127.0.0.1:{self.port}/ws"

    def stop(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
        self.process.wait(timeout=30)
        self.process.stdout.close()
        self.process.stderr.close()


def limit_file_size(size):
    """In the hub's process before it starts: no file grows beyond size bytes, and a write
    that would fails with EFBIG (SIGXFSZ ignored) as on a full disk, without root."""
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (size, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))


def http_get(url, headers=None, context=None):
    """(status, headers, body) of a GET."""
    request = urllib.request.Request(url, headers=headers or {})
    try:
        with urllib.request.urlopen(request, timeout=30, context=context) as r:
            return r.status, r.headers, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.headers, e.read()


async def send(ws, message):
    await ws.send(json.dumps(message))


async def reply(ws, want=None):
    """The next message (of type want, skipping others)."""
    while True:
        m = json.loads(await asyncio.wait_for(ws.recv(), 30))
        if want is None or m["t"] == want:
            return m


async def teacher(hub):
    ws = await websockets.connect(hub.ws_url, origin=hub.origin, ssl=hub_ssl(hub))
    await send(ws, {"t": "teacher", "key": hub.key})
    assert (await reply(ws))["t"] == "teacher"
    return ws


def hub_ssl(hub):
    if hub.scheme != "https":
        return None
    context = ssl.create_default_context(cafile=os.path.join(hub.folder, "cert.pem"))
    return context


async def student(hub, code, nick, launch="launch-1"):
    """A student's page: joined, said hello; returns (ws, token)."""
    ws = await websockets.connect(hub.ws_url, origin=hub.origin, ssl=hub_ssl(hub))
    await send(ws, {"t": "join", "code": code, "nick": nick})
    joined = await reply(ws)
    assert joined["t"] == "joined", joined
    await send(ws, {"t": "hello", "token": joined["token"], "launch": launch})
    assert (await reply(ws))["t"] == "welcome"
    return ws, joined["token"]


def run_act(seq, officers=5):
    return {"t": "act", "seq": seq, "kind": "run", "officers": officers, "caught_change": 10,
            "not_caught_change": 5}


class HubCase(unittest.IsolatedAsyncioTestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="hub-protocol-")
        self.hubs = []

    def tearDown(self):
        for hub in self.hubs:
            hub.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self, **kwargs):
        hub = Hub(self.folder, **kwargs)
        self.hubs.append(hub)
        return hub


class StartUp(HubCase):
    def test_lines_key_and_options(self):
        hub = self.start()
        self.assertEqual(hub.join_line, f"Students join at: http://127.0.0.1:{hub.port}/join")
        self.assertGreaterEqual(len(hub.key) * 4, 128)
        key_file = os.path.join(hub.data, "teacher-key")
        self.assertEqual(stat.S_IMODE(os.stat(key_file).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(hub.data).st_mode), 0o700)
        hub.stop()
        self.hubs.remove(hub)
        # The same data folder: the same teacher's page.
        again = self.start(port=hub.port)
        self.assertEqual(again.teacher_line, hub.teacher_line)

    def test_bad_options_say_one_line_and_exit_2(self):
        for args in (["--bogus"], ["--listen", "nowhere"], ["--listen", "127.0.0.1:99999"],
                     ["--data"], ["--tls-cert", "c.pem"], ["--help=yes"]):
            p = subprocess.run([HUB, *args], capture_output=True, text=True, timeout=30)
            self.assertEqual(p.returncode, 2, args)
            self.assertEqual(p.stdout, "")
            self.assertEqual(len(p.stderr.splitlines()), 1, p.stderr)
            self.assertTrue(p.stderr.startswith("deterrence-hub: "), p.stderr)
        p = subprocess.run([HUB, "--help"], capture_output=True, text=True, timeout=30)
        self.assertEqual(p.returncode, 0)
        self.assertIn("--listen ADDR:PORT", p.stdout)
        p = subprocess.run([HUB, "--version"], capture_output=True, text=True, timeout=30)
        self.assertRegex(p.stdout, r"^deterrence-hub \d+\.\d+")


class Http(HubCase):
    async def test_files_headers_qr_and_exports(self):
        hub = self.start()
        base = hub.origin
        status, headers, body = http_get(base + "/")
        self.assertEqual(status, 200)
        self.assertEqual(body.decode(), PAGE)
        csp = headers["Content-Security-Policy"]
        script_src = re.search(r"script-src ([^;]*)", csp).group(1)
        digest = base64.b64encode(hashlib.sha256(INLINE_SCRIPT.encode()).digest()).decode()
        self.assertIn(f"'sha256-{digest}'", script_src)
        self.assertNotIn("unsafe-inline", script_src)
        self.assertNotIn("unsafe-eval'", script_src.replace("wasm-unsafe-eval", ""))
        for path in ("/join", "/join/ABCDEF", "/join/abcdef"):
            self.assertEqual(http_get(base + path)[2].decode(), PAGE, path)
        self.assertEqual(http_get(base + "/join/classroom.js")[2], b"// the page's script\n")
        for path in ("/../data/teacher-key", "/%2e%2e/data/teacher-key", "/.hidden",
                     "/join/../../data/teacher-key", "/teach/export/ABCDEF.csv", "/nothing",
                     "/%2E%2E/data/teacher-key", "/..%2fdata/teacher-key", "//etc/passwd",
                     "/join//etc/passwd", "/hub//etc/passwd", "/hub/../data/teacher-key",
                     "/join/%2e%2e/%2e%2e/data/teacher-key", f"/{hub.data}/teacher-key"):
            status, _, body = http_get(base + path)
            self.assertIn(status, (400, 401, 404), path)
            self.assertNotIn(hub.key.encode(), body)
        status, headers, svg = http_get(base + "/class/K7M2QX/qr.svg")
        self.assertEqual(status, 200)
        self.assertEqual(headers["Content-Type"], "image/svg+xml")
        self.assertTrue(svg.startswith(b"<svg"))
        self.assertEqual(http_get(base + "/class/K7M2Q0/qr.svg")[0], 404)

        t = await teacher(hub)
        await send(t, {"t": "start"})
        code = (await reply(t, "class"))["code"]
        s, _ = await student(hub, code, "=cmd")
        await send(s, run_act(1))
        self.assertEqual(await reply(s), {"t": "ack", "seq": 1})
        url = f"{base}/teach/export/{code}.csv"
        self.assertEqual(http_get(url)[0], 401)
        self.assertEqual(http_get(url, {"Authorization": "Bearer " + "0" * 64})[0], 401)
        status, headers, csv = http_get(url, {"Authorization": "Bearer " + hub.key})
        self.assertEqual(status, 200)
        lines = csv.decode().splitlines()
        self.assertTrue(lines[0].startswith("seat,student,run,min,max,"))
        self.assertTrue(lines[1].startswith("1,'=cmd,0,5,95,5,10,5,0,1,"), lines[1])
        status, _, meta = http_get(f"{base}/teach/export/{code}-metadata.json",
                                   {"Authorization": "Bearer " + hub.key})
        self.assertEqual(json.loads(meta)["schema:rowCount"], 1)
        await t.close()
        await s.close()


class Paths(HubCase):
    def test_a_link_out_of_the_page_folder_is_not_followed(self):
        hub = self.start()
        # A link to the teacher's key, one to a folder outside, and one that stays inside.
        os.symlink(os.path.join(hub.data, "teacher-key"), os.path.join(hub.web, "key.txt"))
        os.symlink(hub.data, os.path.join(hub.web, "data"))
        os.symlink("classroom.js", os.path.join(hub.web, "again.js"))
        for path in ("/key.txt", "/join/key.txt", "/data/teacher-key", "/join/data/teacher-key"):
            status, _, body = http_get(hub.origin + path)
            self.assertEqual(status, 404, path)
            self.assertNotIn(hub.key.encode(), body)
        self.assertEqual(http_get(hub.origin + "/again.js")[2], b"// the page's script\n")


class Rights(HubCase):
    async def test_join_act_ack_and_what_a_student_cannot_do(self):
        hub = self.start()
        t = await teacher(hub)
        await send(t, {"t": "start"})
        code = (await reply(t, "class"))["code"]
        ann, ann_token = await student(hub, code, "Ann")
        bo, bo_token = await student(hub, code, "Bo")
        await send(ann, {"t": "act", "seq": 1, "kind": "reset", "min": 5, "max": 95})
        self.assertEqual(await reply(ann), {"t": "ack", "seq": 1})
        row = await reply(t, "seat")
        while row["nick"] != "Ann" or row["settings"] is None:
            row = await reply(t, "seat")
        # Acts speak for the connection's own seat: Bo's act changes Bo's row only.
        await send(bo, run_act(1))
        self.assertEqual(await reply(bo), {"t": "ack", "seq": 1})
        row = await reply(t, "seat")
        while row["nick"] != "Bo" or row["periods"] != 1:
            row = await reply(t, "seat")
        await send(t, {"t": "open", "code": code})
        state = await reply(t, "class")
        self.assertEqual([s["periods"] for s in state["seats"]], [0, 1])
        # A teacher's control from a student's page closes that page's connection.
        await send(bo, {"t": "lock", "locked": True})
        with self.assertRaises(websockets.exceptions.ConnectionClosed):
            await reply(bo)
        await send(t, {"t": "open", "code": code})
        self.assertFalse((await reply(t, "class"))["locked"])
        # Removed: the token stops working.
        await send(t, {"t": "remove", "seat": 2})
        again = await websockets.connect(hub.ws_url, origin=hub.origin)
        await send(again, {"t": "hello", "token": bo_token, "launch": "launch-2"})
        self.assertEqual((await reply(again))["code"], "bad-token")
        await send(again, {"t": "join", "code": code, "nick": "Bo"})
        self.assertEqual((await reply(again))["code"], "removed")
        # Locked: no one joins.
        await send(t, {"t": "lock", "locked": True})
        await reply(t, "class")
        await send(again, {"t": "join", "code": code, "nick": "Cy"})
        self.assertEqual((await reply(again))["code"], "locked")
        # Malformed messages get an error and change nothing.
        for bad in ("{", "[]", json.dumps({"t": "act", "seq": "x"}), json.dumps({"t": "zap"})):
            await again.send(bad)
            self.assertEqual((await reply(again))["t"], "error")
        for ws in (t, ann, again):
            await ws.close()


class Hostile(HubCase):
    async def test_another_origin_is_refused(self):
        hub = self.start()
        with self.assertRaises(websockets.exceptions.InvalidStatusCode) as refused:
            await websockets.connect(hub.ws_url, origin="http://evil.example")
        self.assertEqual(refused.exception.status_code, 403)
        ok = await websockets.connect(hub.ws_url, origin=hub.origin)
        await ok.close()

    async def test_an_oversized_message_closes_the_connection(self):
        hub = self.start()
        ws = await websockets.connect(hub.ws_url, origin=hub.origin, max_size=None)
        await ws.send(json.dumps({"t": "classes", "pad": "x" * 5000}))
        with self.assertRaises(websockets.exceptions.ConnectionClosed) as closed:
            await ws.recv()
        self.assertEqual(closed.exception.rcvd.code, 1009)

    async def test_a_message_storm_is_slowed_down(self):
        hub = self.start()
        ws = await websockets.connect(hub.ws_url, origin=hub.origin)
        for _ in range(100):
            await ws.send(json.dumps({"t": "zap"}))
        codes = [(await reply(ws))["code"] for _ in range(100)]
        self.assertIn("slow-down", codes)
        self.assertIn("bad-message", codes)
        await ws.close()

    async def test_wrong_codes_are_slowed_down(self):
        hub = self.start()
        ws = await websockets.connect(hub.ws_url, origin=hub.origin)
        codes = []
        for _ in range(12):
            await send(ws, {"t": "join", "code": "ZZZZZZ", "nick": "g"})
            codes.append((await reply(ws))["code"])
        self.assertEqual(codes[:10], ["no-class"] * 10)
        self.assertEqual(codes[10:], ["slow-down"] * 2)
        await ws.close()

    async def test_connections_beyond_the_bound_per_address_are_refused(self):
        # The bound lowered to 5 for the test (800 by default): five pages of 127.0.0.1 open,
        # the sixth and seventh are closed at once, and the five go on as before.
        hub = self.start(env={"DETERRENCE_HUB_MAX_PER_ADDRESS": "5"})
        pages = [await websockets.connect(hub.ws_url, origin=hub.origin) for _ in range(5)]
        for _ in range(2):
            with self.assertRaises((websockets.exceptions.InvalidHandshake,
                                    websockets.exceptions.ConnectionClosed, OSError, EOFError)):
                extra = await websockets.connect(hub.ws_url, origin=hub.origin, open_timeout=30)
                await extra.close()
        with self.assertRaises((urllib.error.URLError, ConnectionError, OSError)):
            http_get(hub.origin + "/")
        for ws in pages:
            await send(ws, {"t": "join", "code": "ZZZZZZ", "nick": "n"})
            self.assertEqual((await reply(ws))["code"], "no-class")
        for ws in pages:
            await ws.close()

    async def test_a_quiet_connection_stays_open(self):
        # The hub pings after half its idle time; the client answers and sends nothing else.
        hub = self.start(env={"DETERRENCE_HUB_IDLE_SECONDS": "2"})
        ws = await websockets.connect(hub.ws_url, origin=hub.origin, ping_interval=None)
        await asyncio.sleep(6)  # three idle times of silence from this side
        await send(ws, {"t": "join", "code": "ZZZZZZ", "nick": "q"})
        self.assertEqual((await reply(ws))["code"], "no-class")
        await ws.close()


class KillAndRestart(HubCase):
    async def test_every_acknowledged_period_survives_kill_9(self):
        hub = self.start()
        t = await teacher(hub)
        await send(t, {"t": "start"})
        code = (await reply(t, "class"))["code"]
        pages = [await student(hub, code, f"S{k}") for k in range(3)]
        acked = {}
        for k, (ws, _) in enumerate(pages):
            await send(ws, {"t": "act", "seq": 1, "kind": "reset", "min": 10 + k, "max": 90})
            for seq in range(2, 6 + k):
                await send(ws, run_act(seq, officers=k + 2))
            for seq in range(1, 6 + k):
                self.assertEqual(await reply(ws), {"t": "ack", "seq": seq})
            acked[k] = 5 + k
        url = f"{hub.origin}/teach/export/{code}.csv"
        before = http_get(url, {"Authorization": "Bearer " + hub.key})[2]
        hub.stop(signal.SIGKILL)
        self.hubs.remove(hub)
        again = self.start(port=hub.port)
        self.assertEqual(again.teacher_line, hub.teacher_line)
        self.assertEqual(http_get(url, {"Authorization": "Bearer " + hub.key})[2], before)
        for k, (_, token) in enumerate(pages):
            ws = await websockets.connect(again.ws_url, origin=again.origin)
            await send(ws, {"t": "hello", "token": token, "launch": "launch-1"})
            welcome = await reply(ws)
            self.assertEqual(welcome["acked"], acked[k])
            await send(ws, run_act(acked[k] + 1, officers=k + 2))
            self.assertEqual(await reply(ws), {"t": "ack", "seq": acked[k] + 1})
            await ws.close()
        after = http_get(url, {"Authorization": "Bearer " + hub.key})[2]
        self.assertEqual(len(after.splitlines()), len(before.splitlines()) + 3)


class FullStore(HubCase):
    async def test_a_store_that_cannot_grow_is_told_and_nothing_unstored_is_acknowledged(self):
        # The store's files may not grow past 160 KiB: a class fits, then the acts' writes
        # fail as they would on a full disk.
        hub = self.start(file_size_limit=160 * 1024)
        t = await teacher(hub)
        await send(t, {"t": "start"})
        code = (await reply(t, "class"))["code"]
        ws, token = await student(hub, code, "Ann")
        acked, refused = 0, None
        for seq in range(1, 2001):
            await send(ws, run_act(seq))
            m = await reply(ws)
            if m["t"] == "ack":
                self.assertEqual(m["seq"], seq)
                acked = seq
                continue
            refused = m
            break
        self.assertEqual(refused, {"t": "refused", "seq": acked + 1, "why": "store"})
        self.assertGreater(acked, 0)
        # The teacher is told, and the student (again when coming back); new acts and new
        # classes are refused, never acknowledged.
        self.assertEqual(await reply(t, "store"), {"t": "store", "ok": False})
        self.assertEqual(await reply(ws), {"t": "store", "ok": False})
        await send(ws, run_act(acked + 1))
        self.assertEqual(await reply(ws), {"t": "refused", "seq": acked + 1, "why": "store"})
        again = await websockets.connect(hub.ws_url, origin=hub.origin)
        await send(again, {"t": "hello", "token": token, "launch": "launch-1"})
        welcome = await reply(again)
        self.assertEqual((welcome["t"], welcome["acked"]), ("welcome", acked))
        self.assertEqual(await reply(again), {"t": "store", "ok": False})
        await send(t, {"t": "start"})
        self.assertEqual((await reply(t, "error"))["code"], "store")
        # What was acknowledged is all that is there, after a kill -9 and a start with room.
        for socket in (t, ws, again):
            await socket.close()
        hub.stop(signal.SIGKILL)
        self.hubs.remove(hub)
        roomy = self.start(port=hub.port)
        back = await websockets.connect(roomy.ws_url, origin=roomy.origin)
        await send(back, {"t": "hello", "token": token, "launch": "launch-1"})
        self.assertEqual((await reply(back))["acked"], acked)
        await send(back, run_act(acked + 1))
        self.assertEqual(await reply(back), {"t": "ack", "seq": acked + 1})
        await back.close()
        status, _, csv = http_get(f"{roomy.origin}/teach/export/{code}.csv",
                                  {"Authorization": "Bearer " + roomy.key})
        self.assertEqual(len(csv.decode().splitlines()), 1 + acked + 1)


class Tls(HubCase):
    async def test_https_and_wss_with_a_certificate_made_by_openssl(self):
        cert, key = (os.path.join(self.folder, n) for n in ("cert.pem", "key.pem"))
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", key, "-out", cert], check=True, capture_output=True)
        hub = self.start(extra=["--tls-cert", cert, "--tls-key", key])
        self.assertEqual(hub.scheme, "https")
        context = ssl.create_default_context(cafile=cert)
        status, _, body = http_get(hub.origin + "/", context=context)
        self.assertEqual((status, body.decode()), (200, PAGE))
        t = await teacher(hub)
        await send(t, {"t": "start"})
        state = await reply(t, "class")
        self.assertTrue(state["join"].startswith(f"https://127.0.0.1:{hub.port}/join/"))
        await t.close()


if __name__ == "__main__":
    HUB = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
