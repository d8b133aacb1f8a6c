"""A desktop of its own for each test: an X server (Xvfb) and a D-Bus session, a home and
XDG folders in a temporary directory, the launcher started on a port the system picks
(read back from its journal) with the stand-in back-end's test pages, and xdotool to act
as a person would. Every wait is on a condition and bounded, and every process started
here is killed at the end, also on failure."""

import contextlib
import hashlib
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import urllib.error
import urllib.request

SCREEN_WIDTH, SCREEN_HEIGHT = 1920, 1200
TITLE = "VYN Invoice"
# Generous: WebKit's first start on a busy two-core machine is slow.
START_LIMIT = 60
STEP_LIMIT = 20


class Failure(AssertionError):
    pass


def wait_for(what, probe, limit=STEP_LIMIT, pause=0.1):
    """Polls probe() until it returns something true, at most `limit` seconds."""
    deadline = time.monotonic() + limit
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {limit}s waiting for {what}")
        time.sleep(pause)


# How long something that must not happen gets to show that it does, where nothing
# marks the moment it would have happened by: a window or an alert maps within a few
# frames once the launcher has decided on it.
NOT_COMING = 0.5


def check_stays(message, probe, limit=NOT_COMING):
    """Fails with `message` as soon as probe() is false within `limit` seconds."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if not probe():
            raise Failure(message)
        time.sleep(0.05)
    if not probe():
        raise Failure(message)


# A GLib message of level warning or critical, as GLib prints it:
# "(name:pid): Domain-CRITICAL **: time: text", or "** (name:pid): WARNING **: ..." for
# a message without a domain. Each is a call made on the wrong object or at the wrong
# time, unless it is one of the desktop's own below.
_GLIB_COMPLAINT = re.compile(r"(?:-|\b)(?:CRITICAL|WARNING) \*\*")
# What the test desktops do to the launcher and it cannot help, each as the parts of the
# line that must all be there:
ENVIRONMENT_WARNINGS = (
    # no system bus under Xvfb (GTK's printing and WebKit look for one)
    ("WARNING **", "Couldn't connect to D-Bus system bus"),
    # a web process starting just as the display_lost case ends the X server
    ("(WebKitWebProcess:", "Gtk-WARNING **", "cannot open display"),
)


def glib_complaints(text):
    """The GLib warnings and criticals in a launcher's output that are not the desktop's."""
    return [line for line in text.splitlines() if _GLIB_COMPLAINT.search(line)
            and not any(all(part in line for part in allowed)
                        for allowed in ENVIRONMENT_WARNINGS)]


_STARTED = re.compile(r"\] app started on http://127\.0\.0\.1:(\d+)$")


def _kill_group(process):
    if process is None or process.poll() is not None:
        return
    with contextlib.suppress(ProcessLookupError, PermissionError):
        os.killpg(process.pid, signal.SIGKILL)
    with contextlib.suppress(subprocess.TimeoutExpired):
        process.wait(timeout=10)


class Launcher:
    def __init__(self, desktop, process, user_dir, journal_start, log_dir):
        self.desktop = desktop
        self.process = process
        self.user_dir = user_dir
        self.journal_start = journal_start  # lines of the journal before this start
        self.log_dir = log_dir
        self.backend_pid = None
        self._port = None

    @property
    def port(self):
        """The public port, from this start's journal line once it serves; None before."""
        if self._port is None:
            for line in _journal_lines(self.user_dir)[self.journal_start:]:
                found = _STARTED.search(line)
                if found:
                    self._port = int(found.group(1))
        return self._port

    def wait_port(self, limit=START_LIMIT):
        return wait_for("the launcher to journal its address",
                        lambda: self.port or self.desktop._ended(self), limit)

    @property
    def base(self):
        return f"http://127.0.0.1:{self.port}"

    def get(self, path, limit=5):
        with urllib.request.urlopen(self.base + path, timeout=limit) as answer:
            return answer.read()

    def post(self, path):
        request = urllib.request.Request(self.base + path, data=b"", method="POST")
        with urllib.request.urlopen(request, timeout=5) as answer:
            return answer.read()

    def serving(self):
        if self.port is None:
            return False
        try:
            return self.get("/__ping", limit=2) is not None
        except (urllib.error.URLError, OSError):
            return False

    def set_start(self, path):
        """Windows that open on the start address show this test page from now on."""
        self.post("/gui/start?path=" + urllib.request.quote(path, safe=""))

    def reports(self):
        return json.loads(self.get("/gui/reports"))

    def wait_report(self, what, match, after=-1, limit=STEP_LIMIT):
        """The first report past sequence number `after` for which match(report) holds."""
        def probe():
            for report in self.reports():
                if report["seq"] > after and match(report):
                    return report
            return None
        return wait_for(what, probe, limit)

    def last_seq(self):
        reports = self.reports()
        return reports[-1]["seq"] if reports else -1

    def remember_backend(self):
        self.backend_pid = json.loads(self.get("/backend-info"))["pid"]
        return self.backend_pid

    def _no_tooltips(self, found):
        # A page's tooltip (over a file input, say) is a window of the launcher's too, with
        # the application's name for its title, as a main window has.
        return [w for w in found if "_NET_WM_WINDOW_TYPE_TOOLTIP"
                not in self.desktop.property(w, "_NET_WM_WINDOW_TYPE")]

    def windows(self):
        """The launcher's visible main windows, by their fixed title."""
        return self._no_tooltips(self.desktop.search(
            "--all", "--onlyvisible", "--pid", str(self.process.pid), "--name", f"^{TITLE}$"))

    def all_windows(self):
        """Every visible window of the launcher: main windows and dialogs."""
        return self._no_tooltips(self.desktop.search("--all", "--onlyvisible", "--pid",
                                                     str(self.process.pid)))

    def wait_windows(self, count, limit=STEP_LIMIT):
        """The main windows, once there are exactly `count` of them."""
        def probe():
            found = self.windows()
            return (found or [None]) if len(found) == count else None
        return [w for w in wait_for(f"{count} main window(s)", probe, limit) if w is not None]

    def wait_dialog(self, limit=STEP_LIMIT):
        """A visible window of the launcher that is not a main window."""
        def probe():
            mains = set(self.windows())
            others = [w for w in self.all_windows() if w not in mains]
            return others[-1] if others else None
        return wait_for("a dialog", probe, limit)

    def wait_no_dialog(self, limit=STEP_LIMIT):
        wait_for("the dialog to close",
                 lambda: set(self.all_windows()) == set(self.windows()), limit)

    def wait_exit(self, limit=STEP_LIMIT):
        try:
            return self.process.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            raise Failure(f"the launcher did not end within {limit}s") from None

    def journal(self):
        path = os.path.join(self.user_dir, "jurnal.txt")
        with open(path, encoding="utf-8") as journal:
            return journal.read().splitlines()

    def kill(self):
        _kill_group(self.process)
        if self.backend_pid:
            with contextlib.suppress(ProcessLookupError):
                os.kill(self.backend_pid, signal.SIGKILL)


