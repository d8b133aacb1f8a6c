"""The Debian package as a user gets it: built from this build folder, checked with
desktop-file-validate, appstreamcli and lintian, unpacked into a scratch folder, and its
launcher run headless against the Resources it carries until it prints its address.

    python3 check_package.py BUILD_DIR CPACK"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

START_LIMIT = 60


def run(*command, cwd=None, limit=300):
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=limit)
    if result.returncode != 0:
        raise SystemExit(f"{' '.join(command)} failed ({result.returncode}):\n"
                         f"{result.stdout[-4000:]}\n{result.stderr[-4000:]}")
    return result.stdout


def build_package(cpack, build_dir, out_dir):
    run(cpack, "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-G", "DEB",
        "-B", out_dir, limit=600)
    packages = glob.glob(os.path.join(out_dir, "*.deb"))
    if len(packages) != 1:
        raise SystemExit(f"expected one package, found {packages}")
    return packages[0]


def check_contents(deb, root):
    run("dpkg-deb", "-x", deb, root)
    control = run("dpkg-deb", "-f", deb, "Package", "Version", "Depends")
    for wanted in ("Package: vyn-invoice", "libgtk-3-0", "libwebkit2gtk-4.1-0", "python3"):
        if wanted not in control:
            raise SystemExit(f"the control file lacks {wanted!r}:\n{control}")
    app = os.path.join(root, "usr", "lib", "vyn-invoice")
    for part in ("bin/vyn-invoice", "bin/vyn-shell-gtk.so", "Resources/app/run.py",
                 "Resources/python/bin/python3"):
        if not os.path.exists(os.path.join(app, part)):
            raise SystemExit(f"the package lacks lib/vyn-invoice/{part}")
    share = os.path.join(root, "usr", "share")
    icons = os.path.join(share, "icons", "hicolor")
    for size in ("scalable", "48x48", "128x128", "256x256"):
        if not glob.glob(os.path.join(icons, size, "apps", "com.vynsoft.VYNInvoice.*")):
            raise SystemExit(f"the package lacks the {size} icon")
    entry = os.path.join(share, "applications", "com.vynsoft.VYNInvoice.desktop")
    with open(entry, encoding="utf-8") as text:
        lines = text.read().splitlines()
    for wanted in ("Exec=/usr/lib/vyn-invoice/bin/vyn-invoice", "StartupNotify=true"):
        if wanted not in lines:
            raise SystemExit(f"the desktop entry lacks {wanted}")
    run("desktop-file-validate", entry)
    run("appstreamcli", "validate", "--no-net",
        os.path.join(share, "metainfo", "com.vynsoft.VYNInvoice.metainfo.xml"))
    return os.path.join(app, "bin", "vyn-invoice")


def check_lintian(deb):
    # Errors fail the package; warnings are printed for whoever reads the log.
    print(run("lintian", "--fail-on", "error", "--tag-display-limit", "0", deb, limit=600))


def run_headless(launcher, scratch):
    env = {k: v for k, v in os.environ.items() if not k.startswith("VYN_")}
    env.update(VYN_NOUI="1", VYN_PORT="0", VYN_USERDIR=os.path.join(scratch, "user"))
    out_path = os.path.join(scratch, "stdout")
    with open(out_path, "wb") as out:
        process = subprocess.Popen([launcher], env=env, stdout=out, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, start_new_session=True)
    try:
        deadline = time.monotonic() + START_LIMIT
        while True:
            with open(out_path, encoding="utf-8", errors="replace") as text:
                printed = text.read()
            if "VYN Invoice is running at http://127.0.0.1:" in printed:
                return
            if process.poll() is not None or time.monotonic() > deadline:
                raise SystemExit("the unpacked launcher did not print its address:\n" + printed)
            time.sleep(0.2)
    finally:
        # The back-end shares the launcher's process group.
        try:
            os.killpg(process.pid, 9)
        except ProcessLookupError:
            pass
        process.wait(timeout=30)


def main():
    build_dir, cpack = sys.argv[1:3]
    for tool in ("dpkg-deb", "dpkg-shlibdeps", "desktop-file-validate", "appstreamcli",
                 "lintian"):
        if shutil.which(tool) is None:
            raise SystemExit(f"{tool} is missing (scripts/setup-debian.sh installs it)")
    scratch = tempfile.mkdtemp(prefix="vyn-package-")
    try:
        deb = build_package(cpack, build_dir, os.path.join(scratch, "out"))
        launcher = check_contents(deb, os.path.join(scratch, "root"))
        check_lintian(deb)
        run_headless(launcher, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("package check: passed")


if __name__ == "__main__":
    main()
