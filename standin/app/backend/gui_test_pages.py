"""Pages for the launcher's desktop tests: each page tells the back-end what happened in
the window (it loaded, a dialog was answered, a file was chosen), and the tests read
those reports back. Served only with VYN_STANDIN_TEST=1.

    POST /gui/start?path=P     from now on "/" redirects to P (a test page); empty P
                               serves the start page again. VYN_STANDIN_GUI_START=P in
                               the environment sets it from the start, for the first
                               window
    POST /gui/report           a JSON object from a page; kept in arrival order
    GET  /gui/reports          every report so far, as a JSON list
    GET  /gui/attachment?name=N  "VYN attachment N\\n" as an attachment named N
    POST /gui/order?id=I&do=D[&arg=A]  an order for the live page I: "ping" (it reports
                               {"event": "pong", "arg"}), "go" (it goes to the address A)
                               or "print" (it calls print())
    GET  /gui/order?id=I       the oldest order for I not yet taken, or {} (the live page's
                               poll)
    GET  /gui/page/NAME        the pages below; each reports {"event": "load", "page",
                               "href", "top"} when it has loaded
        plain                  nothing more
        dialog?kind=K[&default=D]  alert, confirm or prompt on load; reports
                               {"event": "answer", "kind", "answer"}
        opener?target=U        a click anywhere opens U with window.open; reports
                               {"event": "opened", "handle_is_null"}
        printable              a click anywhere calls print()
        printframe             a sub-frame at printable?id=7#top filling the page
        download?name=N        a click anywhere follows a link to the attachment N
        links?target=U&frame=F  a sub-frame loading F, and a link to U that a click
                               anywhere follows
        fileinput              a click anywhere opens the file input (several files);
                               reports {"event": "files", "names"} when files are chosen
        live?id=I              asks for its orders every 100 ms with fetch from a timer, so
                               a pong shows that its script, timers and requests still run;
                               holds the start page's event stream open, as the
                               application's pages do; a click anywhere opens the file
                               input, like fileinput
        Any page with hold=S (at most 10) is answered only after S seconds, so that a
        test can act while the window's first page is still on its way.
"""

import json
import os
import threading
import time
import urllib.parse

_lock = threading.Lock()
_reports = []
_orders = {}
_start = {"path": ""}

# A page's script; PAGE and QUERY are filled in as JSON. Every page reports its load.
_SCRIPT = """
var PAGE = %(page)s, QUERY = %(query)s;
function report(o) {
  o.page = PAGE;
  return fetch('/gui/report', {method: 'POST', headers: {'Content-Type': 'application/json'},
                               body: JSON.stringify(o)});
}
window.addEventListener('load', function () {
  report({event: 'load', href: location.href, top: window === window.top}).then(function () {
    if (window.afterLoad) window.afterLoad();
  });
});
"""

# One control that fills the window, so a click anywhere in it lands there.
_FILL = "position:fixed;inset:0;width:100%;height:100%;margin:0;border:0;font-size:28px"

_PAGES = {
    "plain": "<h1>Plain test page</h1>",
    "dialog": """<h1>Dialog test page</h1><script>
window.afterLoad = function () {
  var kind = QUERY.kind, answer;
  if (kind === 'alert') { alert('Hello from the page'); answer = 'closed'; }
  else if (kind === 'confirm') answer = confirm('Proceed?');
  else if ('default' in QUERY) answer = prompt('Your name?', QUERY['default']);
  else answer = prompt('Your name?');
  report({event: 'answer', kind: kind, answer: answer});
};</script>""",
    "opener": """<button id="go" style="{fill}">Open</button><script>
document.getElementById('go').onclick = function () {
  var handle = window.open(QUERY.target);
  report({event: 'opened', handle_is_null: handle === null});
};</script>""",
    "printable": """<button id="go" style="{fill}">Print</button><script>
document.getElementById('go').onclick = function () { window.print(); };</script>""",
    "printframe": """<iframe src="/gui/page/printable?id=7#top" style="{fill}"></iframe>""",
    "download": """<a id="go" style="{fill};display:block" href="/gui/attachment?name={name}">Get
the attachment</a>""",
    "links": """<iframe id="frame" style="width:200px;height:100px"></iframe>
<a id="go" style="{fill};display:block;top:120px">Follow the link</a><script>
document.getElementById('frame').src = QUERY.frame;
document.getElementById('go').href = QUERY.target;</script>""",
    "live": """<input id="files" type="file" multiple style="{fill}"><script>
new EventSource('/events/clock');
setInterval(function () {
  fetch('/gui/order?id=' + encodeURIComponent(QUERY.id), {cache: 'no-store'})
    .then(function (answer) { return answer.json(); })
    .then(function (order) {
      if (order.do === 'ping') report({event: 'pong', id: QUERY.id, arg: order.arg});
      else if (order.do === 'go') location.assign(order.arg);
      else if (order.do === 'print') window.print();
    });
}, 100);</script>""",
    "fileinput": """<input id="files" type="file" multiple style="{fill}"><script>
document.getElementById('files').onchange = function () {
  var names = [];
  for (var i = 0; i < this.files.length; i++) names.push(this.files[i].name);
  report({event: 'files', names: names});
};</script>""",
}


