"""The launcher on a real X desktop, driven as a person would drive it.

    python3 gui_tests.py LAUNCHER OUTPUT_DIR CASE

Each case gets a desktop of its own (desktop.py): Xvfb, a D-Bus session and temporary
folders; it fails with a message naming what did not happen in time."""

import contextlib
import os
import shutil
import signal
import subprocess
import sys
import time
import urllib.parse

from desktop import (SCREEN_HEIGHT, SCREEN_WIDTH, START_LIMIT, TITLE, Desktop, Failure,
                     check_stays, wait_for)

# The window's content is the web view at this size; the menu bar comes on top of it.
CONTENT_WIDTH, CONTENT_HEIGHT = 1440, 920
APP_ID = "com.vynsoft.VYNInvoice"
MIN_WIDTH, MIN_HEIGHT = 980, 640
CASCADE = 28


def check(condition, message):
    if not condition:
        raise Failure(message)


def open_window_on(launcher, desktop, page, parent=None):
    """Opens a new window (Control+N) on a test page; returns it and its load report."""
    # A search can come back empty while some other window is being destroyed; the
    # count to wait for is only right once the list holds the window(s) known to exist.
    def listed():
        found = set(launcher.windows())
        return found if found and (parent is None or parent in found) else None
    before = wait_for("the open windows to be listed", listed)
    after = launcher.last_seq()
    launcher.set_start(page)
    desktop.key("ctrl+n", window=parent or sorted(before)[-1])
    windows = launcher.wait_windows(len(before) + 1)
    window = next(w for w in windows if w not in before)
    name = page.split("?")[0].split("/")[-1]
    loaded = launcher.wait_report(f"{page} to load",
                                  lambda r: r["event"] == "load" and r["page"] == name, after)
    return window, loaded


# --- windows: placement, the remembered frame, the menu's keys, quitting

