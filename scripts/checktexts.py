#!/usr/bin/env python3
"""Fails on a language-text number that is not named in a text header, or that the program can
show while a shipped language leaves it blank or a use does not fit its format.

Every text number has one name (namespace Text); the code passes the names. A text that one room
alone uses (a subfolder of a floor folder such as ui/views, else the floor folder; ui/ itself is
the shell) is named in that room's own text header beside its readers (ui/views/viewstexts.h), so
a new text of one room rebuilds that room only; the texts of more than one room, and TextRange,
are in common/textnumbers.h. Fails on:
  * a name defined twice, or a number with two names, over all the text headers together;
  * a room's text header outside its room's folder, or a name of it that a file of another room
    uses (tests may use any; a text that a second room starts to use moves to the shared header);
  * a name in common/textnumbers.h that one room alone uses (it moves to that room's header);
  * a bare number in a text position: an argument of LangText, FormatLangText, UiText, of a helper
    declared with an `int text...` or `int ...Text` parameter, or of any function some call already
    passes a `Text::` name at that place (as the whole argument, a branch of `?:` or `N + offset`);
  * a bare number in a table row or array beside rows or elements that hold `Text::` names there
    (0 stays: it means "no text");
  * a file-local text constant: `constexpr int k...Text = N;`, or a `constexpr int kName = N;` that
    the same file reads in a text position;
  * a number computed from a name (`Text::kName + offset`, a loop from one name to another): a run
    of texts picked by an offset is a `TextRange` in a text header (its first number and its size);
  * a table of bare numbers that a text function reads;
  * a text the program can show (every name, every number of every range and of every run table
    the code uses) that is missing, or blank in a shipped language, whose languages hold different conversions, that holds
    conversions without an entry in common/formattexts.cpp, or that FormatLangText passes a count
    of arguments its entry does not take.
    python3 scripts/checktexts.py --shared   also lists every shown text used in more than one place
"""
import os
import re
import sys

FOLDERS = ["common", "telegramtexts", "database", "buscommunication", "kivelements", "ui"]
CENTRAL = "common/textnumbers.h"
HEADER = f"{CENTRAL} or the room's text header"
ENTRY = re.compile(r"^inline\s+constexpr\s+(?:int\s+(k\w+)\s*=\s*(\d+)|TextRange\s+(k\w+)\s*\{\s*(\d+)\s*,\s*\d+\s*\})\s*;", re.M)
TEXT_PARAM = re.compile(r"^\s*(?:const\s+)?int\s+(?:text|textNo|\w*Text|\w*TextNo)\s*(?:=.*)?$", re.S)
CONSTANT = re.compile(r"^[ \t]*(?:(?:static|inline)\s+)*(?:constexpr|const)\s+int\s+(k\w*)\s*=\s*(\d+)\s*;", re.M)
NAMED = re.compile(r"\bText::k\w+")
CALL = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
LAMBDA = re.compile(r"\b(?:auto|const\s+auto)\s+(\w+)\s*=\s*\[[^\]]*\]\s*\(")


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


TEXT_FILE = "resources/TextFiles/Texts.txt"
FORMATS = "common/formattexts.cpp"
NAME_LINE = re.compile(r"\binline\s+constexpr\s+int\s+(k\w+)\s*=\s*(\d+)\s*;")
RANGE_LINE = re.compile(r"\binline\s+constexpr\s+TextRange\s+(k\w+)\s*\{\s*(\d+)\s*,\s*(\d+)\s*\}\s*;")
COMPUTED = re.compile(r"(?<![-+<>])(?:[-+]|<=?|>=?)\s*Text::k\w+\b(?!\s*[\[.])|\bText::k\w+\b(?!\s*[\[.])\s*(?:[-+](?![-+=])|<=?(?!<)|>=?(?!>))")
CONVERSION = re.compile(r"%(?:%|[-+ #0']*(\*|\d*)(?:\.(\*|\d*))?[hlzjtL]*([a-zA-Z]))")


def conversions(text):
    """The conversion letters of a printf format, a '*' for each width or precision it reads."""
    out = []
    for m in CONVERSION.finditer(text):
        if m.group(0) == "%%":
            continue
        out += ["*" for g in (m.group(1), m.group(2)) if g == "*"] + [m.group(3)]
    return out


def read_texts(repo):
    """Number -> (German, English); a number that holds one text for every language has it twice."""
    with open(os.path.join(repo, TEXT_FILE), encoding="utf-8") as fh:
        content = fh.read()
    texts = {}
    for m in re.finditer(r',(?:GER "([^"\n]*)"\n ENG "([^"\n]*)"|ALL "([^"\n]*)") /\* (\d+) \*/', content):
        texts[int(m.group(4))] = (m.group(3), m.group(3)) if m.group(3) is not None else (m.group(1), m.group(2))
    return texts


