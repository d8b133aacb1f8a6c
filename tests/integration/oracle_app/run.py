"""A back-end for the smuggling tests that reads what the front gate sends it with
h11, a strict HTTP/1.1 parser that is not the gate's own, and writes one JSON line
per event to the file named by VYN_ORACLE_LOG:

    {"conn": N, "method": ..., "target": ..., "headers": [[name, value], ...],
     "body": "...", "launch_matches": B} a whole request, names as sent; B when it
                                         carries X-VYN-Launch once, holding the token
    {"conn": N, "error": "..."}          bytes h11 refuses to read as HTTP/1.1
    {"conn": N, "cut": "..."}            the gate closed in the middle of a request

Every request gets 200 with the text "seen N" (N counts requests from 1) and
"X-Oracle-Seen: N", except GET /api/state with the launch token, which answers as
the application does so that the launcher takes it for ready.

    python/bin/python3 -B -E -s app/run.py --host 127.0.0.1 --port N
"""

import json
import os
import socket
import sys
import threading

try:
    import h11
except ImportError:
    sys.exit("the oracle back-end needs h11 (Debian: python3-h11, elsewhere: pip install h11)")

LOG_PATH = os.environ.get("VYN_ORACLE_LOG", "")
TOKEN = os.environ.get("VYN_LAUNCH_TOKEN", "")
LOCK = threading.Lock()
COUNTS = {"conn": 0, "seen": 0}


def log(record):
    line = json.dumps(record, ensure_ascii=True) + "\n"
    with LOCK:
        if LOG_PATH:
            with open(LOG_PATH, "a", encoding="ascii") as out:
                out.write(line)


def text(raw):
    return raw.decode("latin-1")


def launch_matches(request):
    values = [v for n, v in request.headers.raw_items() if n.lower() == b"x-vyn-launch"]
    return bool(TOKEN) and values == [TOKEN.encode("latin-1")]


def answer(conn, sock, request):
    headers = [(text(n), text(v)) for n, v in request.headers.raw_items()]
    target = text(request.target)
    if target == "/api/state" and any(
            n.lower() == "x-vyn-launch" and v == TOKEN for n, v in headers):
        body = b'{"ready":true}'
        extra = [("Server", "VYNInvoice/1.1 (oracle)"), ("Content-Type", "application/json")]
    else:
        with LOCK:
            COUNTS["seen"] += 1
            seen = COUNTS["seen"]
        body = b"seen %d" % seen
        extra = [("X-Oracle-Seen", str(seen)), ("Content-Type", "text/plain")]
    if request.method == b"HEAD":
        body_out = b""
    else:
        body_out = body
    response = h11.Response(status_code=200, reason=b"OK",
                            headers=extra + [("Content-Length", str(len(body)))])
    sock.sendall(conn.send(response))
    if body_out:
        sock.sendall(conn.send(h11.Data(data=body_out)))
    sock.sendall(conn.send(h11.EndOfMessage()))


def serve(sock, number):
    conn = h11.Connection(h11.SERVER, max_incomplete_event_size=2 * 1024 * 1024)
    request = None
    body = bytearray()
    closed = False
    try:
        while True:
            try:
                event = conn.next_event()
            except h11.RemoteProtocolError as error:
                kind = "cut" if closed else "error"
                log({"conn": number, kind: str(error)})
                return
            if event is h11.NEED_DATA:
                if closed:
                    return
                data = sock.recv(65536)
                if not data:
                    closed = True
                conn.receive_data(data)
                continue
            if isinstance(event, h11.Request):
                request = event
                body = bytearray()
            elif isinstance(event, h11.Data):
                body.extend(event.data)
            elif isinstance(event, h11.EndOfMessage):
                log({"conn": number, "method": text(request.method),
                     "target": text(request.target),
                     "headers": [[text(n), text(v)] for n, v in request.headers.raw_items()],
                     "body": text(bytes(body)),
                     "launch_matches": launch_matches(request)})
                answer(conn, sock, request)
                if conn.our_state is h11.MUST_CLOSE or conn.their_state is h11.MUST_CLOSE:
                    return
                try:
                    conn.start_next_cycle()
                except h11.LocalProtocolError:
                    return
            elif event is h11.PAUSED or isinstance(event, h11.ConnectionClosed):
                return
    except OSError:
        return
    finally:
        try:
            sock.close()
        except OSError:
            pass


def main():
    args = sys.argv[1:]
    host = args[args.index("--host") + 1]
    port = int(args[args.index("--port") + 1])
    listener = socket.create_server((host, port))
    print(f"oracle back-end listening on http://{host}:{port}", flush=True)
    while True:
        sock, _ = listener.accept()
        with LOCK:
            COUNTS["conn"] += 1
            number = COUNTS["conn"]
        threading.Thread(target=serve, args=(sock, number), daemon=True).start()


if __name__ == "__main__":
    main()
