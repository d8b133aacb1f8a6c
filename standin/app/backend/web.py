"""The HTTP plumbing every feature shares: a route table, the request handler
with its answer helpers, and request bodies read piece by piece."""

import hmac
import http.client
import http.server
import json
import re
import sys
import traceback
import urllib.parse

from . import config

# Request bodies and answers move in pieces of this size, never whole.
PIECE = 64 * 1024


class BadRequest(Exception):
    """The request (its body, a parameter) cannot be used; answered with 400."""


class Routes:
    """Exact paths first, then the longest matching prefix. A route lists the
    methods it takes, or None for every method."""

    def __init__(self):
        self._exact = {}
        self._prefixes = []

    def add(self, path, handler, methods=("GET", "HEAD")):
        self._exact[path] = (handler, methods)

    def add_prefix(self, prefix, handler, methods=None):
        self._prefixes.append((prefix, handler, methods))
        self._prefixes.sort(key=lambda entry: len(entry[0]), reverse=True)

    def find(self, path):
        """Returns (handler, methods) or None."""
        if path in self._exact:
            return self._exact[path]
        for prefix, handler, methods in self._prefixes:
            if path.startswith(prefix):
                return handler, methods
        return None


class _UnclosableFile:
    """Lends the connection's input to the standard library's chunked-body
    reader, which closes its file at the end of the body; the connection must
    stay open for the next request."""

    def __init__(self, rfile):
        self._rfile = rfile

    def readline(self, limit=-1):
        return self._rfile.readline(limit)

    def read(self, size=-1):
        return self._rfile.read(size)

    def close(self):
        pass

    def flush(self):
        pass


class _BorrowedSocket:
    def __init__(self, rfile):
        self._rfile = rfile

    def makefile(self, mode):
        return _UnclosableFile(self._rfile)


class StreamWriter:
    """An answer written piece by piece; each write reaches the socket at once.
    Without a known length, HTTP/1.1 gets chunked encoding and HTTP/1.0 a closed
    connection at the end."""

    def __init__(self, exchange, chunked):
        self._exchange = exchange
        self._chunked = chunked
        self._head = exchange.command == "HEAD"

    def write(self, data):
        if self._head or not data:
            return
        out = self._exchange.wfile
        if self._chunked:
            out.write(b"%X\r\n%s\r\n" % (len(data), data))
        else:
            out.write(data)
        out.flush()

    def finish(self):
        if self._chunked and not self._head:
            self._exchange.wfile.write(b"0\r\n\r\n")
            self._exchange.wfile.flush()


