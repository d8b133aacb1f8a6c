"""What the launcher hands the back-end: the command line and the environment."""

import argparse
import dataclasses
import os
import sys
import time

# The readiness answer the launcher waits for begins with these ten characters.
APP_SERVER_HEADER = "VYNInvoice/1.1 (stand-in)"
# Every other answer carries this one, so that only a request with the launch
# token can make the back-end look like the application.
PLAIN_SERVER_HEADER = "standin/1.1"


@dataclasses.dataclass(frozen=True)
class Config:
    host: str
    port: int
    db_path: str
    parent_pid: int | None
    launch_token: str
    cookie_port: str
    base_url: str
    # Test switches (see run.py).
    state_server_header: str
    state_status: int
    never_ready: bool
    test_endpoints: bool
    ready_delay: float
    ready_file: str
    exit_at_once: int | None
    exit_after_ready: int | None
    # When the back-end first counts as ready, by time.monotonic(); 0: at once.
    ready_at: float = 0.0


def _int_or_none(text):
    try:
        return int(text)
    except (TypeError, ValueError):
        return None


def _ready_at(seconds):
    try:
        delay = float(seconds)
    except (TypeError, ValueError):
        return 0.0
    return time.monotonic() + delay if delay > 0 else 0.0


def _seconds(text):
    try:
        return max(0.0, float(text))
    except (TypeError, ValueError):
        return 0.0


def load(argv=None, environ=None):
    """Reads the command line and environment; exits with a usage error when the
    command line is unusable."""
    environ = os.environ if environ is None else environ
    parser = argparse.ArgumentParser(description="VYN Invoice stand-in back-end")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    args = parser.parse_args(argv)

    state_status = _int_or_none(environ.get("VYN_STANDIN_STATE_STATUS")) or 200
    if not 200 <= state_status <= 599:
        print(f"VYN_STANDIN_STATE_STATUS {state_status} ignored", file=sys.stderr)
        state_status = 200

    return Config(
        host=args.host,
        port=args.port,
        db_path=environ.get("VYN_DB", ""),
        parent_pid=_int_or_none(environ.get("VYN_PARENT_PID")),
        launch_token=environ.get("VYN_LAUNCH_TOKEN", ""),
        cookie_port=environ.get("VYN_COOKIE_PORT", ""),
        base_url=environ.get("VYN_BASE_URL", ""),
        state_server_header=environ.get("VYN_STANDIN_SERVER", APP_SERVER_HEADER),
        state_status=state_status,
        never_ready=environ.get("VYN_STANDIN_NEVER_READY", "") == "1",
        test_endpoints=environ.get("VYN_STANDIN_TEST", "") == "1",
        ready_at=_ready_at(environ.get("VYN_STANDIN_READY_AFTER")),
        ready_delay=_seconds(environ.get("VYN_STANDIN_READY_DELAY")),
        ready_file=environ.get("VYN_STANDIN_READY_FILE", ""),
        exit_at_once=_int_or_none(environ.get("VYN_STANDIN_EXIT")),
        exit_after_ready=_int_or_none(environ.get("VYN_STANDIN_EXIT_AFTER_READY")),
    )