def room_of(path):
    """The room of a program file: a subfolder of a floor folder (ui/views, database/projectfiles),
    else the floor folder itself (ui is the shell); None for main.cpp, which may include anything."""
    parts = path.split("/")
    if parts[0] not in FOLDERS:
        return None
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def is_text_header(path, s):
    return path.endswith(".h") and re.search(r"^namespace Text \{", s, re.M) is not None and ENTRY.search(s) is not None


def header_faults(headers, sources):
    """One name per number and one number per name over every text header; a room's header stands
    in its room's folder and holds names that no other room uses (tests may use any)."""
    faults, defined, numbered = [], {}, {}
    for path, s in sorted(headers.items()):
        room = room_of(path)
        if path != CENTRAL and room != os.path.dirname(path):
            faults.append(f"{path}: a room's text header stands in the room's own folder ({room}/)")
        for m in ENTRY.finditer(s):
            name, line = m.group(1) or m.group(3), s.count("\n", 0, m.start()) + 1
            if name in defined:
                faults.append(f"{path}:{line}: Text::{name} is also defined in {defined[name]}")
            defined[name] = path
            if m.group(1):
                number = int(m.group(2))
                if number in numbered:
                    faults.append(f"{path}:{line}: text {number} has a second name, {name}, besides "
                                  f"{numbered[number]}")
                numbered.setdefault(number, f"{name} ({path})")
    rooms = {}
    for path, s in sources.items():
        for m in re.finditer(r"\bText::(k\w+)", s):
            home = defined.get(m.group(1))
            if room_of(path) is not None:
                rooms.setdefault(m.group(1), set()).add(room_of(path))
            if home and home != CENTRAL and room_of(path) not in (None, os.path.dirname(home)):
                faults.append(f"{path}:{s.count(chr(10), 0, m.start()) + 1}: Text::{m.group(1)} is a text of "
                              f"{os.path.dirname(home)}/ alone ({home}); a text of more than one room "
                              f"belongs in {CENTRAL}")
    for m in ENTRY.finditer(headers.get(CENTRAL, "")):
        name = m.group(1) or m.group(3)
        if len(rooms.get(name, ())) == 1:
            faults.append(f"{CENTRAL}:{headers[CENTRAL].count(chr(10), 0, m.start()) + 1}: Text::{name} is used "
                          f"by {next(iter(rooms[name]))}/ alone; name it in that room's text header")
    return faults


def text_file_faults(repo):
    """The reader starts an entry at every comma outside a comment, so a comma inside a text shifts
    every later number: each entry must stand where its number says."""
    faults = []
    with open(os.path.join(repo, TEXT_FILE), encoding="utf-8") as fh:
        for line_no, line in enumerate(fh, 1):
            for text in re.findall(r'"([^"\n]*)"', line.split("/*")[0]):
                if "," in text:
                    faults.append(f"{TEXT_FILE}:{line_no}: a comma inside a text starts a new entry")
    numbers = list(read_texts(repo))
    for expected, number in enumerate(numbers):
        if number != expected:
            faults.append(f"{TEXT_FILE}: entry {expected} is numbered {number}")
            break
    return faults


