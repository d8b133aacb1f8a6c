"""The stand-in back-end believes the launcher's stamps (X-VYN-Local, X-VYN-Key-OK)
only on a request that carries the launch token, checked on every request: a
request without it is served as a stranger's. Run against the stand-in's own
server on a loopback port the system picks."""

import contextlib
import http.client
import io
import pathlib
import re
import socket
import sys
import threading
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "standin" / "app"))

import run  # noqa: E402  (the stand-in's entry point, found through the path above)
from backend import config, web  # noqa: E402

TOKEN = "0123456789abcdef0123456789abcdef"
LOCAL = "local"
REMOTE = "remote"
RESET = b'{"key":"ABCD-1234-EFGH"}'


class _Answers:
    """Reads the answers to pipelined requests one after another from one socket."""

    def __init__(self, sock):
        self._file = sock.makefile("rb")

    def makefile(self, mode):
        return self  # one answer's reader closes its file at the end of the body

    def readline(self, limit=-1):
        return self._file.readline(limit)

    def read(self, size=-1):
        return self._file.read(size)

    def close(self):
        pass

    def next(self):
        answer = http.client.HTTPResponse(self)
        answer.begin()
        return answer.status, dict(answer.getheaders()), answer.read()


def locality(page):
    """Whom the start page says it was requested from."""
    found = re.search(rb'<span class="badge (\w+)">', page)
    return found.group(1).decode() if found else None


def request(method, target, headers=(), body=b""):
    lines = [f"{method} {target} HTTP/1.1", "Host: 127.0.0.1"]
    lines += [f"{name}: {value}" for name, value in headers]
    if body or method == "POST":
        lines.append(f"Content-Length: {len(body)}")
    return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + body


class LaunchTokenTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cfg = config.load(["--host", "127.0.0.1", "--port", "0"],
                          {"VYN_LAUNCH_TOKEN": TOKEN, "VYN_STANDIN_TEST": "1"})
        with contextlib.redirect_stderr(io.StringIO()):
            cls.server = web.make_server(cfg, run.build_routes(cfg, None))
        cls.server.RequestHandlerClass.log_message = lambda *args: None
        cls.port = cls.server.server_address[1]
        cls.thread = threading.Thread(target=cls.server.serve_forever, daemon=True)
        cls.thread.start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        cls.thread.join(timeout=30)

    def exchange(self, *requests):
        """Sends the requests on one connection at once and returns every answer."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=30) as sock:
            sock.sendall(b"".join(requests))
            answers = _Answers(sock)
            return [answers.next() for _ in requests]

    def test_stamps_count_only_beside_the_launch_token(self):
        wrong = TOKEN[:-1] + "0"
        stamps = [("X-VYN-Local", "1"), ("X-VYN-Key-OK", "1")]
        cases = [
            # (what, launch headers, start page shows, reset status)
            ("the launch token", [("X-VYN-Launch", TOKEN)], LOCAL, 200),
            ("no launch token", [], REMOTE, 403),
            ("a wrong token", [("X-VYN-Launch", wrong)], REMOTE, 403),
            ("a prefix of the token", [("X-VYN-Launch", TOKEN[:16])], REMOTE, 403),
            ("an empty token", [("X-VYN-Launch", "")], REMOTE, 403),
            ("the token twice", [("X-VYN-Launch", TOKEN)] * 2, REMOTE, 403),
            ("the token in upper case", [("X-VYN-Launch", TOKEN.upper())], REMOTE, 403),
        ]
        for what, launch, page, reset_status in cases:
            with self.subTest(what):
                [(status, _, body)] = self.exchange(request("GET", "/", launch + stamps))
                self.assertEqual(status, 200)
                self.assertEqual(locality(body), page)
                [(status, _, _)] = self.exchange(
                    request("POST", "/api/password/reset-local", launch + stamps, RESET))
                self.assertEqual(status, reset_status)

    def test_a_request_after_a_vouched_one_on_the_same_connection_is_checked_again(self):
        # What a back-end that leaves a body unread would take for a second request:
        # stamps the client wrote, without the launch token the launcher adds.
        smuggled = request("POST", "/api/password/reset-local",
                           [("X-VYN-Local", "1"), ("X-VYN-Key-OK", "1")], RESET)
        vouched = request("GET", "/", [("X-VYN-Launch", TOKEN), ("X-VYN-Local", "1")])
        answers = self.exchange(vouched, smuggled,
                                request("GET", "/", [("X-VYN-Local", "1")]))
        self.assertEqual(locality(answers[0][2]), LOCAL)
        self.assertEqual(answers[1][0], 403)
        self.assertEqual(locality(answers[2][2]), REMOTE)

    def test_readiness_answers_only_the_launch_token(self):
        for launch, status, server in [([("X-VYN-Launch", TOKEN)], 200, "VYNInvoice"),
                                       ([], 403, "standin"),
                                       ([("X-VYN-Launch", TOKEN[::-1])], 403, "standin")]:
            with self.subTest(launch=launch):
                [(got, headers, _)] = self.exchange(request("GET", "/api/state", launch))
                self.assertEqual(got, status)
                self.assertTrue(headers["Server"].startswith(server), headers["Server"])


if __name__ == "__main__":
    unittest.main()
