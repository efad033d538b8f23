#!/usr/bin/env python3
"""Fails when the README states something about the code that the code does not keep, for the
claims a script can judge:

- every code name, file and folder the README puts in backticks exists (a renamed function or a
  moved file leaves a README that sends the next reader to nothing);
- the program finds its menu entries by their commands, never by their translated labels: a
  label depends on the language file, which a damaged file may leave blank or make alike.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CODE_FOLDERS = ["platform", "protocol", "common", "telegramtexts", "database", "buscommunication",
                "kivelements", "ui", "bench", "tests"]
PROGRAM_FOLDERS = ["platform", "protocol", "common", "telegramtexts", "database", "buscommunication",
                   "kivelements", "ui"]
# Backticked words that are no code names: settings lines, files the program writes, shell words.
NOT_CODE = re.compile(r"^(\$|~|/dev/|build/|--|-|\.|\[|bash |python3 )|=|^KIV-VEK\+|\.(txt|err|ini|damaged)$")
IDENTIFIER = re.compile(r"^(?:[A-Za-z_][A-Za-z0-9_]*::)*([A-Za-z_][A-Za-z0-9_]*)(?:…)?(?:\(.*\))?$")


def sources(folders):
    for folder in folders:
        for path in (ROOT / folder).rglob("*"):
            if path.suffix in (".h", ".cpp") and path.is_file():
                yield path


def code_words():
    words = set()
    for path in [*sources(CODE_FOLDERS), ROOT / "main.cpp"]:
        words.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", path.read_text(errors="replace")))
    return words


def file_stems():
    stems, names = set(), set()
    for path in ROOT.rglob("*"):
        if ".git" in path.parts or "build" in path.parts:
            continue
        names.add(path.name)
        stems.add(path.stem)
    return stems, names


def missing_readme_names():
    readme = (ROOT / "README.md").read_text()
    words = code_words()
    stems, names = file_stems()
    missing = []
    for token in sorted(set(re.findall(r"`([^`\n]+)`", readme))):
        if NOT_CODE.search(token):
            continue
        if "/" in token:
            path = token.rstrip("/")
            # A room may be named from inside its floor ("monitor/" under telegramtexts/).
            if not any(list(ROOT.glob(f"*/{candidate}")) or (ROOT / candidate).exists()
                       for candidate in (path, path + ".h", path + ".cpp")):
                missing.append(token)
            continue
        if token in names or token in stems:
            continue
        match = IDENTIFIER.match(token)
        if not match:
            continue
        name = match.group(1)
        if token.endswith("…") or "…" in token:
            if not any(word.startswith(name) for word in words):
                missing.append(token)
        elif name not in words:
            missing.append(token)
    return missing


def menu_lookups_by_label():
    # A menu's find_item and find_index take a label path or a callback; only the callback form
    # is the program's. (A browser's find_item takes a position.)
    found = []
    pattern = re.compile(r"\bfind_(item|index)\s*\(\s*(\"|[^)]*c_str\(\)|[^)]*[Ll]abel|[^)]*[Pp]ath)")
    for path in sources(PROGRAM_FOLDERS):
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            if pattern.search(line):
                found.append(f"{path.relative_to(ROOT)}:{number}: {line.strip()}")
    return found


def main():
    failed = False
    for token in missing_readme_names():
        print(f"README names `{token}`, which the code does not hold")
        failed = True
    for line in menu_lookups_by_label():
        print(f"{line}: a menu entry looked up by its label; find it by its callback")
        failed = True
    if failed:
        return 1
    print("map claims: every name the README gives exists, and no menu entry is found by its label")
    return 0


if __name__ == "__main__":
    sys.exit(main())
