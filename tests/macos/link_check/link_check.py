#!/usr/bin/env python3
"""Links the macOS bundle's executable on Linux and checks its Objective-C content.

  link_check.py SOURCE_DIR WORK_DIR [--jobs N]

The launcher's own CMake project is configured for macOS (darwin_toolchain.cmake) in
WORK_DIR/build: every file of the bundle's executable is compiled by clang's Apple target
to Mach-O objects, archived, and linked by ld64.lld with the libraries, order and flags
that the project gives the executable on a Mac. The system libraries and frameworks are
stand-ins without symbols (WORK_DIR/sdk), with `-undefined dynamic_lookup` leaving their
symbols to load time. A second run rebuilds only what changed.

The linked image must then be an x86-64 executable for macOS 13.0 or later and hold, as
Objective-C metadata (not merely as symbols):
  - every class and every category that src/shell/cocoa declares or implements;
  - every method that those implementations define, in its class or category;
  - every method that the declarations in sdk_declarations/ require of a protocol that
    one of our classes or categories adopts (the delegate and handler methods the shell
    relies on).
The check then shows that it still has teeth: the same objects, linked by the same command
without -ObjC, must be refused for the categories they lose.
"""

import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
DECLARATIONS = HERE.parent / "sdk_declarations"
TRIPLE = "x86_64-apple-macos13"

# The libraries outside the project that a Mac provides: install name, and where the
# stand-in goes in the stand-in SDK (Homebrew's prefix for Boost and OpenSSL).
SYSTEM_STUBS = {
    "usr/lib/libSystem.tbd": "/usr/lib/libSystem.B.dylib",
    "usr/lib/libobjc.tbd": "/usr/lib/libobjc.A.dylib",
    "usr/lib/libc++.tbd": "/usr/lib/libc++.1.dylib",
    "usr/local/lib/libcrypto.tbd": "/usr/local/opt/openssl@3/lib/libcrypto.3.dylib",
    "usr/local/lib/libboost_json.tbd": "/usr/local/lib/libboost_json.dylib",
    "usr/local/lib/libboost_url.tbd": "/usr/local/lib/libboost_url.dylib",
    "usr/local/lib/libboost_container.tbd": "/usr/local/lib/libboost_container.dylib",
}
FRAMEWORKS = ["Foundation", "AppKit", "WebKit"]

# The objects are compiled against this machine's C++ library (libstdc++), whose
# std::call_once refers to two thread-local variables of the library. A thread-local
# reference cannot be left to dynamic lookup, and ld64.lld 14 reads no thread-local
# symbols from a text stub, so the stand-in of the C++ library is a real dylib that
# defines them and nothing else.
CXX_LIBRARY_STANDIN = """\
namespace std {
__thread void* __once_callable;
__thread void (*__once_call)();
}
"""


def tool(names):
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    sys.exit(f"link check: none of {', '.join(names)} is installed")


