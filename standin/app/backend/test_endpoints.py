"""Endpoints that let the launcher's integration tests see exactly what reached
the back-end and drive answers step by step. Served only with VYN_STANDIN_TEST=1."""

import base64
import hashlib
import os
import sys
import threading

from .web import PIECE, BadRequest

# Byte i of every generated body is i % 251: a pattern that never lines up with
# the power-of-two piece sizes of the layers in between.
_PATTERN_PERIOD = 251
_PATTERN = bytes(range(_PATTERN_PERIOD)) * (PIECE // _PATTERN_PERIOD)

# How long a stream waits for the test to ask for its next piece.
_STREAM_STEP_LIMIT = 30


def _consume_body(ex):
    digest = hashlib.sha256()
    length = 0
    for piece in ex.body_pieces():
        digest.update(piece)
        length += len(piece)
    return length, digest.hexdigest()


def _int_param(ex, name, lowest, highest):
    text = ex.query_value(name)
    try:
        value = int(text)
    except (TypeError, ValueError):
        raise BadRequest(f"{name} must be an integer") from None
    if not lowest <= value <= highest:
        raise BadRequest(f"{name} must lie in {lowest}..{highest}")
    return value


def echo(ex):
    """Method, target as sent, headers in order (repeats kept), body length and sha256."""
    length, sha256 = _consume_body(ex)
    ex.reply_json(200, {
        "method": ex.command,
        "target": ex.raw_target,
        "headers": [[name, value] for name, value in ex.headers.items()],
        "body_length": length,
        "body_sha256": sha256,
    })


def sink(ex):
    length, sha256 = _consume_body(ex)
    ex.reply_json(200, {"length": length, "sha256": sha256})


def blob(ex):
    """size bytes of the pattern, with a Content-Length, or chunked with chunked=1."""
    size = _int_param(ex, "size", 0, 1 << 34)
    chunked = ex.query_value("chunked") == "1"
    out = ex.start_stream(200, "application/octet-stream", length=None if chunked else size)
    left = size
    while left > 0:
        piece = _PATTERN[:min(left, len(_PATTERN))]
        out.write(piece)
        left -= len(piece)
    out.finish()


class _StreamSteps:
    """One counter per stream id: /stream-next adds a step, the stream spends one
    before each piece after the first. A step may arrive before its stream."""

    def __init__(self):
        self._lock = threading.Lock()
        self._steps = {}

    def _get(self, stream_id):
        with self._lock:
            return self._steps.setdefault(stream_id, threading.Semaphore(0))

    def release(self, stream_id):
        self._get(stream_id).release()

    def wait(self, stream_id):
        return self._get(stream_id).acquire(timeout=_STREAM_STEP_LIMIT)

    def forget(self, stream_id):
        with self._lock:
            self._steps.pop(stream_id, None)


_steps = _StreamSteps()


def stream(ex):
    """n event-stream pieces "data: piece i"; piece 0 at once, every later one only
    after a GET of /stream-next?id=<id>."""
    count = _int_param(ex, "n", 1, 10000)
    stream_id = ex.query_value("id")
    if not stream_id:
        raise BadRequest("id is required")
    out = ex.start_stream(200, "text/event-stream", headers=[("Cache-Control", "no-store")])
    try:
        for index in range(count):
            if index > 0 and not _steps.wait(stream_id):
                print(f"stream {stream_id}: no step for piece {index}; breaking it off",
                      file=sys.stderr)
                ex.close_connection = True  # no last chunk: the client sees the break
                return
            out.write(f"data: piece {index}\n\n".encode("utf-8"))
        out.finish()
    finally:
        _steps.forget(stream_id)


def stream_next(ex):
    stream_id = ex.query_value("id")
    if not stream_id:
        raise BadRequest("id is required")
    _steps.release(stream_id)
    ex.reply_json(200, {"released": stream_id})


def upgrade_echo(ex):
    """Accepts a WebSocket upgrade and then sends back every byte it receives, as
    they come, until the client closes: enough to see a tunnel carry both ways."""
    if (ex.headers.get("Upgrade", "").lower() != "websocket"
            or "upgrade" not in ex.headers.get("Connection", "").lower()):
        ex.reply_json(426, {"error": "a websocket upgrade is expected"},
                      headers=[("Upgrade", "websocket")])
        return
    key = ex.headers.get("Sec-WebSocket-Key", "")
    accept = base64.b64encode(hashlib.sha1(
        (key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").encode("ascii", "replace")).digest())
    ex.send_response(101)
    ex.send_header("Upgrade", "websocket")
    ex.send_header("Connection", "Upgrade")
    ex.send_header("Sec-WebSocket-Accept", accept.decode("ascii"))
    ex.end_headers()
    ex.wfile.flush()
    ex._answered = True
    ex.close_connection = True
    ex.connection.settimeout(_STREAM_STEP_LIMIT)
    try:
        while data := ex.rfile.read1(PIECE):
            ex.wfile.write(data)
    except TimeoutError:
        print("upgrade-echo: idle too long; closing", file=sys.stderr)


def backend_info(ex):
    """What the launcher started: process id, command line, working directory and
    the environment entries of the launcher and the interpreter."""
    names = ("VYN_", "PYTHON")
    try:
        with open("/proc/self/environ", "rb") as raw:
            entries = [entry.decode("utf-8", "replace") for entry in raw.read().split(b"\0")]
        environ_raw = [entry for entry in entries if entry.startswith(names)]
    except OSError:
        environ_raw = None  # not on every system; the parsed environment still is
    ex.reply_json(200, {
        "pid": os.getpid(),
        "ppid": os.getppid(),
        "argv": sys.orig_argv,
        "cwd": os.getcwd(),
        "env": {name: value for name, value in os.environ.items() if name.startswith(names)},
        "environ_raw": environ_raw,
    })


def register(routes, cfg):
    routes.add_prefix("/echo", echo)
    routes.add("/sink", sink, methods=("POST", "PUT"))
    routes.add("/blob", blob)
    routes.add("/stream", stream, methods=("GET",))
    routes.add("/stream-next", stream_next, methods=None)
    routes.add("/upgrade-echo", upgrade_echo, methods=("GET",))
    routes.add("/backend-info", backend_info)