def shown_text_faults(repo, sources, headers, shared):
    """Every text number the code can show, checked against both shipped languages."""
    header = "\n".join(headers.values())
    numbers = {m.group(1): [int(m.group(2))] for m in NAME_LINE.finditer(header)}
    numbers.update({m.group(1): list(range(int(m.group(2)), int(m.group(2)) + int(m.group(3))))
                    for m in RANGE_LINE.finditer(header)})
    with open(os.path.join(repo, FORMATS), encoding="utf-8") as fh:
        entries = {numbers[m.group(1)][0]: conversions(m.group(2))
                   for m in re.finditer(r'\{\s*Text::(k\w+)\s*,\s*"([^"]*)"\s*\}', fh.read()) if m.group(1) in numbers}
    texts = read_texts(repo)

    faults, uses = [], {}
    for path, s in sources.items():
        if path == FORMATS:
            continue
        for m in re.finditer(r"\bText::(k\w+)", s):
            line = s.count("\n", 0, m.start()) + 1
            if m.group(1) not in numbers:
                faults.append(f"{path}:{line}: Text::{m.group(1)} is not in {HEADER}")
                continue
            for n in numbers[m.group(1)]:
                uses.setdefault(n, set()).add(f"{path}:{line}")
        # A row of a run table ({firstCode, lastCode, firstText}) names a text for every code.
        if "TextNumberOf" in s:
            for m in re.finditer(r"\{\s*(\d+)\s*,\s*(\d+)\s*,\s*Text::(k\w+)\b", s):
                line = s.count("\n", 0, m.start()) + 1
                first = numbers.get(m.group(3), [None])[0]
                for n in range(first, first + int(m.group(2)) - int(m.group(1)) + 1) if first is not None else []:
                    uses.setdefault(n, set()).add(f"{path}:{line}")
        for m in re.finditer(r"\b(?:LangText|FormatLangText|UiText)\s*\(\s*\w+\s*[-+](?![-+=>])", s):
            faults.append(f"{path}:{s.count(chr(10), 0, m.start()) + 1}: text number computed from a variable "
                          f"('{m.group(0).strip()}'); declare the run as a TextRange in {HEADER}")
        for m in COMPUTED.finditer(s):
            faults.append(f"{path}:{s.count(chr(10), 0, m.start()) + 1}: text number computed from a name "
                          f"('{m.group(0).strip()}'); declare the run as a TextRange in {HEADER}")
        faults += bare_tables(path, s)
        for name, args, line in calls(s):
            if name != "FormatLangText" or not args:
                continue
            m = re.fullmatch(r"Text::(k\w+)(?:\s*\[.*\])?", strip_parens(args[0]), re.S)
            for n in numbers.get(m.group(1), []) if m else []:
                if n not in entries:
                    faults.append(f"{path}:{line}: text {n} is formatted but has no entry in {FORMATS}")
                elif len(entries[n]) != len(args) - 1:
                    faults.append(f"{path}:{line}: text {n} takes {len(entries[n])} arguments, "
                                  f"FormatLangText passes {len(args) - 1}")

    for n in sorted(uses):
        where = sorted(uses[n])[0]
        if n not in texts:
            faults.append(f"{where}: text {n} is not in {TEXT_FILE}")
            continue
        for language, text in zip(("German", "English"), texts[n]):
            if not text.strip():
                faults.append(f"{where}: text {n} is blank in {language}")
        german, english = (conversions(t) for t in texts[n])
        if german != english:
            faults.append(f"{where}: text {n} holds other conversions in German than in English")
        elif english and n not in entries:
            faults.append(f"{where}: text {n} holds conversions but has no entry in {FORMATS}")
    if shared:
        for n in sorted(uses):
            if len(uses[n]) > 1:
                german, english = texts.get(n, ("?", "?"))
                print(f'{n}  ENG "{english}"  GER "{german}"')
                for where in sorted(uses[n]):
                    print(f"    {where}")
    return faults, len(uses)


def bare_tables(path, s):
    """Tables of bare numbers that a text function reads by index, directly or through a span."""
    faults = []
    for m in re.finditer(r"\b(?:LangText|FormatLangText|UiText)\s*\(\s*(\w+)\s*\[", s):
        names = {m.group(1)}
        for d in re.finditer(r"\b" + m.group(1) + r"\s*=([^;]*);", s):
            names |= set(re.findall(r"\bk\w+", d.group(1)))
        for name in names:
            for d in re.finditer(r"\b" + name + r"\s*(?:\[\w*\])?\s*=?\s*\{([^{}]*)\}", s):
                elements = [e.strip() for e in d.group(1).split(",") if e.strip()]
                if elements and all(re.fullmatch(r"\d+", e) for e in elements) and any(e != "0" for e in elements):
                    faults.append(f"{path}:{s.count(chr(10), 0, d.start()) + 1}: table {name} of bare text numbers; "
                                  f"use their names in {HEADER}")
    for m in re.finditer(r"\bfor\s*\(\s*(?:const\s+)?int\s+(\w+)\s*:\s*\{((?:\s*(?:\d+|Text::k\w+)\s*,?)+)\}\s*\)", s):
        if not re.search(r"(?<![\w:])[1-9]\d*\b", m.group(2)):
            continue
        if re.search(r"\b(?:LangText|FormatLangText|UiText)\s*\(\s*" + m.group(1) + r"\b", s[m.end():m.end() + 300]):
            faults.append(f"{path}:{s.count(chr(10), 0, m.start()) + 1}: a loop over bare text numbers; "
                          f"use their names in {HEADER}")
    faults += bare_table_columns(path, s)
    return faults


