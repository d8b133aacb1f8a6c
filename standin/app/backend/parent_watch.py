"""Ends the back-end once the launcher that started it is gone. The launcher
kills the back-end when it quits normally, but not when it is itself killed."""

import os
import sys
import threading
import time


def _alive(pid, parent_at_start):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass  # it exists, under another user
    # A killed launcher that nobody has reaped yet still answers the signal test;
    # once it has died, this process has a new parent.
    if parent_at_start == pid and os.getppid() != pid:
        return False
    return True


def start(pid, on_gone):
    if pid is None or pid <= 0:
        print("VYN_PARENT_PID is not set; not watching the launcher", file=sys.stderr)
        return
    parent_at_start = os.getppid()

    def watch():
        while _alive(pid, parent_at_start):
            time.sleep(1)
        print(f"the launcher (pid {pid}) is gone; stopping", file=sys.stderr)
        on_gone()

    threading.Thread(target=watch, name="parent-watch", daemon=True).start()
