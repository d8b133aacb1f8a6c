"""Checks the layers of src/ drawn in docs/architecture.md against the code: a folder
includes only from itself and folders on lower layers, and the libraries a folder
defines link exactly the other folders' libraries that it includes.

    python3 check_layers.py SOURCE_DIR

Prints each breach and ends with status 1 when there is any."""

import pathlib
import re
import sys

# Lowest first; folders on one row do not include one another. Keep in step with the
# picture in docs/architecture.md.
LAYERS = [
    ["base"],
    ["http"],
    ["core"],
    ["gate", "lan", "reset", "shell"],
    ["app"],
]
SOURCE_SUFFIXES = {".c", ".cpp", ".h", ".hpp", ".inc", ".m", ".mm"}
INCLUDE = re.compile(r'^\s*#\s*(?:include|import)\s*"([A-Za-z0-9_]+)/', re.M)
ADD_LIBRARY = re.compile(r"\badd_library\(\s*([A-Za-z0-9_]+)")
LINK = re.compile(r"\btarget_link_libraries\(\s*[A-Za-z0-9_-]+([^)]*)\)", re.S)


def included_folders(folder, folders):
    found = {}
    for path in sorted(folder.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for name in INCLUDE.findall(text):
            if name in folders and name != folder.name:
                found.setdefault(name, path)
    return found


def cmake_texts(folder):
    for path in sorted(folder.rglob("CMakeLists.txt")):
        # Comments may name libraries without linking them.
        yield re.sub(r"#[^\n]*", "", path.read_text(encoding="utf-8"))


def main(source_dir):
    src = pathlib.Path(source_dir) / "src"
    rank = {name: row for row, names in enumerate(LAYERS) for name in names}
    folders = {path.name for path in src.iterdir() if (path / "CMakeLists.txt").is_file()}
    breaches = []
    for name in sorted(folders - rank.keys()):
        breaches.append(f"src/{name} is on no layer of tests/layers/check_layers.py")
    for name in sorted(rank.keys() - folders):
        breaches.append(f"the layers name src/{name}, which is not there")
    if breaches:
        return breaches

    owner = {}
    for name in folders:
        for text in cmake_texts(src / name):
            for library in ADD_LIBRARY.findall(text):
                owner[library] = name

    for name in sorted(folders):
        includes = included_folders(src / name, folders)
        for other, path in sorted(includes.items()):
            if rank[other] >= rank[name]:
                breaches.append(f"{path.relative_to(src.parent)} includes from src/{other}, "
                                f"which is not below src/{name}")
        linked = set()
        for text in cmake_texts(src / name):
            for arguments in LINK.findall(text):
                for word in arguments.split():
                    if owner.get(word, name) != name:
                        linked.add(owner[word])
        for other in sorted(includes.keys() - linked):
            breaches.append(f"src/{name} includes from src/{other} without linking its library")
        for other in sorted(linked - includes.keys()):
            breaches.append(f"src/{name} links the library of src/{other} without including it")
    return breaches


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    found = main(sys.argv[1])
    for breach in found:
        print(breach)
    sys.exit(1 if found else 0)