def bare_table_columns(path, s):
    """Rows of a table whose column a text function reads (through a structured binding, `row[k]`,
    `.first` or `.second`) holding a bare number there."""
    columns = []   # (table, column)
    for m in re.finditer(r"\bfor\s*\(\s*const\s+auto\s*&\s*(?:\[([\w\s,]+)\]|(\w+))\s*:\s*(\w+)\s*\)", s):
        body = s[m.end():m.end() + 400]
        if m.group(1):
            names = [n.strip() for n in m.group(1).split(",")]
            for i, n in enumerate(names):
                if re.search(r"\b(?:LangText|FormatLangText|UiText)\s*\(\s*" + n + r"\s*[,)]", body):
                    columns.append((m.group(3), i))
        else:
            for k in re.findall(r"\b(?:LangText|FormatLangText|UiText)\s*\(\s*" + m.group(2) + r"\s*\[(\d)\]", body):
                columns.append((m.group(3), int(k)))
            for k in re.findall(r"\b(?:LangText|FormatLangText|UiText)\s*\(\s*" + m.group(2) + r"\s*\.(first|second)\b", body):
                columns.append((m.group(3), 0 if k == "first" else 1))
    for m in re.finditer(r"\b(?:LangText|FormatLangText|UiText)\s*\(\s*(\w+)\s*\[\s*\w+\s*\]\s*(?:\.(first|second)|\[(\d)\])", s):
        columns.append((m.group(1), int(m.group(3)) if m.group(3) else (0 if m.group(2) == "first" else 1)))
    faults = []
    for table, column in set(columns):
        for d in re.finditer(r"\b" + table + r"\s*(?:\[\w*\])*\s*=?\s*\{", s):
            end = close_of(s, d.end() - 1)
            for row in re.finditer(r"\{([^{}]*)\}", s[d.end():end]):
                cells = [c.strip() for c in row.group(1).split(",")]
                if column < len(cells) and re.fullmatch(r"[1-9]\d*", cells[column]):
                    faults.append(f"{path}:{s.count(chr(10), 0, d.start()) + 1}: table {table} holds the bare text "
                                  f"number {cells[column]}; use its name in {HEADER}")
    return faults


def main():
    arguments = [a for a in sys.argv[1:] if a != "--shared"]
    repo = os.path.abspath(arguments[0] if arguments else os.path.join(os.path.dirname(__file__), ".."))
    files = []
    for folder in FOLDERS:
        for root, _, names in os.walk(os.path.join(repo, folder)):
            files += [os.path.join(root, n) for n in names if n.endswith((".cpp", ".h"))]
    files.append(os.path.join(repo, "main.cpp"))
    sources, headers = {}, {}
    for f in sorted(files):
        rel = os.path.relpath(f, repo)
        with open(f, encoding="utf-8") as fh:
            s = mask(fh.read())
        if is_text_header(rel, s):
            headers[rel] = s
        else:
            sources[rel] = s

    # Text positions: LangText and friends, helpers and lambdas by their parameter's name, and
    # every place a call of a capitalised function already passes a name to (lower-case ones such
    # as emplace_back take anything).
    positions = {"LangText": {0}, "FormatLangText": {0}, "UiText": {0}}
    for s in sources.values():
        for name, args, _ in calls(s):
            for i, arg in enumerate(args):
                if TEXT_PARAM.match(arg) or (name[0].isupper() and NAMED.fullmatch(strip_parens(arg))):
                    positions.setdefault(name, set()).add(i)

    faults = []
    for path, s in sources.items():
        # A lambda that takes a text is a text position in its own file only.
        local = {name: set(at) for name, at in positions.items()}
        for m in LAMBDA.finditer(s):
            end = close_of(s, m.end() - 1)
            for i, arg in enumerate(parts(s, m.end(), end)):
                if TEXT_PARAM.match(arg):
                    local.setdefault(m.group(1), set()).add(i)
        constants = {m.group(1): s.count("\n", 0, m.start()) + 1 for m in CONSTANT.finditer(s)}
        for name, line in constants.items():
            if re.fullmatch(r"k\w+(?:Text|TextNo)", name):
                faults.append(f"{path}:{line}: text constant {name} of its own; use the name in {HEADER}")
        for name, args, line in calls(s):
            for i in local.get(name, ()):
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
    shown_faults, shown = shown_text_faults(repo, sources, headers, "--shared" in sys.argv[1:])
    faults += shown_faults + header_faults(headers, sources) + text_file_faults(repo)
    for fault in sorted(set(faults)):
        print(fault)
    if faults:
        return 1
    print(f"texts: every text number is named once, over {len(headers)} text headers, each room's own "
          f"beside it and the shared ones in {CENTRAL}; the {shown} texts the program can show "
          f"all fit their uses and read as something in both languages")
    return 0


if __name__ == "__main__":
    sys.exit(main())