def _journal_lines(user_dir):
    try:
        with open(os.path.join(user_dir, "jurnal.txt"), encoding="utf-8",
                  errors="replace") as journal:
            return journal.read().splitlines()
    except FileNotFoundError:
        return []


class RootMessages:
    """xev on the root window: each line it prints, with the moment it was read."""

    def __init__(self, desktop):
        self.lines = []
        self.process = subprocess.Popen(
            # Line-buffered: into a pipe, xev's output would wait for a full buffer.
            ["stdbuf", "-oL", "xev", "-root", "-event", "property"], env=desktop.environment(),
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace",
            bufsize=1, start_new_session=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append((time.monotonic(), line))

    def times(self, word):
        """When the lines naming `word` were read."""
        return [moment for moment, line in list(self.lines) if word in line]


class Desktop:
    """Use as a context manager; everything it started is ended on leaving it."""

    def __init__(self, binary, output_dir, display=True, screen=(SCREEN_WIDTH, SCREEN_HEIGHT)):
        self.binary = binary
        self.output_dir = output_dir
        self.with_display = display
        self.screen = screen
        self.root = tempfile.mkdtemp(prefix="vyn-gui-")
        self.home = self._dir("home")
        self.user_dir = self._dir("user")
        self.state_home = self._dir("state")
        self.config_home = self._dir("config")
        self.data_home = self._dir("data")
        self.runtime_dir = self._dir("runtime", mode=0o700)
        self.downloads = self._dir("home/Downloads")
        self.xvfb = None
        self.bus = None
        self.launchers = []
        self.watchers = []
        self.display = None
        self.bus_address = None
        self.opened_urls_file = os.path.join(self.root, "opened-urls.txt")

    def _dir(self, name, mode=0o755):
        path = os.path.join(self.root, name)
        os.makedirs(path, mode=mode, exist_ok=True)
        return path

    # --- set-up and tear-down

    def __enter__(self):
        try:
            self._install_recording_browser()
            if self.with_display:
                self._start_xvfb()
                self._start_bus()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *failure):
        self.close()
        return False

    def close(self):
        for launcher in self.launchers:
            launcher.kill()
        for watcher in self.watchers:
            _kill_group(watcher)
        _kill_group(self.bus)
        _kill_group(self.xvfb)
        shutil.rmtree(self.root, ignore_errors=True)

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{self.screen[0]}x{self.screen[1]}x24", "-nolisten", "tcp",
             # The server would start afresh whenever its last client leaves, refusing
             # the clients that come meanwhile.
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + STEP_LIMIT
        with os.fdopen(read_end, "rb", buffering=0) as reader:
            os.set_blocking(reader.fileno(), False)
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or self.xvfb.poll() is not None:
                    raise Failure("Xvfb did not start")
                try:
                    number += reader.read(16) or b""
                except BlockingIOError:
                    time.sleep(0.05)
        self.display = ":" + number.decode().strip()

    def _start_bus(self):
        # With this desktop's environment, so that the services the bus starts keep to it:
        # the accessibility bus, which the web processes ask for, has its socket in this
        # desktop's runtime folder, not in one folder that every test desktop shares.
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
             "--address=unix:path=" + os.path.join(self.runtime_dir, "bus")],
            env=self.environment(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            start_new_session=True)
        line = wait_for("the D-Bus session", lambda: self.bus.stdout.readline(), STEP_LIMIT)
        self.bus_address = line.decode().strip()

    def _install_recording_browser(self):
        """The desktop's default web browser, for this test only: a script that writes down
        the addresses it is given, and opens nothing."""
        script = os.path.join(self.root, "record-url")
        with open(script, "w", encoding="utf-8") as out:
            out.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + self.opened_urls_file + "'\n")
        os.chmod(script, 0o755)
        applications = self._dir("data/applications")
        with open(os.path.join(applications, "vyn-test-browser.desktop"), "w") as entry:
            entry.write("[Desktop Entry]\nType=Application\nName=Recording browser\n"
                        f"Exec={script} %u\nNoDisplay=true\n"
                        "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
        with open(os.path.join(self.config_home, "mimeapps.list"), "w") as defaults:
            defaults.write("[Default Applications]\n"
                           "x-scheme-handler/http=vyn-test-browser.desktop\n"
                           "x-scheme-handler/https=vyn-test-browser.desktop\n")
        with open(os.path.join(self.config_home, "user-dirs.dirs"), "w") as dirs:
            dirs.write(f'XDG_DOWNLOAD_DIR="{self.downloads}"\n')
        # A still caret and no animations: a dialog's picture then stops changing once it
        # is drawn, which is what wait_drawn() waits for.
        with open(os.path.join(self._dir("config/gtk-3.0"), "settings.ini"), "w") as gtk:
            gtk.write("[Settings]\ngtk-cursor-blink=false\ngtk-enable-animations=false\n")

    def opened_urls(self):
        try:
            with open(self.opened_urls_file, encoding="utf-8") as opened:
                return opened.read().splitlines()
        except FileNotFoundError:
            return []

    # --- the launcher

    def environment(self, **extra):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "LANG": "C.UTF-8",
            "XDG_STATE_HOME": self.state_home,
            "XDG_CONFIG_HOME": self.config_home,
            "XDG_DATA_HOME": self.data_home,
            "XDG_CACHE_HOME": self._dir("cache"),
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "VYN_USERDIR": self.user_dir,
            # The system picks the port; each start journals it.
            "VYN_PORT": "0",
            "VYN_STANDIN_TEST": "1",
            # No accessibility bus: nothing of it is needed, and it would outlive the test.
            "NO_AT_BRIDGE": "1",
        }
        if self.display:
            env["DISPLAY"] = self.display
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        env.update(extra)
        return {k: v for k, v in env.items() if v is not None}

    def start(self, wait_window=True, first_page="/gui/page/plain", **extra):
        """Starts a launcher; with `wait_window`, returns once its first window shows and,
        when `first_page` names a test page, that page has loaded there."""
        if first_page:
            extra.setdefault("VYN_STANDIN_GUI_START", first_page)
        index = len(self.launchers)
        journal_start = len(_journal_lines(extra.get("VYN_USERDIR", self.user_dir)))
        log_dir = self._dir(f"launcher-{index}")
        process = subprocess.Popen(
            [self.binary], env=self.environment(**extra), cwd=self.home,
            stdout=open(os.path.join(log_dir, "stdout"), "wb"),
            stderr=open(os.path.join(log_dir, "stderr"), "wb"),
            stdin=subprocess.DEVNULL, start_new_session=True)
        user_dir = extra.get("VYN_USERDIR", self.user_dir)
        launcher = Launcher(self, process, user_dir, journal_start, log_dir)
        self.launchers.append(launcher)
        if wait_window:
            wait_for("the launcher to serve", lambda: launcher.serving() or
                     self._ended(launcher), START_LIMIT)
            launcher.remember_backend()
            launcher.wait_windows(1, START_LIMIT)
            if first_page:
                name = first_page.split("?")[0].split("/")[-1]
                launcher.wait_report("the first window's page", lambda r: r["event"] == "load"
                                     and r["page"] == name, limit=START_LIMIT)
        return launcher

    def _ended(self, launcher):
        if launcher.process.poll() is not None:
            raise Failure(f"the launcher ended early with status {launcher.process.returncode}: "
                          + self.log(launcher, "stderr")[-2000:])
        return False

    def check_quiet(self):
        """Fails when any launcher of this desktop printed a GLib warning or critical."""
        for launcher in self.launchers:
            complaints = glib_complaints(self.log(launcher, "stderr"))
            if complaints:
                raise Failure(f"launcher {launcher.process.pid} reported "
                              f"{len(complaints)} GLib warning(s) or critical(s), the first: "
                              + "\n".join(complaints[:5]))

    def log(self, launcher, name):
        with open(os.path.join(launcher.log_dir, name), encoding="utf-8",
                  errors="replace") as log:
            return log.read()

    # --- acting as a person: xdotool on this desktop's display

    def xdotool(self, *args, limit=15):
        result = subprocess.run(["xdotool", *args], env=self.environment(), capture_output=True,
                                timeout=limit, text=True)
        return result.stdout

    def search(self, *criteria):
        return [int(w) for w in self.xdotool("search", *criteria).split()]

    def geometry(self, window):
        values = {}
        for line in self.xdotool("getwindowgeometry", "--shell", str(window)).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.lstrip("-").isdigit() else value
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", str(window))

    def key(self, *keys, window=None):
        if window is not None:
            self.focus(window)
        self.xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "20", text)

    def click_centre(self, window):
        x, y, width, height = self.geometry(window)
        self.focus(window)
        # Not --sync: that waits for the pointer to move, and it may be there already. The
        # server takes the move before the click all the same.
        self.xdotool("mousemove", str(x + width // 2), str(y + height // 2))
        self.xdotool("click", "1")

    def picture(self, window):
        """A digest of what the window shows now; None when it can't be had (a window that
        is going away can leave import waiting)."""
        try:
            shot = subprocess.run(["import", "-window", str(window), "rgb:-"],
                                  env=self.environment(), capture_output=True, timeout=5)
        except subprocess.TimeoutExpired:
            return None
        return hashlib.sha1(shot.stdout).digest() if shot.returncode == 0 else None

    def wait_drawn(self, window, what, unlike=None, limit=STEP_LIMIT):
        """Waits until the window's picture is no longer `unlike` and has stopped changing:
        a dialog that fills itself in after it shows (a folder's files, the printers, a
        field's completion) takes keys only then. Returns the picture."""
        seen = []

        def settled():
            seen.append(self.picture(window))
            last = seen[-3:]
            return (len(last) == 3 and last[0] is not None and last[0] != unlike
                    and last.count(last[0]) == 3 and last[0])
        return wait_for(what, settled, limit, pause=0.05)

    def focused(self):
        return int(self.xdotool("getwindowfocus", "-f").strip() or 0)

    def screenshot(self, window, name):
        os.makedirs(self.output_dir, exist_ok=True)
        path = os.path.join(self.output_dir, name)
        subprocess.run(["import", "-window", str(window), path], env=self.environment(),
                       check=True, timeout=30, capture_output=True)
        return path

    def watch_root_messages(self):
        """Starts recording the client messages sent to the root window (the desktop's
        start-up notifications among them); returns a RootMessages once it listens."""
        messages = RootMessages(self)
        self.watchers.append(messages.process)
        def marked():
            # A change of a property of the root window, until xev reports one.
            subprocess.run(["xprop", "-root", "-f", "VYN_TEST_MARK", "8s", "-set",
                            "VYN_TEST_MARK", "1"], env=self.environment(), check=True, timeout=10)
            return messages.times("VYN_TEST_MARK")
        try:
            wait_for("xev to listen on the root window", marked, pause=0.2)
        except Failure as failure:
            raise Failure(f"{failure} (xev: status {messages.process.poll()}, "
                          f"{len(messages.lines)} lines: {messages.lines[-3:]!r})") from None
        return messages

    def property(self, window, name):
        return subprocess.run(["xprop", "-id", str(window), name], env=self.environment(),
                              capture_output=True, text=True, timeout=10).stdout