def carries_launch_token(headers, token):
    """Whether the request carries exactly one X-VYN-Launch, holding the launch
    token; compared in constant time, so the answer's timing tells nothing of it."""
    offered = headers.get_all("X-VYN-Launch") or []
    if not token or len(offered) != 1:
        return False
    return hmac.compare_digest(offered[0].encode("utf-8", "surrogateescape"),
                               token.encode("utf-8", "surrogateescape"))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Set on the subclass that make_server builds.
    routes = None
    cfg = None
    # Set for each request from its X-VYN-Launch.
    from_launcher = False

    # --- what the features use ------------------------------------------------

    @property
    def raw_target(self):
        """The request target exactly as it stood in the request line."""
        words = self.requestline.split()
        return words[1] if len(words) >= 2 else ""

    @property
    def query(self):
        return urllib.parse.parse_qs(urllib.parse.urlsplit(self.raw_target).query)

    def query_value(self, name, default=None):
        values = self.query.get(name)
        return values[0] if values else default

    @property
    def from_this_computer(self):
        """The launcher stamps callers on this computer; a stamp without the launch
        token is anybody's claim."""
        return self.from_launcher and self.headers.get("X-VYN-Local") == "1"

    @property
    def key_checked(self):
        """The launcher has checked the installation key offered with this request."""
        return self.from_launcher and self.headers.get("X-VYN-Key-OK") == "1"

    def _begin(self, status, content_type, headers, server):
        self.send_response(status)
        self.send_header("Server", server)
        if content_type:
            self.send_header("Content-Type", content_type)
        for name, value in headers:
            self.send_header(name, value)
        self._answered = True

    def reply(self, status, body=b"", content_type="text/plain; charset=utf-8",
              headers=(), server=config.PLAIN_SERVER_HEADER):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self._begin(status, content_type, headers, server)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def reply_json(self, status, value, headers=(), server=config.PLAIN_SERVER_HEADER):
        body = (json.dumps(value, ensure_ascii=False) + "\n").encode("utf-8")
        self.reply(status, body, "application/json", headers, server)

    def start_stream(self, status, content_type, headers=(), length=None):
        """Sends the header of an answer whose body the caller writes in pieces;
        `length` is the body's size when known in advance."""
        self._begin(status, content_type, headers, config.PLAIN_SERVER_HEADER)
        chunked = length is None and self.request_version >= "HTTP/1.1"
        if length is not None:
            self.send_header("Content-Length", str(length))
        elif chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.flush()
        return StreamWriter(self, chunked)

    def body_pieces(self):
        """Yields the request body piece by piece, sized or chunked."""
        if self._body_state != "unread":
            return
        self._body_state = "reading"
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            reader = http.client.HTTPResponse(_BorrowedSocket(self.rfile))
            reader.chunked = True
            reader.chunk_left = None
            reader.length = None
            try:
                while piece := reader.read(PIECE):
                    yield piece
            except (http.client.HTTPException, ValueError) as error:
                self._body_state = "broken"
                raise BadRequest(f"bad chunked body: {error!r}") from error
        else:
            length_text = self.headers.get("Content-Length", "0").strip()
            if not length_text.isdigit():
                self._body_state = "broken"
                raise BadRequest(f"bad Content-Length {length_text!r}")
            left = int(length_text)
            while left > 0:
                piece = self.rfile.read(min(left, PIECE))
                if not piece:
                    self._body_state = "broken"
                    raise BadRequest("body ended early")
                left -= len(piece)
                yield piece
        self._body_state = "read"

    # --- plumbing -------------------------------------------------------------

    def log_request(self, code="-", size="-"):
        # The target without its query: pairing links and start addresses carry the
        # pairing token there, and server.log is no place for a secret.
        words = self.requestline.split()
        if len(words) >= 2:
            words[1] = re.split(r"[?#]", words[1], maxsplit=1)[0]
        self.log_message('"%s" %s %s', " ".join(words), str(code), str(size))

    def send_response(self, code, message=None):
        # Each answer names its own Server; the library's default would go out on
        # every answer, also on those that must not look like the application.
        self.log_request(code)
        self.send_response_only(code, message)
        self.send_header("Date", self.date_time_string())

    def _dispatch(self):
        self._body_state = "unread"
        self._answered = False
        # Read on every request, before any feature looks at a stamp: another program
        # on this computer can reach the private port and write any header, and a
        # request body that a back-end leaves unread arrives as a request of its own
        # that the launcher never saw; neither can carry the launch token.
        self.from_launcher = carries_launch_token(self.headers, self.cfg.launch_token)
        path = urllib.parse.urlsplit(self.raw_target).path
        route = self.routes.find(path)
        try:
            if route is None:
                self.reply_json(404, {"error": "not found"})
            elif route[1] is not None and self.command not in route[1]:
                self.reply_json(405, {"error": "method not allowed"},
                                headers=[("Allow", ", ".join(route[1]))])
            else:
                route[0](self)
            # Whatever the feature left of the body must go before the next request.
            for _ in self.body_pieces():
                pass
        except BadRequest as error:
            self.log_error("%s", error)
            self.close_connection = True
            if not self._answered:
                self.reply_json(400, {"error": str(error)})
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
        except Exception:  # a fault in a feature must not end the back-end
            traceback.print_exc(file=sys.stderr)
            self.close_connection = True
            if not self._answered:
                self.reply_json(500, {"error": "internal error"})
        if self._body_state == "broken":
            self.close_connection = True

    do_GET = do_HEAD = do_POST = do_PUT = do_DELETE = do_PATCH = do_OPTIONS = _dispatch


class Server(http.server.ThreadingHTTPServer):
    # An open event stream must not keep the back-end alive once it should end.
    daemon_threads = True


def make_server(cfg, routes):
    handler = type("AppHandler", (Handler,), {"routes": routes, "cfg": cfg})
    return Server((cfg.host, cfg.port), handler)
