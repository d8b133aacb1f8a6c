"""The "forgot password" form and the pretend reset behind it.

The launcher lets POST /api/password/reset-local through only from this computer
and only with the installation key; it then marks the request with
X-VYN-Key-OK "1" beside the launch token. Any other program on this computer can
reach the private port directly, so the header counts only together with the
launch token, which only the launcher has."""

import hashlib
import pathlib
import secrets

from .web import BadRequest

_FORM = pathlib.Path(__file__).resolve().parent.parent / "pages" / "forgot_password.html"

# The launcher passes at most 8192 bytes; this only bounds a direct caller.
_BODY_LIMIT = 64 * 1024


def _read_body(ex):
    body = bytearray()
    for piece in ex.body_pieces():
        body += piece
        if len(body) > _BODY_LIMIT:
            raise BadRequest("body too large")
    return bytes(body)


def _received(ex, body):
    """What reached the back-end, for the launcher's integration tests."""
    return {
        "method": ex.command,
        "target": ex.raw_target,
        "headers": [[name, value] for name, value in ex.headers.items()],
        "body_length": len(body),
        "body_sha256": hashlib.sha256(body).hexdigest(),
    }


def _temporary_password():
    return "-".join(secrets.token_hex(2) for _ in range(3))


def reset(ex):
    body = _read_body(ex)
    if not ex.key_checked:
        ex.reply_json(403, {"error": "The password can be reset only through VYN Invoice "
                                     "on this computer, with the installation key."})
        return
    # A pretend reset: the stand-in has no accounts, so nothing is stored; the user
    # is shown the temporary password a real reset would set.
    answer = {
        "ok": True,
        "message": "The password has been reset. Sign in with the temporary password "
                   "and choose a new one.",
        "temporary_password": _temporary_password(),
    }
    if ex.cfg.test_endpoints:
        answer["received"] = _received(ex, body)
    ex.reply_json(200, answer, headers=[("Cache-Control", "no-store")])


def register(routes, cfg):
    form = _FORM.read_bytes()

    def page(ex):
        ex.reply(200, form, "text/html; charset=utf-8", headers=[("Cache-Control", "no-store")])

    routes.add("/forgot-password", page)
    routes.add("/api/password/reset-local", reset, methods=("POST",))
