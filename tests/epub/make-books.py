#!/usr/bin/env python3
"""Writes the books the EPUB checks run on into the folder named first:
book-gb18030.txt (two volumes, a 番外, a paragraph of markup characters, a
chapter of more than 260 KB), the same text as book-utf8.txt, book-utf16.txt
(UTF-16LE with its mark), book-big5.txt, plain.txt (no headings),
unshown.txt (a front matter whose title and author are control characters,
headings of control characters alone, for --heading=^\x02+$), front.txt (a
front matter larger than a book of 10 KB) and cover.png, a small image."""
import struct
import sys
import zlib
from pathlib import Path


def book_lines():
    lines = ["《检验之书》", "作者：王五", "", "　　一段简介，说说这本书。", ""]
    lines += ["第一卷 风起", ""]
    for number, name in enumerate(["初见", "相识", "别离"], 1):
        lines.append(f"第{number}章 {name}")
        for paragraph in range(6):
            lines.append(f"　　第{number}章的第{paragraph}段，<&>\"'都在这里。")
        lines.append("")
    lines += ["第二卷 云涌", "", "第4章 长路"]
    for paragraph in range(14000):
        lines.append(f"　　长路漫漫，第{paragraph}段。")
    lines += ["番外 小剧场", "　　番外的内容。", ""]
    return lines


def png():
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0)
    pixels = b"".join(b"\0" + b"\x80\x40\x20" * 8 for _ in range(8))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels)) + chunk(b"IEND", b""))


def main():
    folder = Path(sys.argv[1])
    text = "\r\n".join(book_lines()) + "\r\n"
    (folder / "book-gb18030.txt").write_bytes(text.encode("gb18030"))
    (folder / "book-utf8.txt").write_bytes(text.replace("\r\n", "\n").encode("utf-8"))
    (folder / "book-utf16.txt").write_bytes(b"\xff\xfe" + text.encode("utf-16-le"))
    big5 = "\r\n".join(["第一章 開始", "　　這是繁體的書。", "第二章 結束", "　　完。"])
    (folder / "book-big5.txt").write_bytes((big5 + "\r\n").encode("big5"))
    plain = "\r\n".join(["　　没有任何标题的书。", "", "　　只有两段。"])
    (folder / "plain.txt").write_bytes((plain + "\r\n").encode("utf-8"))
    unshown = ["书名：\x01", "作者：\x03", "　　简介。", "\x02\x02", "　　第一段。",
               "\x02", "　　第二段。"]
    (folder / "unshown.txt").write_bytes(("\r\n".join(unshown) + "\r\n").encode("utf-8"))
    front = ["《长夜》", "作者：某人"]
    front += [f"　　简介第{line}行，这是一段很长的前言内容。" for line in range(300)]
    front += ["第一章 开始", "　　正文一。", "第二章 继续", "　　正文二。"]
    (folder / "front.txt").write_bytes(("\r\n".join(front) + "\r\n").encode("utf-8"))
    (folder / "cover.png").write_bytes(png())


main()
