#!/usr/bin/env python3
"""Fails, naming file and line, when engine code holds a sentence for a person.

The engine reports facts (events, outcomes, kinds with their data); the
faces turn them into words. A string literal of English words
in a row is taken for a sentence: two will do, since a sentence glued from
fragments holds pieces that short. Allowed are the dialog's own notices and
failure texts, which the engine keeps word for word, and the texts of
std::logic_error and its kinds, which tell of a fault in the program, not of the user's
book. So are the markup and style sheets of the EPUB books, and a few names.

Usage: check-engine-words.py PATH...  (folders are searched for .cpp and .h)
"""
import pathlib
import re
import sys

# The files whose words are the dialog's, and why they stay.
ALLOWED_FILES = {
    "split/UserNotice.h": "the notices that end a split, the dialog's word for word",
    "file/FileError.cpp": "the dialog's texts for a failed read, write or close",
}

# Literals that are names, not sentences, and what they name.
ALLOWED_LITERALS = {
    "Chapter N": "the style of headings that a book writes as Chapter 1, Chapter 2",
    "Exception thrown in destructor (": "the dialog's report of a failure in a destructor",
    "gb18030 (gbk, gb2312, cp936), big5 (cp950), utf-8 (utf8), utf-16le, utf-16be":
        "the names --encoding takes",
}

# Two words of letters in a row, with single spaces or a comma between.
SENTENCE = re.compile(r"[A-Za-z][A-Za-z']*(?:,? [A-Za-z][A-Za-z']*)+")


def is_markup(literal):
    """XML and XHTML of the books, or their style sheet."""
    return ("<" in literal and ">" in literal) or ("{" in literal and "}" in literal)
STRING_START = re.compile(r'(?:u8|[LuU])?R?"')


def literals(text):
    """Yields (line, text before it on the statement, joined literal)."""
    at, line = 0, 1
    pending, pending_line, before = None, 0, ""
    statement = ""
    while at < len(text):
        c = text[at]
        if text.startswith("//", at):
            end = text.find("\n", at)
            at = len(text) if end < 0 else end
            continue
        if text.startswith("/*", at):
            end = text.find("*/", at + 2)
            end = len(text) if end < 0 else end + 2
            line += text.count("\n", at, end)
            at = end
            continue
        start = STRING_START.match(text, at)
        if start and (at == 0 or not (text[at - 1].isalnum() or text[at - 1] == "_")):
            body_start = start.end()
            if "R" in start.group(0):
                delimiter = text[body_start:text.index("(", body_start)]
                close = ")" + delimiter + '"'
                end = text.index(close, body_start)
                body = text[text.index("(", body_start) + 1:end]
                at = end + len(close)
            else:
                end = body_start
                while text[end] != '"':
                    end += 2 if text[end] == "\\" else 1
                body = text[body_start:end]
                at = end + 1
            if pending is None:
                pending, pending_line, before = body, line, statement
            else:
                pending += body
            line += body.count("\n")
            continue
        if c == "'":
            end = at + 1
            while text[end] != "'":
                end += 2 if text[end] == "\\" else 1
            at = end + 1
            continue
        if not c.isspace() and pending is not None:
            yield pending_line, before, pending
            pending = None
        if c == "\n":
            line += 1
        statement = "" if c in ";{}" else statement + c
        at += 1
    if pending is not None:
        yield pending_line, before, pending


def sentences(path):
    if any(path.as_posix().endswith("/" + allowed) for allowed in ALLOWED_FILES):
        return
    text = path.read_text(encoding="utf-8")
    for line, before, literal in literals(text):
        # std::out_of_range and std::invalid_argument are logic errors too.
        fault = any(kind + "(" in before for kind in ("logic_error", "out_of_range", "invalid_argument"))
        if fault or literal in ALLOWED_LITERALS or is_markup(literal):
            continue
        if SENTENCE.search(literal.replace("\\n", " ")):
            yield line, literal


def main(arguments):
    if not arguments:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    files = []
    for argument in map(pathlib.Path, arguments):
        if argument.is_dir():
            files += sorted(p for p in argument.rglob("*") if p.suffix in (".cpp", ".h"))
        else:
            files.append(argument)
    found = 0
    for path in files:
        for line, literal in sentences(path):
            print(f"{path}:{line}: a sentence for a person: \"{literal}\"", file=sys.stderr)
            found += 1
    if found:
        print(
            f"check-engine-words: {found} sentence(s) in the engine: report the fact (a kind "
            "with its data) and let the face say it",
            file=sys.stderr,
        )
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
