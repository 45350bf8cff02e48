#!/usr/bin/env python3
"""Writes the header of main prompt names from the prompt source and its list of names.

Usage: python3 support/prompt_names.py main.tsv main_names.tsv OUTPUT.h
Fails, naming the line, for a name list line that is not number<TAB>name, a number without a text
in main.tsv, and a number or name given twice. The header is rewritten only when it changes, so
that a build after an edit of the texts alone compiles nothing again.
"""
import os
import re
import sys

NAME = re.compile(r"[A-Z][A-Za-z0-9]*$")


def read_numbered(path):
    """The (line number, number, rest) of every line that is not blank or a comment."""
    rows = []
    with open(path, encoding="utf-8") as source:
        for at, line in enumerate(source, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            number, tab, rest = line.partition("\t")
            if not tab or not number.isdigit():
                sys.exit(f"{path}:{at}: not number<TAB>text")
            rows.append((at, int(number), rest))
    return rows


def header(texts, names, names_path):
    lines = ["// Generated at build time from support/prompts/main.tsv and main_names.tsv: edit those.",
             "// The main prompts that the code uses, by name; the comment shows the text.",
             "#pragma once", "", "namespace prompt {", "", "enum : int {"]
    seen_numbers, seen_names = set(), set()
    for at, number, name in names:
        where = f"{names_path}:{at}"
        if not NAME.match(name):
            sys.exit(f"{where}: the name {name!r} is not a capitalised identifier")
        if number not in texts:
            sys.exit(f"{where}: main prompt {number} has no text")
        if number in seen_numbers or name in seen_names:
            sys.exit(f"{where}: {number} or {name} is named twice")
        seen_numbers.add(number)
        seen_names.add(name)
        text = texts[number].replace("*/", "* /")
        if len(text) > 70:
            text = text[:67] + "..."
        lines.append(f"  k{name} = {number},  // {text}")
    lines += ["};", "", "}  // namespace prompt", ""]
    return "\n".join(lines)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    texts_path, names_path, output = sys.argv[1:]
    texts = {number: text for _, number, text in read_numbered(texts_path)}
    names = read_numbered(names_path)
    text = header(texts, names, names_path)
    if os.path.exists(output):
        with open(output, encoding="utf-8") as old:
            if old.read() == text:
                return
    os.makedirs(os.path.dirname(output) or ".", exist_ok=True)
    with open(output, "w", encoding="utf-8") as new:
        new.write(text)


if __name__ == "__main__":
    main()