def _json_for_script(value):
    """JSON that cannot end the script element it stands in."""
    return json.dumps(value).replace("<", "\\u003c").replace(">", "\\u003e").replace("&", "\\u0026")


def _page(ex):
    name = urllib.parse.urlsplit(ex.raw_target).path[len("/gui/page/"):]
    body = _PAGES.get(name)
    if body is None:
        ex.reply_json(404, {"error": "no such test page"})
        return
    query = {key: values[0] for key, values in ex.query.items()}
    try:
        hold = min(max(float(query.get("hold", "0")), 0.0), 10.0)
    except ValueError:
        hold = 0.0
    time.sleep(hold)
    attachment = urllib.parse.quote(query.get("name", "attachment.txt"), safe="")
    html = ("<!doctype html><html><head><meta charset='utf-8'><title>Test %s</title><script>%s"
            "</script></head><body>%s</body></html>") % (
        name, _SCRIPT % {"page": _json_for_script(name), "query": _json_for_script(query)},
        body.replace("{fill}", _FILL).replace("{name}", attachment))
    ex.reply(200, html, "text/html; charset=utf-8", headers=[("Cache-Control", "no-store")])


def _report(ex):
    body = b"".join(ex.body_pieces())
    try:
        value = json.loads(body.decode("utf-8"))
    except (UnicodeDecodeError, ValueError):
        ex.reply_json(400, {"error": "a report is a JSON object"})
        return
    if not isinstance(value, dict):
        ex.reply_json(400, {"error": "a report is a JSON object"})
        return
    with _lock:
        value["seq"] = len(_reports)
        _reports.append(value)
    ex.reply_json(200, {"ok": True})


def _reports_list(ex):
    with _lock:
        listed = list(_reports)
    ex.reply_json(200, listed, headers=[("Cache-Control", "no-store")])


def _set_start(ex):
    path = ex.query_value("path", "")
    if path and not path.startswith("/"):
        ex.reply_json(400, {"error": "the start path begins with /"})
        return
    with _lock:
        _start["path"] = path
    ex.reply_json(200, {"start": path})


def _order(ex):
    page = ex.query_value("id", "")
    if ex.command == "POST":
        order = {"do": ex.query_value("do", ""), "arg": ex.query_value("arg", "")}
        if order["do"] not in ("ping", "go", "print"):
            ex.reply_json(400, {"error": "an order is ping, go or print"})
            return
        with _lock:
            _orders.setdefault(page, []).append(order)
        ex.reply_json(200, order)
        return
    with _lock:
        waiting = _orders.get(page, [])
        order = waiting.pop(0) if waiting else {}
    ex.reply_json(200, order, headers=[("Cache-Control", "no-store")])


def _attachment(ex):
    name = ex.query_value("name", "attachment.txt")
    quoted = urllib.parse.quote(name, safe="")
    ex.reply(200, "VYN attachment %s\n" % name, "application/octet-stream",
             headers=[("Content-Disposition", "attachment; filename*=UTF-8''%s" % quoted),
                      ("Cache-Control", "no-store")])


def register(routes, cfg):
    start_page = routes.find("/")
    first = os.environ.get("VYN_STANDIN_GUI_START", "")
    if first.startswith("/"):
        _start["path"] = first

    def start(ex):
        with _lock:
            path = _start["path"]
        if path:
            ex.reply(302, "", headers=[("Location", path), ("Cache-Control", "no-store")])
        elif start_page is not None:
            start_page[0](ex)
        else:
            ex.reply_json(404, {"error": "not found"})

    routes.add("/", start)
    routes.add("/gui/start", _set_start, methods=("POST",))
    routes.add("/gui/report", _report, methods=("POST",))
    routes.add("/gui/reports", _reports_list)
    routes.add("/gui/attachment", _attachment)
    routes.add("/gui/order", _order, methods=("GET", "POST"))
    routes.add_prefix("/gui/page/", _page, methods=("GET", "HEAD"))
