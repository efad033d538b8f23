#!/usr/bin/env python3
"""Checks every source file of a build folder on its own: each file is compiled for syntax only,
outside the unity batches and without the precompiled header, so a file that does not include what
it uses fails. No objects are written and nothing is linked, which keeps the check cheap.

Usage: compileeachfile.py <build folder configured with -DKIV_UNITY_BUILD=OFF>
"""
import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def SyntaxOnly(command):
    """The compile command without its launcher, output and object step, checking syntax only."""
    words = shlex.split(command)
    compiler = next(i for i, w in enumerate(words) if w.endswith(("c++", "g++", "clang++")))
    words = words[compiler:]
    out = words.index("-o")
    del words[out:out + 2]
    return [w for w in words if w != "-c"] + ["-fsyntax-only"]


def Check(entry):
    result = subprocess.run(SyntaxOnly(entry["command"]), cwd=entry["directory"],
                            capture_output=True, text=True)
    return entry["file"], result.returncode, result.stderr


def main():
    build = sys.argv[1]
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = [e for e in json.load(f) if e["file"].endswith(".cpp")]
    failed = 0
    with ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
        for name, code, errors in pool.map(Check, entries):
            if code != 0:
                failed += 1
                print(f"{name}:\n{errors}")
    print(f"compileeachfile: {len(entries)} files, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