def write_if_changed(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    if not path.exists() or path.read_text() != text:
        path.write_text(text)


def text_stub(install_name):
    return ("--- !tapi-tbd\ntbd-version: 4\ntargets: [ x86_64-macos ]\n"
            f"install-name: '{install_name}'\n...\n")


def make_standin_sdk(sdk, clang, ld):
    for path, install_name in SYSTEM_STUBS.items():
        write_if_changed(sdk / path, text_stub(install_name))
    for name in FRAMEWORKS:
        write_if_changed(
            sdk / f"System/Library/Frameworks/{name}.framework/{name}.tbd",
            text_stub(f"/System/Library/Frameworks/{name}.framework/Versions/C/{name}"))
    source = sdk / "standin/cxx_library.cpp"
    write_if_changed(source, CXX_LIBRARY_STANDIN)
    dylib = sdk / "usr/lib/libstdc++.dylib"
    if not dylib.exists() or dylib.stat().st_mtime < source.stat().st_mtime:
        run([clang, f"--target={TRIPLE}", f"-isysroot{sdk}", f"--ld-path={ld}",
             "-mlinker-version=820", "-dynamiclib", "-nostdlib",
             "-Wl,-undefined,dynamic_lookup", "-install_name", "/usr/lib/libstdc++.6.dylib",
             str(source), "-o", str(dylib)], "the C++ library's stand-in")


def run(command, what, env=None, cwd=None):
    result = subprocess.run(command, env=env, cwd=cwd, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        print(result.stdout)
        sys.exit(f"link check: {what} failed ({result.returncode})")
    return result.stdout


# --- What the sources promise

def skip_group(text, i, opening="(", closing=")"):
    """Index just past the balanced group that starts at text[i]."""
    depth = 0
    while i < len(text):
        if text[i] == opening:
            depth += 1
        elif text[i] == closing:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def selector_at(text, i):
    """The selector of the method declaration or definition whose sign is at text[i]."""
    i += 1
    ident = re.compile(r"\s*([A-Za-z_]\w*)")
    while text[i].isspace():
        i += 1
    if text[i] == "(":
        i = skip_group(text, i)
    parts = []
    while True:
        match = ident.match(text, i)
        if not match:
            break
        name, i = match.group(1), match.end()
        while i < len(text) and text[i].isspace():
            i += 1
        if i >= len(text) or text[i] != ":":
            if not parts:
                return name
            break
        parts.append(name + ":")
        i += 1
        while text[i].isspace():
            i += 1
        if text[i] == "(":
            i = skip_group(text, i)
        match = ident.match(text, i)  # the argument's name
        if match:
            i = match.end()
    return "".join(parts)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


METHOD = re.compile(r"^[ \t]*([-+])[ \t]*\(", re.M)
# A forward declaration ("@protocol Name;") has no body.
BLOCK = re.compile(r"^@(interface|implementation|protocol)\b(?![^\n]*;)([^\n{]*)(.*?)^@end\b",
                   re.M | re.S)
HEAD = re.compile(r"\s*(\w+)\s*(?:\(\s*(\w*)\s*\))?\s*(?::\s*\w+)?\s*(?:<([^>]*)>)?")


def methods_in(body):
    return {(sign, selector_at(body, m.start(1)))
            for m in METHOD.finditer(body) for sign in [m.group(1)]}


def promises(shell_dir):
    """Classes, categories ("Class(Name)") and, for each, the methods it must hold."""
    expected = {}
    adopted = {}
    for path in sorted(shell_dir.glob("*.h")) + sorted(shell_dir.glob("*.mm")):
        for block in BLOCK.finditer(strip_comments(path.read_text())):
            kind, head, body = block.groups()
            if kind == "protocol":
                continue
            cls, category, protocols = HEAD.match(head).groups()
            if category == "":
                continue  # a class extension: its methods are the class's own
            unit = f"{cls}({category})" if category else cls
            methods = expected.setdefault(unit, set())
            if kind == "implementation":
                methods |= methods_in(body)
            for protocol in (protocols or "").split(","):
                if protocol.strip():
                    adopted.setdefault(cls, set()).add(protocol.strip())
    return expected, adopted


def required_protocol_methods(declarations):
    required = {}
    for path in declarations.rglob("*.h"):
        for block in BLOCK.finditer(strip_comments(path.read_text())):
            kind, head, body = block.groups()
            if kind != "protocol":
                continue
            name = head.split()[0]
            methods = set()
            # Methods before any @optional, and those in @required sections, are required.
            for section in re.split(r"@(?=required|optional)", body):
                if not section.startswith("optional"):
                    methods |= methods_in(section)
            required[name] = methods
    return required


# --- What the image holds

def image_metadata(objdump, image):
    """{unit: {(sign, selector)}} for every class and category in the image's lists."""
    dump = run([objdump, "--macho", "--objc-meta-data", image], "reading the metadata")
    units = {}
    section = None
    unit = None
    state = None
    for line in dump.splitlines():
        if line.startswith("Contents of ("):
            section = line.split(",")[1].split(")")[0]
            unit = None
            continue
        if section not in ("__objc_classlist", "__objc_catlist"):
            continue
        if re.match(r"^[0-9a-f]{8,} 0x", line):
            unit = {"name": None, "class": None, "methods": set()}
            units.setdefault(section, []).append(unit)
            state = "head"
            continue
        if unit is None:
            continue
        stripped = line.strip()
        if section == "__objc_classlist":
            if stripped.startswith("name ") and unit["name"] is None:
                unit["name"] = stripped.split()[-1]
            elif line == "Meta Class":
                state = "meta"
            elif stripped.startswith("baseMethods "):
                state = "+" if state == "meta" else "-"
            elif stripped.startswith(("baseProtocols ", "ivars ")):
                state = "meta" if state == "+" else "other"
        else:
            if state == "head" and stripped.startswith("name "):
                unit["name"] = stripped.split()[-1]
            elif stripped.startswith("cls "):
                fields = stripped.split()
                if len(fields) > 2 and fields[2].startswith("_OBJC_CLASS_$_"):
                    unit["class"] = fields[2][len("_OBJC_CLASS_$_"):]
                state = "cls"
            elif state == "cls" and stripped.startswith("name ") and unit["class"] is None:
                unit["class"] = stripped.split()[-1]
            elif stripped.startswith("instanceMethods "):
                state = "-"
            elif stripped.startswith("classMethods "):
                state = "+"
            elif stripped.startswith(("protocols ", "instanceProperties ")):
                state = "other"
        if state in ("-", "+") and re.match(r"^\t\t {6}name 0x[0-9a-f]+ \S+$", line):
            unit["methods"].add((state, stripped.split()[-1]))
    found = {}
    for unit in units.get("__objc_classlist", []):
        found.setdefault(unit["name"], set()).update(unit["methods"])
    for unit in units.get("__objc_catlist", []):
        found.setdefault(f"{unit['class']}({unit['name']})", set()).update(unit["methods"])
    return found


def image_problems(objdump, image):
    headers = run([objdump, "--macho", "--private-headers", image], "reading the headers")
    problems = []
    header = re.search(r"^\s*MH_MAGIC_64\s+(\S+)\s+\S+\s+\S+\s+(\S+)", headers, re.M)
    if not header or header.group(1) != "X86_64":
        problems.append(f"the image is not x86-64 ({header.group(1) if header else 'no 64-bit header'})")
    if header and header.group(2) != "EXECUTE":
        problems.append(f"the image is not an executable ({header.group(2)})")
    build = re.search(r"cmd LC_BUILD_VERSION.*?platform (\S+).*?minos (\S+)", headers, re.S)
    legacy = re.search(r"cmd LC_VERSION_MIN_MACOSX.*?version (\S+)", headers, re.S)
    if build:
        if build.group(1) != "macos" or build.group(2) != "13.0":
            problems.append(f"the image is for {build.group(1)} {build.group(2)}, not macos 13.0")
    elif not legacy or legacy.group(1) != "13.0":
        problems.append("the image names no minimum macOS version of 13.0")
    if header and build:
        print(f"image: {header.group(1)} {header.group(2)}, {build.group(1)} {build.group(2)} or later")
    loads = run([objdump, "--macho", "--dylibs-used", image], "reading the libraries used")
    for name in FRAMEWORKS:
        if f"/{name}.framework/" not in loads:
            problems.append(f"the image does not load the {name} framework")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source")
    parser.add_argument("work")
    parser.add_argument("--jobs", default="2")
    args = parser.parse_args()
    source = pathlib.Path(args.source).resolve()
    work = pathlib.Path(args.work).resolve()
    build = work / "build"
    sdk = work / "sdk"

    clang = tool(["clang++-14", "clang++"])
    ld = tool(["ld64.lld-14", "ld64.lld"])
    objdump = tool(["llvm-objdump-14", "llvm-objdump"])
    nm = tool(["llvm-nm-14", "llvm-nm"])
    make_standin_sdk(sdk, clang, ld)

    # This machine's search paths for libraries and headers would reach into the link.
    env = {k: v for k, v in os.environ.items()
           if k not in ("LIBRARY_PATH", "CPATH", "C_INCLUDE_PATH", "CPLUS_INCLUDE_PATH")}
    # No build type: the executable's link is the same for all of them, and compiling
    # without optimisation or debug information is the quickest.
    run(["cmake", "-S", str(source), "-B", str(build), "-G", "Ninja",
         f"--toolchain={HERE / 'darwin_toolchain.cmake'}", f"-DCMAKE_OSX_SYSROOT={sdk}",
         "-DCMAKE_BUILD_TYPE=", "-DVYN_BUILD_TESTS=OFF"], "configuring for macOS", env)
    run(["cmake", "--build", str(build), "--target", "vyn-invoice", "-j", args.jobs],
        "building the bundle's executable", env)
    images = list(build.glob("bin/*.app/Contents/MacOS/*"))
    if len(images) != 1:
        sys.exit(f"link check: expected one executable in the bundle, found {images}")
    image = str(images[0])

    expected, adopted = promises(source / "src/shell/cocoa")
    required = required_protocol_methods(DECLARATIONS)
    problems, found = check_image(image, expected, adopted, required, objdump, nm)

    classes = sorted(u for u in found if "(" not in u)
    categories = sorted(u for u in found if "(" in u)
    print(f"image: {image}")
    print(f"classes in the image: {', '.join(classes) or 'none'}")
    print(f"categories in the image: {', '.join(categories) or 'none'}")
    promised = sum(len(m) for m in expected.values())
    protocol_methods = sum(len(required.get(p, ())) for ps in adopted.values() for p in ps)
    print(f"checked: {len(expected)} classes and categories, {promised} methods they define, "
          f"{protocol_methods} protocol methods")
    for problem in problems:
        print(f"MISSING OR WRONG: {problem}")
    if not problems:
        problems = refuses_image_without_objc(build, image, work, env,
                                              (expected, adopted, required, objdump, nm))
    print("link check: " + ("failed" if problems else "passed"))
    return 1 if problems else 0


def check_image(image, expected, adopted, required, objdump, nm):
    found = image_metadata(objdump, image)
    problems = image_problems(objdump, image)
    symbols = set(run([nm, "--defined-only", "--just-symbol-name", image],
                      "reading the symbols").split())
    for unit, methods in sorted(expected.items()):
        if unit not in found:
            kind = "category" if "(" in unit else "class"
            problems.append(f"{kind} {unit} is not in the image")
            continue
        if "(" not in unit:
            for symbol in (f"_OBJC_CLASS_$_{unit}", f"_OBJC_METACLASS_$_{unit}"):
                if symbol not in symbols:
                    problems.append(f"class {unit} has no symbol {symbol}")
        for sign, selector in sorted(methods - found[unit]):
            problems.append(f"{sign}[{unit} {selector}] is not in the image")
    for cls, protocols in sorted(adopted.items()):
        held = set().union(*(m for u, m in found.items() if u == cls or u.startswith(cls + "(")))
        for protocol in sorted(protocols):
            if protocol not in required:
                problems.append(f"protocol {protocol} of {cls} is not declared in sdk_declarations")
                continue
            for sign, selector in sorted(required[protocol] - held):
                problems.append(f"{protocol}: {sign}[{cls} {selector}] is not in the image")
    return problems, found


def refuses_image_without_objc(build, image, work, env, check):
    """The check itself must stay strict: the same objects linked by the same command
    without -ObjC must lose the categories that nothing refers to, and be refused."""
    commands = run(["ninja", "-C", str(build), "-t", "commands", "-s",
                    str(pathlib.Path(image).relative_to(build))], "reading the link command")
    link = commands.strip().splitlines()[-1]
    canary = work / "image_without_objc"
    stripped = re.sub(r"\s(?:-Xlinker\s+-ObjC|-Wl,-ObjC|-ObjC)(?=\s)", " ", link)
    stripped = stripped.replace(f'-o "{pathlib.Path(image).relative_to(build)}"', f'-o "{canary}"')
    if stripped == link or str(canary) not in stripped:
        return ["canary: the link command has no -ObjC to leave out, or no output to move"]
    run(["sh", "-c", stripped], "linking the canary without -ObjC", env, cwd=build)
    problems, _ = check_image(str(canary), *check)
    if not any(p.startswith("category ") for p in problems):
        return ["canary: an image linked without -ObjC still holds every category, so the "
                "check no longer shows that they are linked"]
    print(f"canary: linked without -ObjC, the image is refused ({len(problems)} problems)")
    return []


if __name__ == "__main__":
    sys.exit(main())
