"""The start page at "/" and what it demonstrates: the caller's locality, a
clock streamed as an event stream, and a download."""

import datetime
import html
import pathlib
import time

_PAGE = pathlib.Path(__file__).resolve().parent.parent / "pages" / "start.html"

# Sent ahead of the demo download so the browser has it as a file, not a page.
_DOWNLOAD_NAME = "vyn-invoices-demo.csv"


def _fill(template, values):
    for name, value in values.items():
        template = template.replace("{{" + name + "}}", html.escape(value))
    return template


def register(routes, cfg, starts=None):
    template = _PAGE.read_text(encoding="utf-8")
    starts_text = "unknown" if starts is None else str(starts)

    def page(ex):
        local = ex.from_this_computer
        body = _fill(template, {
            "LOCALITY_CLASS": "local" if local else "remote",
            "LOCALITY": "this computer" if local else "another device on the network",
            "STARTS": starts_text,
        })
        ex.reply(200, body, "text/html; charset=utf-8", headers=[("Cache-Control", "no-store")])

    routes.add("/", page)
    routes.add("/events/clock", clock)
    routes.add("/download/" + _DOWNLOAD_NAME, download)


def clock(ex):
    """One event a second until the page goes away."""
    stream = ex.start_stream(200, "text/event-stream", headers=[("Cache-Control", "no-store")])
    if ex.command == "HEAD":
        stream.finish()
        return
    while True:
        now = datetime.datetime.now().strftime("%Y-%m-%d %H:%M:%S")
        stream.write(f"data: {now}\n\n".encode("ascii"))  # fails once the page is gone
        time.sleep(1)


def download(ex):
    lines = ["invoice,customer,issued,amount"]
    today = datetime.date.today()
    for number, (customer, amount) in enumerate(
            [("Alfa Trading", "1250.00"), ("Brad & Co", "310.50"), ("Carpați SRL", "89.99")],
            start=1):
        issued = (today - datetime.timedelta(days=7 * number)).isoformat()
        lines.append(f"F-{number:04d},{customer},{issued},{amount}")
    body = ("\n".join(lines) + "\n").encode("utf-8")
    ex.reply(200, body, "text/csv; charset=utf-8",
             headers=[("Content-Disposition", f'attachment; filename="{_DOWNLOAD_NAME}"')])