def case_windows(desktop):
    launcher = desktop.start(first_page=None)
    first = launcher.windows()[0]
    x, y, width, height = desktop.geometry(first)
    check(width == CONTENT_WIDTH and height >= CONTENT_HEIGHT,
          f"the first window is {width}x{height}, not {CONTENT_WIDTH} wide with a "
          f"{CONTENT_HEIGHT} high web view")
    check(abs(x - (SCREEN_WIDTH - width) // 2) <= 1 and abs(y - (SCREEN_HEIGHT - height) // 2) <= 1,
          f"with no saved frame the first window is not centred: at {x},{y} size {width}x{height}")
    hints = desktop.property(first, "WM_NORMAL_HINTS")
    check(f"minimum size: {MIN_WIDTH} by {MIN_HEIGHT}" in hints,
          "the window does not ask for its minimum size: " + hints)
    # For a person to look at: the start page once the web view has drawn it.
    wait_for("the start page to be drawn",
             lambda: _colours(desktop.screenshot(first, "main-window.png")) > 20, START_LIMIT,
             pause=1)

    second, loaded = open_window_on(launcher, desktop, "/gui/page/plain", first)
    check(desktop.xdotool("getwindowname", str(second)).strip() == TITLE,
          "the page's title replaced the window's")
    sx, sy, _, _ = desktop.geometry(second)
    check((sx, sy) == (x + CASCADE, y + CASCADE),
          f"the second window is at {sx},{sy}, not cascaded from {x},{y}")

    after = launcher.last_seq()
    desktop.key("ctrl+r", window=second)
    launcher.wait_report("Control+R to reload the page",
                         lambda r: r["event"] == "load" and r["page"] == "plain", after)

    desktop.key("ctrl+w", window=second)
    launcher.wait_windows(1)

    desktop.xdotool("windowmove", "--sync", str(first), "100", "60")
    state = os.path.join(desktop.state_home, "vyn-invoice", "VYNInvoiceMain.json")
    wait_for("the moved frame to be kept",
             lambda: os.path.exists(state) and '"x":100' in open(state).read())
    backend = launcher.backend_pid
    desktop.key("ctrl+q", window=first)
    check(launcher.wait_exit() == 0, "Quit did not end the launcher with status 0")
    wait_for("the back-end to be killed", lambda: not _alive(backend))
    check(_journal_count(launcher, "server oprit") == 1,
          "the back-end was not stopped exactly once: " + repr(launcher.journal()))

    again = desktop.start(first_page=None)
    restored = again.windows()[0]
    rx, ry, _, _ = desktop.geometry(restored)
    check((rx, ry) == (100, 60), f"the frame was not restored after relaunch: at {rx},{ry}")


def _colours(picture):
    """How many colours the web view shows: the part of the window under the menu bar,
    one colour until the page is drawn."""
    return int(subprocess.run(["convert", picture, "-gravity", "south", "-crop",
                               f"{CONTENT_WIDTH}x{CONTENT_HEIGHT - 40}+0+0", "+repage",
                               "-format", "%k", "info:"], capture_output=True, text=True,
                              timeout=30).stdout or 0)


def _journal_count(launcher, message):
    """How many journal lines carry exactly this message after their time and version."""
    return sum(1 for line in launcher.journal() if line.endswith("] " + message))


def _alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A killed child that nobody reaped yet is gone all the same.
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().split(")")[-1].split()[0] != "Z"
    except FileNotFoundError:
        return False


# --- one copy: a second start brings the first forward

def case_second_start(desktop):
    launcher = desktop.start()
    first = launcher.windows()[0]
    desktop.key("ctrl+w", window=first)
    launcher.wait_windows(0)
    check(launcher.process.poll() is None and launcher.serving(),
          "closing the last window ended the launcher")
    launcher.set_start("/gui/page/plain")
    after = launcher.last_seq()
    # On the first one's port, as a person's second start would ask for it.
    second = desktop.start(wait_window=False, VYN_PORT=str(launcher.port))
    check(second.wait_exit() == 0, "the second start did not end with status 0")
    # Linux has no Dock: the activation opens a window on the start page when none shows.
    launcher.wait_windows(1)
    launcher.wait_report("the reopened window's page",
                         lambda r: r["event"] == "load" and r["page"] == "plain", after)
    # With a window showing, a further start brings it forward and opens nothing.
    shown = launcher.windows()[0]
    third = desktop.start(wait_window=False, VYN_PORT=str(launcher.port))
    check(third.wait_exit() == 0, "the third start did not end with status 0")
    check_stays("activating a copy with a window opened another one",
                lambda: launcher.windows() == [shown])


# --- page dialogs

def case_dialogs(desktop):
    launcher = desktop.start()
    home = launcher.windows()[0]
    cases = [
        ("kind=alert", ["Return"], None, "closed"),
        ("kind=confirm", ["Return"], None, True),
        ("kind=confirm", ["Escape"], None, False),
        ("kind=prompt&default=Ana", ["Return"], None, "Ana"),
        ("kind=prompt", ["Return"], None, ""),
        ("kind=prompt&default=Ana", ["ctrl+a"], "Maria", "Maria"),
        ("kind=prompt&default=Ana", ["Escape"], None, None),
    ]
    for query, keys, typed, expected in cases:
        after = launcher.last_seq()
        window, _ = open_window_on(launcher, desktop, "/gui/page/dialog?" + query, home)
        dialog = launcher.wait_dialog()
        desktop.wait_drawn(dialog, "the dialog to be drawn")  # keys before are lost
        desktop.focus(dialog)
        desktop.key(*keys)
        if typed is not None:
            desktop.type(typed)
            desktop.key("Return")
        answer = launcher.wait_report(f"the answer to {query}",
                                      lambda r: r["event"] == "answer", after)
        check(answer["answer"] == expected,
              f"{query} answered {answer['answer']!r}, not {expected!r}")
        launcher.wait_no_dialog()
        desktop.key("ctrl+w", window=window)
        launcher.wait_windows(1)

    # A dialog blocks only its own window: the others stay usable meanwhile.
    window, _ = open_window_on(launcher, desktop, "/gui/page/dialog?kind=alert", home)
    dialog = launcher.wait_dialog()
    after = launcher.last_seq()
    launcher.set_start("/gui/page/plain")
    desktop.key("ctrl+r", window=home)
    launcher.wait_report("the other window to reload while the alert is open",
                         lambda r: r["event"] == "load" and r["page"] == "plain", after)
    desktop.wait_drawn(dialog, "the dialog to be drawn")  # keys before are lost
    desktop.focus(dialog)
    desktop.key("Return")
    launcher.wait_report("the alert's answer", lambda r: r["event"] == "answer", after)


# --- new windows, external addresses, printing from a sub-frame

def case_new_windows(desktop):
    launcher = desktop.start()
    home = launcher.windows()[0]

    opener, _ = open_window_on(launcher, desktop, "/gui/page/opener?target=/gui/page/plain", home)
    ox, oy, _, _ = desktop.geometry(opener)
    after = launcher.last_seq()
    desktop.click_centre(opener)
    opened = launcher.wait_report("window.open's result", lambda r: r["event"] == "opened", after)
    check(opened["handle_is_null"], "the page got a handle on the new window")
    loaded = launcher.wait_report("the new window's page",
                                  lambda r: r["event"] == "load" and r["page"] == "plain", after)
    check(loaded["top"], "the application page did not open as a window of its own")
    windows = launcher.wait_windows(3)
    newest = [w for w in windows if w not in (home, opener)][0]
    nx, ny, width, _ = desktop.geometry(newest)
    check((nx, ny, width) == (ox + CASCADE, oy + CASCADE, CONTENT_WIDTH),
          f"the page's window is at {nx},{ny} width {width}, not placed like any other")

    external = "http://example.invalid/vyn-test?x=1"
    browser, _ = open_window_on(launcher, desktop, "/gui/page/opener?target=" + external, home)
    count = len(launcher.windows())
    desktop.click_centre(browser)
    wait_for("the external address to reach the desktop's browser",
             lambda: external in desktop.opened_urls())
    check_stays("an external address opened a native window",
                lambda: len(launcher.windows()) == count)

    # A link in the main frame to an external address goes to the browser and the window
    # keeps its page; a sub-frame's external address loads inside the page instead.
    link = "http://example.invalid/vyn-link"
    inside = "http://example.invalid/vyn-frame"
    links, _ = open_window_on(launcher, desktop, "/gui/page/links?target=" + urllib.parse.quote(
        link, safe="") + "&frame=" + urllib.parse.quote(inside, safe=""), home)
    after = launcher.last_seq()
    desktop.click_centre(links)
    wait_for("the link's address to reach the desktop's browser",
             lambda: link in desktop.opened_urls())
    check(inside not in desktop.opened_urls(), "a sub-frame's address was handed to the browser")
    desktop.key("ctrl+r", window=links)
    reloaded = launcher.wait_report("the window to still show its page",
                                    lambda r: r["event"] == "load", after)
    check(reloaded["page"] == "links", "the window left its page for " + reloaded["href"])

    frame, _ = open_window_on(launcher, desktop, "/gui/page/printframe", home)
    before = set(launcher.windows())
    after = launcher.last_seq()
    desktop.click_centre(frame)
    printed = launcher.wait_report(
        "the sub-frame's print to open its page in a window",
        lambda r: r["event"] == "load" and r["page"] == "printable" and r["top"], after)
    check(printed["href"].endswith("/gui/page/printable?id=7&auto=1"),
          "the sub-frame's page opened at " + printed["href"])

    # In its own window the page is the top frame: print() reaches the print dialog, and
    # printing to a file names the file after the page's title.
    own = launcher.wait_windows(len(before) + 1)
    own = next(w for w in own if w not in before)
    desktop.click_centre(own)
    dialog = launcher.wait_dialog()
    desktop.wait_drawn(dialog, "the print dialog to list its printers")
    desktop.focus(dialog)
    desktop.key("Down")  # the first printer: Print to File
    desktop.key("Return")
    pdf = os.path.join(desktop.home, "Test printable.pdf")
    wait_for("the page to be printed to a file named after its title",
             lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0)


# --- a download placed with the save dialog, replacing a file that is there

def case_download(desktop):
    launcher = desktop.start()
    home = launcher.windows()[0]
    target = os.path.join(desktop.root, "chosen", "invoice-7.txt")
    os.makedirs(os.path.dirname(target))
    with open(target, "w") as old:
        old.write("old content\n")
    page, _ = open_window_on(launcher, desktop, "/gui/page/download?name=invoice-7.txt", home)
    desktop.click_centre(page)
    chooser = launcher.wait_dialog()
    filled = desktop.wait_drawn(chooser, "the chooser to fill itself in")
    desktop.focus(chooser)
    # The name field has the focus: a whole path there places the file.
    desktop.key("ctrl+a")
    desktop.type(target)
    desktop.wait_drawn(chooser, "the field's completion of what was typed", unlike=filled)
    desktop.key("Return")
    # The file is there already: the chooser asks, and Return replaces it.
    wait_for("the question whether to replace the file",
             lambda: len([w for w in launcher.all_windows() if w not in launcher.windows()]) >= 2)
    desktop.key("Return")
    wait_for("the download to be written",
             lambda: open(target).read() == "VYN attachment invoice-7.txt\n")
    launcher.wait_no_dialog()

    # Cancelling the dialog writes nothing, and a cancelled download is no failure to report.
    desktop.click_centre(page)
    chooser = launcher.wait_dialog()
    desktop.wait_drawn(chooser, "the chooser to fill itself in")
    desktop.focus(chooser)
    desktop.key("Escape")
    launcher.wait_no_dialog()
    # Room for a failure alert that must not come: nothing marks its moment.
    check_stays("a cancelled download showed an alert",
                lambda: set(launcher.all_windows()) == set(launcher.windows()), limit=1)
    check(os.listdir(desktop.downloads) == [], "a cancelled download wrote a file")


# --- a file input's chooser

def case_file_input(desktop):
    launcher = desktop.start()
    home = launcher.windows()[0]
    chosen = os.path.join(desktop.root, "upload.txt")
    with open(chosen, "w") as upload:
        upload.write("upload\n")
    page, _ = open_window_on(launcher, desktop, "/gui/page/fileinput", home)
    after = launcher.last_seq()
    desktop.click_centre(page)
    chooser = launcher.wait_dialog()
    # The chooser fills itself in once shown; keys sent before that would be lost.
    filled = desktop.wait_drawn(chooser, "the chooser to fill itself in")
    desktop.focus(chooser)
    # Control+L opens the chooser's location field; keys typed while it is still opening
    # would be lost.
    desktop.key("ctrl+l")
    located = desktop.wait_drawn(chooser, "the location field to open", unlike=filled)
    desktop.key("ctrl+a")
    desktop.type(chosen)
    # The field completes what was typed as it goes; Return must come after that.
    desktop.wait_drawn(chooser, "the field's completion of what was typed", unlike=located)
    desktop.key("Return")
    files = launcher.wait_report("the chosen file to reach the page",
                                 lambda r: r["event"] == "files", after)
    check(files["names"] == ["upload.txt"], "the page got " + repr(files["names"]))


# --- a web process that dies is replaced and its page loaded again, and the window goes
# on working whatever comes next

class LivePages:
    """The live test pages of one launcher, each known by its id: whether a page still runs
    its script (timers and requests) and still goes to a new page when told to."""

    def __init__(self, launcher):
        self.launcher = launcher
        self.orders = 0

    def order(self, page, do, arg=""):
        self.orders += 1
        self.launcher.post(f"/gui/order?id={page}&do={do}&arg=" + urllib.parse.quote(arg, safe=""))

    def check_alive(self, page, step):
        """The page answers, goes to a new page, and that page answers too."""
        launcher = self.launcher
        after = launcher.last_seq()
        self.order(page, "ping", str(self.orders))
        launcher.wait_report(f"page {page} to answer {step}",
                             lambda r: r["event"] == "pong" and r["id"] == page, after)
        target = f"/gui/page/live?id={page}&n={self.orders}"
        self.order(page, "go", target)
        launcher.wait_report(f"page {page} to load a new page {step}",
                             lambda r: r["event"] == "load" and r["href"].endswith(target), after)
        after = launcher.last_seq()
        self.order(page, "ping", str(self.orders))
        launcher.wait_report(f"page {page}'s new page to answer {step}",
                             lambda r: r["event"] == "pong" and r["id"] == page, after)

    def check_all(self, pages, step):
        for page in pages:
            self.check_alive(page, step)


def web_processes(launcher):
    return set(_descendants_named(launcher.process.pid, "WebKitWebProces"))


def kill_web_processes(launcher, pages, pids=None):
    """Kills the web processes (all of them unless `pids` names some) and waits until the
    live pages `pages` have loaded again."""
    after = launcher.last_seq()
    pids = web_processes(launcher) if pids is None else pids
    check(pids, "no web process found under the launcher")
    for pid in pids:
        with contextlib.suppress(ProcessLookupError):  # one that was ending anyway
            os.kill(pid, signal.SIGKILL)
    for page in pages:
        launcher.wait_report(f"page {page} to load again after its web process was killed",
                             lambda r: r["event"] == "load" and r["page"] == "live"
                             and f"id={page}" in r["href"], after)
    check(launcher.process.poll() is None, "the launcher ended with its web processes")


def _sockets(pid):
    held = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        with contextlib.suppress(OSError):  # a descriptor closed meanwhile
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
            if target.startswith("socket:["):
                held.add(target[len("socket:["):-1])
    return held


def check_no_inherited_connections(launcher, step):
    """No web process holds a copy of the launcher's listening socket or connections. A
    process started while connections are open would keep them open for their peers after
    the launcher closed them, and a request sent on one would never be answered."""
    ours = _sockets(launcher.process.pid) & _tcp_socket_inodes()
    for pid in web_processes(launcher):
        with contextlib.suppress(FileNotFoundError):  # one that ended meanwhile
            shared = _sockets(pid) & ours
            check(not shared, f"web process {pid} holds {len(shared)} of the launcher's "
                  f"TCP sockets {step}")


def cancel_file_chooser(launcher, desktop, window):
    desktop.click_centre(window)  # the live page's file input fills it
    chooser = launcher.wait_dialog()
    desktop.wait_drawn(chooser, "the file chooser to fill itself in")
    desktop.focus(chooser)
    desktop.key("Escape")
    launcher.wait_no_dialog()




def case_web_process_crash(desktop):
    """Both windows' web processes killed, then a file chooser cancelled and a window
    opened and closed: every page goes on running. Then the crashed windows meet the
    rest: closing one, the About panel, a print dialog and a second crash."""
    launcher = desktop.start(first_page="/gui/page/live?id=one")
    pages = LivePages(launcher)
    one = launcher.windows()[0]
    two, _ = open_window_on(launcher, desktop, "/gui/page/live?id=two", one)
    pages.check_all(["one", "two"], "with two windows")

    kill_web_processes(launcher, ["one", "two"])
    pages.check_all(["one", "two"], "after both web processes were killed")
    check_no_inherited_connections(launcher, "after both web processes were killed")

    cancel_file_chooser(launcher, desktop, one)
    pages.check_all(["one", "two"], "after the file chooser was cancelled")

    three, _ = open_window_on(launcher, desktop, "/gui/page/live?id=three", one)
    pages.check_all(["one", "two", "three"], "with a third window")
    desktop.key("ctrl+w", window=three)
    launcher.wait_windows(2)
    pages.check_all(["one", "two"], "after the third window was closed")

    # The reloaded window itself closed: the other goes on.
    desktop.key("ctrl+w", window=two)
    launcher.wait_windows(1)
    pages.check_alive("one", "after the other crashed window was closed")

    # The About panel over the crashed window: F10 opens the application menu, whose first
    # item is About.
    desktop.key("F10", window=one)
    desktop.key("Down", "Return")
    about = launcher.wait_dialog()
    desktop.wait_drawn(about, "the About panel to be drawn")
    desktop.focus(about)
    desktop.key("Escape")
    launcher.wait_no_dialog()
    pages.check_alive("one", "after the About panel")

    pages.order("one", "print")
    dialog = launcher.wait_dialog()
    desktop.wait_drawn(dialog, "the print dialog to list its printers")
    desktop.focus(dialog)
    desktop.key("Escape")
    launcher.wait_no_dialog()
    pages.check_alive("one", "after the print dialog")

    # A window whose web process ends while its first page is still on its way: nothing
    # has been committed there to reload, and the page must load all the same.
    before = web_processes(launcher)
    after = launcher.last_seq()
    launcher.set_start("/gui/page/live?id=five&hold=3")
    desktop.key("ctrl+n", window=one)
    five = next(w for w in launcher.wait_windows(2) if w != one)
    opening = wait_for("the new window's web process",
                       lambda: web_processes(launcher) - before)
    # Past its start-up: WebKit takes a process that ends during its launch for a fault of
    # its own and ends the application.
    time.sleep(1)
    kill_web_processes(launcher, [], opening)
    launcher.wait_report("the page of a window killed before its first load",
                         lambda r: r["event"] == "load" and "id=five" in r["href"], after)
    pages.check_all(["one", "five"], "after a window was killed before its first load")
    desktop.key("ctrl+w", window=five)
    launcher.wait_windows(1)

    # A second crash of the same window, and the same steps once more.
    kill_web_processes(launcher, ["one"])
    pages.check_alive("one", "after its second crash")
    cancel_file_chooser(launcher, desktop, one)
    pages.check_alive("one", "after the file chooser, second crash")
    four, _ = open_window_on(launcher, desktop, "/gui/page/live?id=four", one)
    desktop.key("ctrl+w", window=four)
    launcher.wait_windows(1)
    pages.check_alive("one", "after a window was opened and closed, second crash")


# --- every closed window lets go of what it held

def _tcp_socket_inodes():
    inodes = set()
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(table) as listed:
            for line in listed.readlines()[1:]:
                inodes.add(line.split()[9])
    return inodes


def _window_descriptors(pid):
    """The launcher's open descriptors less its TCP sockets, the front gate's connections
    (as many as the pages' traffic keeps open at the moment), and the files of /proc and
    /sys that WebKit's memory monitor opens once, a while after the first web view."""
    tcp = _tcp_socket_inodes()
    count = 0
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except FileNotFoundError:
            continue
        tcp_socket = target.startswith("socket:[") and target[8:-1] in tcp
        if not tcp_socket and not target.startswith(("/proc/", "/sys/")):
            count += 1
    return count


def _anonymous_memory_kib(pid):
    # The heap and WebKit's own allocator are anonymous memory; mapped files (libraries,
    # fonts) come and go with the page cache and say nothing of what the process holds.
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("RssAnon:"):
                return int(line.split()[1])
    raise Failure("no RssAnon in /proc/PID/status")


MANY_WINDOWS = 50
# Room for the allocator's own rounding and the gate's buffers; a leaked window with its
# web view costs far more than a tenth of this.
MEMORY_MARGIN_KIB = 1024


def case_many_windows(desktop):
    """Fifty windows opened and closed, the web process of every fifth killed first: the
    launcher's descriptors and web processes come back to where they were, its memory
    does not grow with the windows closed, and the window left still works."""
    launcher = desktop.start(first_page="/gui/page/live?id=home")
    home = launcher.windows()[0]
    pages = LivePages(launcher)
    launcher.set_start("/gui/page/plain")
    pid = launcher.process.pid

    def open_and_close(kill):
        # open_window_on, less what a window that is alone with the first needs not
        before, after = web_processes(launcher), launcher.last_seq()
        desktop.key("ctrl+n", window=home)
        launcher.wait_report("the new window's page",
                             lambda r: r["event"] == "load" and r["page"] == "plain", after)
        window = next(w for w in launcher.wait_windows(2) if w != home)
        if kill:
            after = launcher.last_seq()
            for each in web_processes(launcher) - before:
                with contextlib.suppress(ProcessLookupError):  # one that was ending anyway
                    os.kill(each, signal.SIGKILL)
            launcher.wait_report("the page to load again after its web process was killed",
                                 lambda r: r["event"] == "load" and r["page"] == "plain", after)
        desktop.key("ctrl+w", window=window)
        launcher.wait_windows(1)

    def settled():
        # The closed window's web process ends once WebKit has let go of the view.
        wait_for("the closed windows' web processes to end",
                 lambda: len(web_processes(launcher)) == processes)
        pages.check_alive("home", f"after {closed} windows were closed")

    # One window first, so what any first window sets up for good is in the baseline.
    processes, closed = len(web_processes(launcher)), 0
    open_and_close(kill=True)
    settled()
    descriptors = _window_descriptors(pid)
    used = [_anonymous_memory_kib(pid)]
    for closed in range(1, MANY_WINDOWS + 1):
        open_and_close(kill=closed % 5 == 0)
        if closed % 10 == 0:
            settled()
            # The ends of a web process's connections close a moment after it has ended.
            try:
                wait_for("the descriptors", lambda: _window_descriptors(pid) <= descriptors, 5)
            except Failure:
                raise Failure(f"after {closed} windows the launcher holds "
                              f"{_window_descriptors(pid)} descriptors, not {descriptors} as "
                              "before them") from None
            used.append(_anonymous_memory_kib(pid))
    first, last = used[1] - used[0], used[-1] - used[-2]
    check(last <= max(first, 0) + MEMORY_MARGIN_KIB and last <= MEMORY_MARGIN_KIB,
          f"the last ten windows cost {last} KiB of memory, the first ten {first} KiB "
          f"(after each ten: {used})")
    print(f"memory after each ten windows (KiB): {used}")


def _descendants_named(root, name):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)
            parent = int(fields[1].split()[1])
            command = fields[0].split("(", 1)[1]
        except (FileNotFoundError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append((int(entry), command))
    found, queue = [], [root]
    while queue:
        for pid, command in children.get(queue.pop(), []):
            queue.append(pid)
            if command == name:
                found.append(pid)
    return found


# --- start-up failures and the console fallback

def case_startup_alert(desktop):
    empty = os.path.join(desktop.root, "no-resources")
    os.makedirs(empty)
    launcher = desktop.start(wait_window=False, VYN_RESOURCES=empty)
    dialog = wait_for("the start-up alert", lambda: launcher.all_windows(), START_LIMIT)[0]
    check(not launcher.windows(), "a main window opened although start-up failed")
    check(launcher.process.poll() is None, "the launcher did not wait for the alert")
    desktop.wait_drawn(dialog, "the dialog to be drawn")  # keys before are lost
    desktop.focus(dialog)
    desktop.key("Return")
    check(launcher.wait_exit() == 0, "the launcher did not end with status 0 after the alert")


def case_backend_lost(desktop):
    """A back-end that keeps dying under an open window: after three restarts the start-up
    alert shows, from the launcher's event loop, and once it is dismissed the launcher
    ends with status 0."""
    launcher = desktop.start(wait_window=False, VYN_STANDIN_EXIT_AFTER_READY="7")

    def alert():
        # Neither a main window nor the starting window (which a start slowed down by a
        # busy machine shows first), told apart by their titles in one look: a main window
        # that maps between two searches would pass for the alert.
        return [w for w in launcher.all_windows() if desktop.xdotool(
            "getwindowname", str(w)).strip() not in (TITLE, STARTING_TITLE)] or None
    dialog = wait_for("the alert of a back-end that could not be kept running", alert,
                      START_LIMIT)[0]
    desktop.wait_drawn(dialog, "the dialog to be drawn")  # keys before are lost
    desktop.focus(dialog)
    desktop.key("Return")
    check(launcher.wait_exit() == 0, "the launcher did not end with status 0 after the alert")
    endings = [line for line in launcher.journal() if "server exited: exit status 7" in line]
    check(len(endings) == 4, f"not the first start and three restarts: {endings}")


def case_no_display(desktop):
    launcher = desktop.start(wait_window=False)
    launcher.wait_port()
    line = f"VYN Invoice is running at http://127.0.0.1:{launcher.port}\n"
    wait_for("the console backend's line", lambda: line in desktop.log(launcher, "stdout"),
             START_LIMIT)
    check(launcher.process.poll() is None, "the console backend did not keep running")
    check(MODULE_FAILURE not in desktop.log(launcher, "stderr"),
          "a start without a display reported the desktop shell as broken")
    launcher.remember_backend()

    # A user folder of its own: in the first one's, it would hand over to the running copy.
    failing = desktop.start(wait_window=False, VYN_RESOURCES=os.path.join(desktop.root, "none"),
                            VYN_PORT="0", VYN_USERDIR=desktop._dir("failing-user"))
    check(failing.wait_exit() == 0, "a failed start without a display did not end with status 0")
    check("VYN Invoice\n" in desktop.log(failing, "stderr"),
          "the start-up alert did not reach standard error")


MODULE_FAILURE = "the desktop shell could not be loaded"


def case_shell_module(desktop):
    """A launcher whose GTK module is missing, or is no module at all, still runs on a
    desktop: in the console, after one line on standard error saying why."""
    resources = os.path.join(os.path.dirname(os.path.dirname(desktop.binary)), "Resources")
    for name, module in (("missing", None), ("unloadable", b"not a shared object\n")):
        folder = desktop._dir(f"{name}/bin")
        shutil.copy2(desktop.binary, folder)
        if module is not None:
            with open(os.path.join(folder, "vyn-shell-gtk.so"), "wb") as out:
                out.write(module)
        desktop.binary = os.path.join(folder, "vyn-invoice")
        launcher = desktop.start(wait_window=False, VYN_RESOURCES=resources)
        launcher.wait_port()
        line = f"VYN Invoice is running at http://127.0.0.1:{launcher.port}\n"
        wait_for(f"the console backend's line with the module {name}",
                 lambda: line in desktop.log(launcher, "stdout") or desktop._ended(launcher),
                 START_LIMIT)
        launcher.remember_backend()
        errors = desktop.log(launcher, "stderr").splitlines()
        check(len([e for e in errors if MODULE_FAILURE in e and "vyn-shell-gtk.so" in e]) == 1,
              f"the module {name} was not reported on one line: {errors}")
        check(not launcher.all_windows(), f"a window opened with the module {name}")
        launcher.kill()


def case_display_lost(desktop):
    launcher = desktop.start()
    backend = launcher.backend_pid
    desktop.xvfb.kill()
    check(launcher.wait_exit() == 0, "the launcher did not end with status 0 with its display")
    wait_for("the back-end to be killed with the display", lambda: not _alive(backend))
    check(_journal_count(launcher, "server oprit") == 1, "the back-end was not stopped once")


# --- Quit is never held up by a dialog, the print dialog included

def case_quit_during_print(desktop):
    """With the print dialog open in one window, Quit from another window's keys, or the
    desktop's own Quit for the application, ends the launcher at once."""
    for how in ("ctrl+q", "desktop"):
        launcher = desktop.start()
        home = launcher.windows()[0]
        printable, _ = open_window_on(launcher, desktop, "/gui/page/printable", home)
        desktop.click_centre(printable)
        launcher.wait_dialog()
        backend = launcher.backend_pid
        if how == "ctrl+q":
            desktop.key("ctrl+q", window=home)
        else:
            subprocess.run(["gdbus", "call", "--session", "--dest", APP_ID, "--object-path",
                            "/" + APP_ID.replace(".", "/"), "--method",
                            "org.gtk.Actions.Activate", "quit", "[]", "{}"],
                           env=desktop.environment(), check=True, capture_output=True, timeout=10)
        check(launcher.wait_exit() == 0,
              f"Quit ({how}) with the print dialog open did not end the launcher")
        wait_for("the back-end to be killed", lambda: not _alive(backend))
        check(_journal_count(launcher, "server oprit") == 1,
              "the back-end was not stopped exactly once: " + repr(launcher.journal()))
        os.remove(os.path.join(desktop.user_dir, "jurnal.txt"))


# --- a small screen: the first window fits it, and so does a frame saved on a larger one

def case_small_screen(desktop):
    width, height = desktop.screen
    launcher = desktop.start(first_page=None)
    first = launcher.windows()[0]
    x, y, w, h = desktop.geometry(first)
    check((x, y, w, h) == (0, 0, width, height),
          f"on a {width}x{height} screen the first window is at {x},{y} size {w}x{h}, "
          "not the whole screen")
    desktop.key("ctrl+q", window=first)
    check(launcher.wait_exit() == 0, "Quit did not end the launcher")

    state = os.path.join(desktop.state_home, "vyn-invoice", "VYNInvoiceMain.json")
    # A frame saved by a launcher on a larger screen; this one may not have saved any yet.
    os.makedirs(os.path.dirname(state), exist_ok=True)
    with open(state, "w") as saved:
        saved.write('{"x":600,"y":300,"width":1440,"height":948}')
    again = desktop.start(first_page=None)
    x, y, w, h = desktop.geometry(again.windows()[0])
    check(x >= 0 and y >= 0 and x + w <= width and y + h <= height and w >= MIN_WIDTH,
          f"a frame saved on a larger screen opened at {x},{y} size {w}x{h}, "
          f"not within {width}x{height}")


# --- a slow back-end: a starting window until the first window; headless shows nothing

STARTING_TITLE = "Starting VYN Invoice\u2026"


def _starting_windows(launcher):
    # By name: xdotool's patterns are byte-wise, so the title's last character is compared
    # here.
    found = launcher.desktop.search("--all", "--onlyvisible", "--pid", str(launcher.process.pid),
                                    "--name", "^Starting VYN Invoice")
    return [w for w in found
            if launcher.desktop.xdotool("getwindowname", str(w)).strip() == STARTING_TITLE]


def case_slow_start(desktop):
    quiet = desktop.start(wait_window=False, VYN_NOUI="1", VYN_STANDIN_READY_AFTER="3")
    wait_for("the headless launcher's line",
             lambda: "VYN Invoice is running at" in desktop.log(quiet, "stdout")
             or desktop._ended(quiet), START_LIMIT)
    quiet.remember_backend()
    check(not quiet.all_windows(), "a headless start showed a window")
    quiet.kill()

    messages = desktop.watch_root_messages()
    # The back-end becomes ready only once the starting window has been seen, however
    # long a busy machine takes to show it.
    ready_file = os.path.join(desktop.root, "backend-may-be-ready")
    launcher = desktop.start(wait_window=False, VYN_STANDIN_READY_FILE=ready_file,
                             DESKTOP_STARTUP_ID="vyn-test_TIME1")
    starting = wait_for("the starting window", lambda: _starting_windows(launcher), START_LIMIT)[0]
    seen_starting = time.monotonic()
    check(not launcher.windows(), "a main window showed while the back-end was starting")
    desktop.screenshot(starting, "starting-window.png")
    open(ready_file, "w").close()
    launcher.wait_windows(1, START_LIMIT)
    launcher.wait_report("the first window's page",
                         lambda r: r["event"] == "load" and r["page"] == "plain", limit=START_LIMIT)
    wait_for("the starting window to go", lambda: not _starting_windows(launcher))
    launcher.remember_backend()
    # The desktop's start-up notification ends with the first window, not with the
    # starting window: its one message comes after the starting window was seen.
    completed = wait_for("the start-up notification to complete",
                         lambda: messages.times("_NET_STARTUP_INFO_BEGIN"))
    check(len(completed) == 1 and completed[0] > seen_starting,
          "the start-up notification did not complete once, after the starting window")
    # The start-up's journal is as it always was.
    messages = [line.split("] ", 1)[1] for line in launcher.journal()[-2:]]
    check(messages[0].startswith("server pornit pe portul ") and
          messages[1] == f"app started on {launcher.base}", "the journal ends " + repr(messages))


def case_slow_failure(desktop):
    """A back-end that never becomes ready: the starting window shows until the launcher
    gives up (40 s), then the failure alert takes its place and ends the notification."""
    messages = desktop.watch_root_messages()
    launcher = desktop.start(wait_window=False, VYN_STANDIN_NEVER_READY="1",
                             DESKTOP_STARTUP_ID="vyn-test_TIME2")
    wait_for("the starting window", lambda: _starting_windows(launcher), START_LIMIT)
    check(not messages.times("_NET_STARTUP_INFO_BEGIN"),
          "the start-up notification completed with the starting window")
    wait_for("the failure alert", lambda: [
        w for w in launcher.all_windows() if w not in _starting_windows(launcher)], 70)
    check(not _starting_windows(launcher), "the starting window stayed beside the failure alert")

    # Seen while the starting window went, the window found may have been that one: the
    # alert is the one window left.
    def only_window():
        found = launcher.all_windows()
        return found if len(found) == 1 else None
    alert = wait_for("the failure alert alone", only_window)[0]
    wait_for("the start-up notification to complete",
             lambda: messages.times("_NET_STARTUP_INFO_BEGIN"))
    desktop.wait_drawn(alert, "the alert to be drawn")  # keys before are lost
    desktop.focus(alert)
    desktop.key("Return")
    check(launcher.wait_exit() == 0, "the launcher did not end with status 0 after the alert")

# --- installing: the launcher in its folder with the Resources, a command, the desktop
# entry and the icon; the installed launcher finds its back-end

def case_install(desktop):
    build_dir = os.path.dirname(os.path.dirname(desktop.binary))
    staged = os.path.join(desktop.root, "staged")
    prefix = "/opt/vyn-test"
    subprocess.run(["cmake", "--install", build_dir, "--prefix", prefix], check=True,
                   env=dict(os.environ, DESTDIR=staged), capture_output=True, timeout=120)
    root = staged + prefix
    launcher = os.path.join(root, "lib", "vyn-invoice", "bin", "vyn-invoice")
    check(os.access(launcher, os.X_OK), "the launcher was not installed")
    check(os.path.isfile(os.path.join(os.path.dirname(launcher), "vyn-shell-gtk.so")),
          "the GTK shell module was not installed beside the launcher")
    check(os.path.isfile(os.path.join(root, "lib", "vyn-invoice", "Resources", "app", "run.py")),
          "the back-end was not installed beside the launcher")
    command = os.path.join(root, "bin", "vyn-invoice")
    check(os.path.islink(command) and os.path.realpath(command) == os.path.realpath(launcher),
          "bin/vyn-invoice does not lead to it")
    entry = open(os.path.join(root, "share", "applications",
                              "com.vynsoft.VYNInvoice.desktop")).read().splitlines()
    check(f"Exec={prefix}/lib/vyn-invoice/bin/vyn-invoice" in entry,
          "the desktop entry does not start the installed launcher")
    check("Icon=com.vynsoft.VYNInvoice" in entry and "Name=VYN Invoice" in entry,
          "the desktop entry lacks its name or icon")
    check(os.path.isfile(os.path.join(root, "share", "icons", "hicolor", "scalable", "apps",
                                      "com.vynsoft.VYNInvoice.svg")), "the icon was not installed")
    desktop.binary = launcher
    installed = desktop.start(wait_window=False, first_page=None, VYN_NOUI="1")
    installed.wait_port()
    wait_for("the installed launcher to run with its back-end",
             lambda: f"running at http://127.0.0.1:{installed.port}" in
             desktop.log(installed, "stdout") or desktop._ended(installed), START_LIMIT)
    installed.remember_backend()


CASES = {
    "windows": case_windows,
    "second_start": case_second_start,
    "dialogs": case_dialogs,
    "new_windows": case_new_windows,
    "download": case_download,
    "file_input": case_file_input,
    "web_process_crash": case_web_process_crash,
    "many_windows": case_many_windows,
    "startup_alert": case_startup_alert,
    "backend_lost": case_backend_lost,
    "no_display": case_no_display,
    "shell_module": case_shell_module,
    "display_lost": case_display_lost,
    "install": case_install,
    "quit_during_print": case_quit_during_print,
    "small_screen": case_small_screen,
    "slow_start": case_slow_start,
    "slow_failure": case_slow_failure,
}
# Cases on a screen other than the usual one.
SCREENS = {"small_screen": (1280, 720)}
HEADLESS_CASES = {"no_display", "install"}


def main():
    binary, output_dir, name = sys.argv[1:4]
    case = CASES[name]

    def stop(signum, frame):
        raise Failure(f"stopped by signal {signum}")
    signal.signal(signal.SIGTERM, stop)
    with Desktop(binary, output_dir, display=name not in HEADLESS_CASES,
                 screen=SCREENS.get(name, (SCREEN_WIDTH, SCREEN_HEIGHT))) as desktop:
        try:
            case(desktop)
            desktop.check_quiet()
        except BaseException:
            for launcher in desktop.launchers:
                for log in ("stdout", "stderr"):
                    text = desktop.log(launcher, log)[-3000:]
                    if text:
                        print(f"--- launcher {launcher.process.pid} {log}:\n{text}")
            raise
    print(f"gui case {name}: passed")


if __name__ == "__main__":
    main()
