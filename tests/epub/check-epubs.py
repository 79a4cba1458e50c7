#!/usr/bin/env python3
"""Checks what an EPUB book must be, for the EPUB checks: the zip's first
entry is mimetype, stored, without an extra field, every name is ASCII; the
navigation document and the NCX hold the headings that --list-chapters
printed (given as a file), in order, volumes holding their chapters; the
NCX's dtb:uid is the package's identifier; the contents of a book of
headings open with its title page; the text of the headings and paragraphs
is the source's lines that are not blank, without their indent, but the
lines of the title and the author, which the title page shows.

check-epubs.py BOOK.epub LISTING SOURCE.txt ENCODING"""
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zipfile

NS = {"x": "http://www.w3.org/1999/xhtml", "n": "http://www.daisy.org/z3986/2005/ncx/",
      "o": "http://www.idpf.org/2007/opf", "dc": "http://purl.org/dc/elements/1.1/"}
OPS = "http://www.idpf.org/2007/ops"
INDENT = " \t\u3000"


def fail(message):
    print(f"check-epubs: {sys.argv[1]}: {message}", file=sys.stderr)
    sys.exit(1)


def check_zip(path):
    raw = open(path, "rb").read(64)
    method, name_length, extra_length = struct.unpack("<8xH16xHH", raw[:30])
    if raw[:4] != b"PK\x03\x04" or raw[30:38] != b"mimetype" or method != 0 or extra_length:
        fail("the first entry is not mimetype, stored, without an extra field")
    book = zipfile.ZipFile(path)
    for name in book.namelist():
        if not name.isascii():
            fail(f"the name {name!r} is not ASCII")
    return book


def nav_entries(items, depth=0):
    entries = []
    for item in items:
        link = item.find("x:a", NS)
        entries.append((depth, link.text))
        inner = item.find("x:ol", NS)
        if inner is not None:
            entries += nav_entries(inner.findall("x:li", NS), depth + 1)
    return entries


def ncx_entries(points, depth=0):
    entries = []
    for point in points:
        entries.append((depth, point.find("n:navLabel/n:text", NS).text))
        entries += ncx_entries(point.findall("n:navPoint", NS), depth + 1)
    return entries


def main():
    path, listing, source, encoding = sys.argv[1:5]
    book = check_zip(path)
    opf = ET.fromstring(book.read("OEBPS/content.opf"))
    identifier = opf.find("o:metadata/dc:identifier", NS).text
    nav = ET.fromstring(book.read("OEBPS/nav.xhtml"))
    contents = [element for element in nav.iter(f"{{{NS['x']}}}nav")
                if element.get(f"{{{OPS}}}type") == "toc"]
    if len(contents) != 1:
        fail("the navigation document has no one table of contents")
    navigation = nav_entries(contents[0].findall("x:ol/x:li", NS))
    ncx = ET.fromstring(book.read("OEBPS/toc.ncx"))
    table = ncx_entries(ncx.findall("n:navMap/n:navPoint", NS))
    uid = [m.get("content") for m in ncx.findall("n:head/n:meta", NS)
           if m.get("name") == "dtb:uid"]
    if uid != [identifier]:
        fail(f"the NCX's dtb:uid {uid} is not the identifier {identifier}")
    if navigation != table:
        fail(f"the navigation document and the NCX differ:\n{navigation}\n{table}")
    listed = [line.split("\t", 1)[1] for line in open(listing, encoding="utf-8").read().splitlines()]
    title = opf.find("o:metadata/dc:title", NS).text
    creator = opf.find("o:metadata/dc:creator", NS)
    author = creator.text if creator is not None else None
    # A book of headings opens with its title page, and a long front part.
    labels = [label for _, label in navigation]
    if listed:
        if labels[:1] != [title]:
            fail(f"the contents do not begin with the title page: {labels}")
        labels = labels[2:] if labels[1:2] == ["前言"] else labels[1:]
    if listed and labels != listed:
        fail(f"the table of contents is not the listing:\n{navigation}\n{listed}")
    for depth, label in navigation:
        volume = re.match(r"^第\S+卷", label) is not None
        if depth == 1 and volume:
            fail(f"the volume {label} is nested")
    pages = [item.get("idref") for item in opf.findall("o:spine/o:itemref", NS)]
    read = []
    for page in pages:
        if page in ("cover", "nav"):
            continue
        body = ET.fromstring(book.read(f"OEBPS/{page}.xhtml")).find("x:body", NS)
        for element in body:
            if element.get("class") == "title-page":
                shown = [part.text for part in element]
                if shown != [title] + ([author] if author else []):
                    fail(f"the title page shows {shown}")
                continue
            read.append(element.text or "")
    text = open(source, "rb").read().decode(encoding).lstrip("\ufeff")
    lines = [line.rstrip("\r").lstrip(INDENT) for line in text.split("\n")]
    expected = [line for line in lines if line.strip(INDENT)]
    # The lines that named the book and its author are the title page's.
    for name in (title, author):
        naming = [at for at, line in enumerate(expected[:8]) if name and name in line]
        if naming and expected[naming[0]] not in read[:8]:
            del expected[naming[0]]
    if read != expected:
        fail("the text of the pages is not the source's lines")


main()
