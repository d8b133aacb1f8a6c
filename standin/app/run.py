"""VYN Invoice stand-in back-end: a small application server in the layout of the
real one, so the launcher can be built, run and tested without it.

    python/bin/python3 -B -E -s app/run.py --host 127.0.0.1 --port N

From the launcher's environment it reads VYN_DB (its database), VYN_PARENT_PID
(it ends when that process is gone), VYN_LAUNCH_TOKEN (only a request carrying
it in X-VYN-Launch gets the readiness answer and has its X-VYN-Local and
X-VYN-Key-OK believed; any other is served as a network caller's without a checked
key), VYN_COOKIE_PORT, VYN_BASE_URL.

Test switches, passed through the launcher's environment:
    VYN_STANDIN_TEST=1            serve the test endpoints:
        /echo...                  any method, any path under /echo: JSON of the method,
                                  the request target as sent, the headers as
                                  [name, value] pairs in order, body_length, body_sha256
        /stream?n=K&id=S          K event-stream pieces "data: piece i\\n\\n"; piece 0 at
                                  once, each later one only after GET /stream-next?id=S
                                  (a piece not asked for within 30 s breaks the stream)
        /blob?size=N[&chunked=1]  N bytes, byte i being i % 251
        POST /sink                reads the body (sized or chunked): JSON length, sha256
        /upgrade-echo             takes a WebSocket upgrade (101), then sends back every
                                  byte it receives until the client closes
        /backend-info             JSON pid, ppid, argv, cwd, env (VYN_*, PYTHON*) and
                                  environ_raw (those entries as the process got them)
    VYN_STANDIN_SERVER=text       the Server header of the readiness answer
                                  (default "VYNInvoice/1.1 (stand-in)")
    VYN_STANDIN_STATE_STATUS=N    the status of the readiness answer (default 200)
    VYN_STANDIN_NEVER_READY=1     /api/state answers 503 without the application's
                                  Server header, so the back-end never counts as ready
    VYN_STANDIN_READY_AFTER=S     /api/state answers so for the first S seconds after
                                  the back-end started, as a slow back-end would
    VYN_STANDIN_READY_FILE=P      /api/state answers so until the file P exists: a slow
                                  back-end whose end of starting a test chooses
    VYN_STANDIN_READY_DELAY=S     wait S seconds (after noting its start in the
                                  database) before listening: a slow start
    VYN_STANDIN_EXIT=N            end at once with exit status N: a broken installation
    VYN_STANDIN_EXIT_AFTER_READY=N  end with exit status N a moment after each
                                  readiness answer: a back-end that keeps dying
"""

import os
import sys
import time

from backend import (config, database, icons, parent_watch, password_reset, phone_access, readiness,
                     start_page, test_endpoints)
from backend.web import Routes, make_server


def build_routes(cfg, starts):
    routes = Routes()
    readiness.register(routes, cfg)
    icons.register(routes, cfg)
    start_page.register(routes, cfg, starts)
    password_reset.register(routes, cfg)
    phone_access.register(routes, cfg)
    if cfg.test_endpoints:
        test_endpoints.register(routes, cfg)
        from backend import gui_test_pages  # the desktop tests' pages (see that module)
        gui_test_pages.register(routes, cfg)
    return routes


def main():
    sys.stdout.reconfigure(line_buffering=True)
    cfg = config.load()
    if cfg.exit_at_once is not None:
        print(f"ending at once with status {cfg.exit_at_once} (VYN_STANDIN_EXIT)", file=sys.stderr)
        return cfg.exit_at_once
    starts = database.record_start(cfg.db_path)
    if cfg.ready_delay > 0:
        time.sleep(cfg.ready_delay)

    routes = build_routes(cfg, starts)
    try:
        server = make_server(cfg, routes)
    except OSError as error:
        print(f"cannot listen on {cfg.host}:{cfg.port}: {error}", file=sys.stderr)
        return 1
    print(f"VYN Invoice stand-in back-end (pid {os.getpid()}) listening on "
          f"http://{cfg.host}:{cfg.port}; database {cfg.db_path or 'none'}"
          f"{'; test endpoints on' if cfg.test_endpoints else ''}")
    parent_watch.start(cfg.parent_pid, server.shutdown)
    try:
        server.serve_forever(poll_interval=0.5)
    except KeyboardInterrupt:
        pass
    server.server_close()
    print("stand-in back-end stopped")
    return 0


if __name__ == "__main__":
    sys.exit(main())
