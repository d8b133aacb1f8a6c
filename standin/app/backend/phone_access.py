"""The phone-access settings screen: it reads the launcher's /__lan from the
local window, turns phone access on and off, makes a new pairing code, and shows
each pairing link with a QR code for the phone's camera.

The launcher answers /__lan only to callers on this computer and takes a change
only with the header X-VYN: 1, which a page of another site cannot send."""

import pathlib

from . import qr_code
from .web import BadRequest

_PAGE = pathlib.Path(__file__).resolve().parent.parent / "pages" / "phone_access.html"

PAGE_PATH = "/settings/phone-access"
QR_PATH = PAGE_PATH + "/qr.svg"


def register(routes, cfg):
    page = _PAGE.read_bytes()

    def settings(ex):
        ex.reply(200, page, "text/html; charset=utf-8", headers=[("Cache-Control", "no-store")])

    routes.add(PAGE_PATH, settings)
    routes.add(QR_PATH, qr)


def qr(ex):
    """GET ?text=…: the QR code of that text as SVG."""
    text = ex.query_value("text")
    if not text:
        raise BadRequest("text is required")
    try:
        image = qr_code.svg(text)
    except qr_code.TooLong as error:
        raise BadRequest(str(error)) from None
    ex.reply(200, image.encode("utf-8"), "image/svg+xml",
             headers=[("Cache-Control", "no-store"), ("X-Content-Type-Options", "nosniff")])
