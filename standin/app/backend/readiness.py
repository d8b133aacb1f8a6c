"""GET /api/state: the answer by which the launcher knows the application is up.

Only a request that carries the launch token gets the application's Server
header, so no other program on this computer can pass for the back-end's
readiness by asking it, and a stray process on the port cannot be mistaken for it."""

import os
import sys
import threading
import time

from . import config


def state(ex):
    cfg = ex.cfg
    if not ex.from_launcher:
        ex.reply_json(403, {"error": "forbidden"})
        return
    if (cfg.never_ready or time.monotonic() < cfg.ready_at
            or (cfg.ready_file and not os.path.exists(cfg.ready_file))):
        ex.reply_json(503, {"ready": False})
        return
    ex.reply_json(cfg.state_status, {"ready": True, "app": "VYN Invoice"},
                  headers=[("Cache-Control", "no-store")], server=cfg.state_server_header)
    if cfg.exit_after_ready is not None:
        # Long enough for the answer to leave, short enough to die before anything else.
        print(f"ending with status {cfg.exit_after_ready} (VYN_STANDIN_EXIT_AFTER_READY)",
              file=sys.stderr)
        threading.Timer(0.2, os._exit, (cfg.exit_after_ready,)).start()


def register(routes, cfg):
    routes.add("/api/state", state)
