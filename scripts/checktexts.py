#!/usr/bin/env python3
"""Fails on a language-text number that is not named in common/textnumbers.h.

Every text number has one name there (namespace Text); the code passes the names. Fails on:
  * a bare number in a text position: an argument of LangText, FormatLangText, UiText, of a helper
    declared with an `int text...` or `int ...Text` parameter, or of any function some call already
    passes a `Text::` name at that place (as the whole argument, a branch of `?:` or `N + offset`);
  * a bare number in a table row or array beside rows or elements that hold `Text::` names there
    (0 stays: it means "no text");
  * a file-local text constant: `constexpr int k...Text = N;`, or a `constexpr int kName = N;` that
    the same file reads in a text position.
"""
import os
import re
import sys

FOLDERS = ["common", "telegramtexts", "database", "buscommunication", "kivelements", "ui"]
HEADER = "common/textnumbers.h"
TEXT_PARAM = re.compile(r"^\s*(?:const\s+)?int\s+(?:text|textNo|\w*Text|\w*TextNo)\s*(?:=.*)?$", re.S)
CONSTANT = re.compile(r"^[ \t]*(?:(?:static|inline)\s+)*(?:constexpr|const)\s+int\s+(k\w*)\s*=\s*(\d+)\s*;", re.M)
NAMED = re.compile(r"\bText::k\w+")
CALL = re.compile(r"\b([A-Z]\w*)\s*\(")


def mask(code):
    """Comments and string and character literals blanked, newlines kept."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|(?<![\w\'])\'(?:\\.|[^\'\\\n])*\'', re.S)
    return pattern.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), code)


def close_of(s, i):
    depth = 0
    for j in range(i, len(s)):
        if s[j] in "([{":
            depth += 1
        elif s[j] in ")]}":
            depth -= 1
            if depth == 0:
                return j
    return -1


def parts(s, a, b):
    """The top-level comma-separated parts of s[a:b]."""
    out, depth, cur = [], 0, a
    for j in range(a, b):
        if s[j] in "([{":
            depth += 1
        elif s[j] in ")]}":
            depth -= 1
        elif s[j] == "," and depth == 0:
            out.append(s[cur:j])
            cur = j + 1
    out.append(s[cur:b])
    return [] if len(out) == 1 and not out[0].strip() else out


def strip_parens(e):
    e = e.strip()
    while e.startswith("(") and close_of(e, 0) == len(e) - 1:
        e = e[1:-1].strip()
    return e


def bare_numbers(e):
    """The bare numbers an argument would pass as a text: the whole of it, a branch of ?:, the base of a sum."""
    e = strip_parens(e)
    depth, q = 0, -1
    for j, c in enumerate(e):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif depth == 0 and c == "?" and q < 0:
            q = j
        elif depth == 0 and c == ":" and q >= 0 and e[j - 1] != ":" and e[j + 1:j + 2] != ":":
            return bare_numbers(e[q + 1:j]) + bare_numbers(e[j + 1:])
    m = re.match(r"^(\d+)\s*(?:[+-].*)?$", e, re.S)
    return [int(m.group(1))] if m else []


def calls(s):
    for m in CALL.finditer(s):
        end = close_of(s, m.end() - 1)
        if end > 0:
            yield m.group(1), parts(s, m.end(), end), s.count("\n", 0, m.start()) + 1


def brace_lists(s):
    """Every brace list with two or more elements: its elements, the line it starts on and
    whether it initialises an array (not a row of a table)."""
    for m in re.finditer(r"\{", s):
        end = close_of(s, m.start())
        if end > 0:
            elements = parts(s, m.start() + 1, end)
            if len(elements) > 1:
                array = re.search(r"(?:\]|>\s*\w+)\s*=?\s*$", s[max(0, m.start() - 80):m.start()]) is not None
                yield elements, s.count("\n", 0, m.start()) + 1, array


def main():
    repo = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    files = []
    for folder in FOLDERS:
        for root, _, names in os.walk(os.path.join(repo, folder)):
            files += [os.path.join(root, n) for n in names if n.endswith((".cpp", ".h"))]
    files.append(os.path.join(repo, "main.cpp"))
    sources = {}
    for f in sorted(files):
        rel = os.path.relpath(f, repo)
        if rel != HEADER:
            with open(f, encoding="utf-8") as fh:
                sources[rel] = mask(fh.read())

    # Text positions: LangText and friends, helpers by their parameter's name, and every place
    # a call already passes a name to.
    positions = {"LangText": {0}, "FormatLangText": {0}, "UiText": {0}}
    for s in sources.values():
        for name, args, _ in calls(s):
            for i, arg in enumerate(args):
                if TEXT_PARAM.match(arg) or NAMED.fullmatch(strip_parens(arg)):
                    positions.setdefault(name, set()).add(i)

    faults = []
    for path, s in sources.items():
        constants = {m.group(1): s.count("\n", 0, m.start()) + 1 for m in CONSTANT.finditer(s)}
        for name, line in constants.items():
            if re.fullmatch(r"k\w+(?:Text|TextNo)", name):
                faults.append(f"{path}:{line}: text constant {name} of its own; use the name in {HEADER}")
        for name, args, line in calls(s):
            for i in positions.get(name, ()):
                if i >= len(args) or TEXT_PARAM.match(args[i]):
                    continue
                for n in bare_numbers(args[i]):
                    faults.append(f"{path}:{line}: bare text number {n} in {name}(); use its name in {HEADER}")
                arg = strip_parens(args[i])
                if arg in constants and not re.fullmatch(r"k\w+(?:Text|TextNo)", arg):
                    faults.append(f"{path}:{constants[arg]}: text constant {arg} of its own, read in {name}(); "
                                  f"use the name in {HEADER}")
        for elements, line, array in brace_lists(s):
            rows = [parts(e.strip(), 1, len(e.strip()) - 1) if e.strip().startswith("{") else None for e in elements]
            if all(r is not None for r in rows):
                named = {i for r in rows for i, e in enumerate(r) if NAMED.fullmatch(strip_parens(e))}
                cells = [(i, e) for r in rows for i, e in enumerate(r) if i in named]
            elif array and any(NAMED.fullmatch(strip_parens(e)) for e in elements) and \
                    all(re.fullmatch(r"\d+|Text::k\w+", strip_parens(e)) for e in elements):
                cells = [(0, e) for e in elements]
            else:
                continue
            for _, e in cells:
                if re.fullmatch(r"[1-9]\d*", strip_parens(e)):
                    faults.append(f"{path}:{line}: bare text number {strip_parens(e)} beside named texts; "
                                  f"use its name in {HEADER}")
    for fault in sorted(set(faults)):
        print(fault)
    if faults:
        return 1
    print("texts: every text number is named once, in " + HEADER)
    return 0


if __name__ == "__main__":
    sys.exit(main())
