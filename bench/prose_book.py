#!/usr/bin/env python3
"""Writes a deterministic GBK book that reads like a real novel to the
chapter finder: prose and dialogue in which many lines begin with 第 and are
no heading (第一次, 第二天, 第三个人), indented paragraphs, and a heading
with a title every 200 to 2000 lines. The generated book of GenerateBook.cpp
has few such near misses, so it hides the cost of lines that look like
headings at first and turn out not to be.

    python3 bench/prose_book.py OUTPUT BYTES [SEED]
"""
import random
import sys

NUMERALS = "一二三四五六七八九十"
WORDS = ("我们 他们 自己 什么 没有 一个 知道 时候 这样 已经 起来 看见 声音 "
         "眼睛 心中 江湖 剑法 师父 弟子 山下 门外 夜色 风雨 天下 少年 姑娘").split()
PUNCT = "，，，。。！？、；"
NEAR_MISSES = ("次", "天", "个人", "回合", "日", "二次", "场", "眼", "招", "位")
TITLES = ("风起云涌", "夜雨孤灯", "初入江湖", "剑影", "故人来", "山外青山",
          "生死一线", "月下独酌", "归途", "大结局前夜")


def numeral(rng, n):
    if n < 10:
        return NUMERALS[n - 1] if n else "零"
    if n >= 1000:
        thousands, rest = divmod(n, 1000)
        tail = "" if rest == 0 else ("零" if rest < 100 else "") + numeral(rng, rest)
        if 10 <= rest < 20:
            tail = "零一" + tail[1:]
        return NUMERALS[thousands - 1] + "千" + tail
    if n >= 100:
        hundreds, rest = divmod(n, 100)
        tail = "" if rest == 0 else ("零" if rest < 10 else "") + numeral(rng, rest)
        if 10 <= rest < 20:
            tail = "一" + tail
        return NUMERALS[hundreds - 1] + "百" + tail
    tens, ones = divmod(n, 10)
    head = "" if tens == 1 else NUMERALS[tens - 1]
    return head + "十" + (NUMERALS[ones - 1] if ones else "")


def sentence(rng):
    words = "".join(rng.choice(WORDS) for _ in range(rng.randint(2, 8)))
    return words + rng.choice(PUNCT)


def prose_line(rng):
    kind = rng.random()
    if kind < 0.12:  # a line that begins like a heading and is none
        start = "第" + numeral(rng, rng.randint(1, 30)) + rng.choice(NEAR_MISSES)
        return start + "".join(sentence(rng) for _ in range(rng.randint(1, 4)))
    if kind < 0.35:  # dialogue
        return "“" + "".join(sentence(rng) for _ in range(rng.randint(1, 3))) + "”"
    return "　　" + "".join(sentence(rng) for _ in range(rng.randint(1, 6)))


def main():
    out, size = sys.argv[1], int(sys.argv[2])
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20270104)
    written, chapter, to_heading = 0, 1, 0
    with open(out, "wb") as book:
        while written < size:
            if to_heading == 0:
                line = "第" + numeral(rng, chapter) + "章 " + rng.choice(TITLES)
                chapter += 1
                to_heading = rng.randint(200, 2000)
            else:
                line = prose_line(rng)
                to_heading -= 1
            data = (line + "\r\n").encode("gbk")
            book.write(data)
            written += len(data)


if __name__ == "__main__":
    main()
