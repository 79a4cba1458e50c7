#!/usr/bin/env python3
"""Precision and recall of `quillan --list-chapters` on generated books.

Builds books whose chapter headings sit at known lines, in GB18030, Big5
(when every character of the book exists there), UTF-8 and UTF-16LE, runs
`quillan --list-chapters` on each and compares the line numbers it lists with
the lines the generator placed. Around the headings the books carry prose
indented with two ideographic spaces and decoys a reader would not take for
headings: prose that begins like a heading, numbered lists inside chapters,
a table of contents, a bracketed coda of a song, 〖正文〗.

Books of the forms the built-in rules support are totalled apart from the
habits of classics and downloaders and from books numbered without 第
(`一 title`, `1. title`, `001`, `part1`, `Chapter.12`, `☆、title`), which
the rules take only as a sequence running through the book.

Usage: headings.py QUILLAN [WORK_FOLDER] [--keep]
"""

import os
import random
import subprocess
import sys
import tempfile

IDEO_SPACE = "\u3000"
DIGITS = "零一二三四五六七八九"
FINANCIAL = "零壹貳參肆伍陸柒捌玖"

SIMP_PHRASES = [
    "天色渐渐暗了下来", "他站在门口望着远处的山", "风从河面上吹过来", "她笑了笑没有说话",
    "街上的行人越来越少", "屋里只点着一盏灯", "远处传来几声狗叫", "他把信折好放进怀里",
    "雨下了一整夜", "桌上的茶早已凉了", "两人沿着小路往前走", "城门外停着一辆马车",
    "老人慢慢地抬起头", "院子里的树叶落了一地", "他想起了很多年前的事", "月光照在窗台上",
]
TRAD_PHRASES = [
    "天色漸漸暗了下來", "他站在門口望著遠處的山", "風從河面上吹過來", "她笑了笑沒有說話",
    "街上的行人越來越少", "屋裡只點著一盞燈", "遠處傳來幾聲狗叫", "他把信摺好放進懷裡",
    "雨下了一整夜", "桌上的茶早已涼了", "兩人沿著小路往前走", "城門外停著一輛馬車",
    "老人慢慢地抬起頭", "院子裡的樹葉落了一地", "他想起了很多年前的事", "月光照在窗臺上",
]
SIMP_WORDS = ["归来", "夜雨", "山门", "故人", "长街", "旧梦", "春风", "孤城", "远行", "灯火",
              "江湖", "初见", "离别", "重逢", "风波", "秘密", "暗流", "晨光"]
TRAD_WORDS = ["歸來", "夜雨", "山門", "故人", "長街", "舊夢", "春風", "孤城", "遠行", "燈火",
              "江湖", "初見", "離別", "重逢", "風波", "秘密", "暗流", "晨光"]


def chinese_number(n, digits=DIGITS, ten="十", hundred="百"):
    """一, 十, 十二, 二十, 一百零一, 一百一十 as books write them."""
    if n < 10:
        return digits[n]
    if n < 20:
        return ten + (digits[n % 10] if n % 10 else "")
    if n < 100:
        return digits[n // 10] + ten + (digits[n % 10] if n % 10 else "")
    rest = n % 100
    head = digits[n // 100] + hundred
    if rest == 0:
        return head
    if rest < 10:
        return head + digits[0] + digits[rest]
    return head + digits[rest // 10] + ten + (digits[rest % 10] if rest % 10 else "")


def positional_number(n):
    """Traditional editions write round tens digit by digit with ○: 一○, 二○, 一○○."""
    return "".join("○" if c == "0" else DIGITS[int(c)] for c in str(n))


def classic_number(n):
    return positional_number(n) if n % 10 == 0 else chinese_number(n)


def financial_number(n):
    return chinese_number(n, FINANCIAL, "拾", "佰")


class Book:
    """Lines of a book, with the indices (0-based) of its placed headings."""

    def __init__(self, name, trad, seed, group="supported"):
        self.name = name
        self.trad = trad
        self.group = group
        self.rng = random.Random(seed)
        self.lines = []
        self.headings = set()
        self.decoys = 0

    def words(self):
        return TRAD_WORDS if self.trad else SIMP_WORDS

    def title(self):
        w = self.words()
        return self.rng.choice(w) + self.rng.choice(w)

    def sentence(self):
        phrases = TRAD_PHRASES if self.trad else SIMP_PHRASES
        parts = [self.rng.choice(phrases) for _ in range(self.rng.randint(2, 5))]
        return "，".join(parts) + "。"

    def prose(self, count):
        for _ in range(count):
            self.lines.append(IDEO_SPACE * 2 + self.sentence())

    def blank(self):
        self.lines.append("")

    def heading(self, text):
        self.headings.add(len(self.lines))
        self.lines.append(text)

    def text(self, line):
        self.lines.append(line)

    def chapter(self, head, decoy=None):
        """A heading, a blank line, prose and perhaps a decoy inside it."""
        self.heading(head)
        self.blank()
        self.chapter_body(decoy)

    def chapter_body(self, decoy=None):
        self.prose(self.rng.randint(10, 20))
        if decoy:
            self.decoys += len(decoy)
            for line in decoy:
                self.text(line)
            self.prose(self.rng.randint(2, 4))
        self.blank()


def front_matter(book, title, contents):
    book.text(title)
    book.text("作者：佚名")
    book.blank()
    book.prose(2)
    book.blank()
    if contents:
        book.text("目录" if not book.trad else "目錄")
        book.blank()
        for entry in contents:
            book.decoys += 1
            book.text(entry)
        book.blank()
        book.prose(1)
        book.blank()


def simp_decoys(rng, n):
    """Prose and lists a careless rule would take for headings."""
    choices = [
        [IDEO_SPACE * 2 + "第三节比赛结束的时候，场上的比分已经追平了。"],
        ["第三节比赛结束的时候，他们还落后十分。"],
        [IDEO_SPACE * 2 + "第一次见面时，他还只是个孩子。"],
        ["第一次见面时，他什么也没说。"],
        ["第二天一早，雨就停了。"],
        ["1、苹果", "2、香蕉", "3、橘子"],
        ["一、首先要把门关好。", "二、其次要把灯熄掉。", "三、最后才能出门。"],
        ["【尾声】冤家下得忒薄幸，教人空自倚阑干。"],
        ["〖正文〗"],
    ]
    return choices[n % len(choices)] if rng.random() < 0.5 else None


def trad_decoys(rng, n):
    choices = [
        [IDEO_SPACE * 2 + "第三節比賽結束的時候，場上的比分已經追平了。"],
        ["第一次見面時，他什麼也沒說。"],
        ["1、蘋果", "2、香蕉", "3、橘子"],
        ["一、首先要把門關好。", "二、其次要把燈熄掉。", "三、最後才能出門。"],
        ["【尾聲】冤家下得忒薄倖，教人空自倚闌干。"],
    ]
    return choices[n % len(choices)] if rng.random() < 0.5 else None


def sequence_decoys(rng, n):
    """Numbers at a line's start that are no chapter: dates, prices, verse
    numbering, a list with a paragraph between its items, a year alone."""
    choices = [
        ["2019年3月1日，晴。"],
        ["100元一斤，贵了些。"],
        ["1 床前明月光", "2 疑是地上霜", "3 举头望明月", "4 低头思故乡"],
        ["1. 先说第一件事。", IDEO_SPACE * 2 + "这件事要紧。", "2. 再说第二件事。",
         IDEO_SPACE * 2 + "这件事也要紧。", "3. 最后一件事。"],
        ["2019"],
        ["3.14"],
        ["12:30 他出门了。"],
        ["一、首先要把门关好。", "二、其次要把灯熄掉。"],
        ["1、苹果", "2、香蕉"],
    ]
    return choices[n % len(choices)] if rng.random() < 0.6 else None


def web_novel(seed):
    """第N章 title, with 序章/楔子 before, 番外/后记 after and a table of contents."""
    book = Book("web 第N章", False, seed)
    count = 120
    titles = [book.title() for _ in range(count + 1)]
    heads = []
    for n in range(1, count + 1):
        if n == 12:
            heads.append("第 十二 章 " + titles[n])
        elif n == 24:
            heads.append("二十四章 " + titles[n])
        elif n == 37:
            heads.append(IDEO_SPACE * 2 + "第三十七章 " + titles[n])
        else:
            heads.append("第" + chinese_number(n) + "章 " + titles[n])
    contents = ["序章 " + titles[0], "楔子"] + [h.strip(IDEO_SPACE) for h in heads[:20]]
    front_matter(book, "《长街旧梦》", contents)
    book.chapter("序章 " + titles[0])
    book.chapter("楔子")
    for n, head in enumerate(heads, 1):
        book.chapter(head, simp_decoys(book.rng, n))
    book.chapter("番外 " + book.title())
    book.chapter("后记")
    return book


def classic(seed, trad):
    """第N回 with a couplet, round tens written with ○, 零 in 第一百零一回."""
    book = Book("classic 第N回" + (" trad" if trad else ""), trad, seed)
    front_matter(book, "《孤城遠行記》" if trad else "《孤城远行记》", None)
    for n in range(1, 121):
        couplet = book.title() + book.title() + " " + book.title() + book.title()
        decoy = (trad_decoys if trad else simp_decoys)(book.rng, n)
        book.chapter("第" + classic_number(n) + "回 " + couplet, decoy)
    book.chapter("尾聲" if trad else "尾声")
    return book


def volumes(seed):
    """第N卷 volumes, chapters counted through the book, 番外 and 后记 at the end."""
    book = Book("volumes 第N卷", False, seed)
    front_matter(book, "书名：春风孤城", None)
    chapter = 0
    for volume in range(1, 7):
        book.heading("第" + chinese_number(volume) + "卷 " + book.title())
        for _ in range(20):
            chapter += 1
            book.chapter("第" + str(chapter) + "章 " + book.title(), simp_decoys(book.rng, chapter))
    book.chapter("番外 " + book.title())
    book.chapter("后记")
    book.chapter("尾声")
    return book


def sections_trad(seed):
    """Traditional 第一節 headings, 後記 at the end."""
    book = Book("trad 第N節", True, seed)
    front_matter(book, "《舊夢》", None)
    for n in range(1, 101):
        book.chapter("第" + chinese_number(n) + "節 " + book.title(), trad_decoys(book.rng, n))
    book.chapter("後記")
    return book


def financial_trad(seed):
    """Traditional 第貳章 headings with financial numerals, 楔子 and 尾聲."""
    book = Book("trad 第貳章", True, seed)
    front_matter(book, "《燈火》", None)
    book.chapter("楔子")
    for n in range(1, 61):
        book.chapter("第" + financial_number(n) + "章 " + book.title(), trad_decoys(book.rng, n))
    book.chapter("尾聲")
    return book


def numbered(name, form, count, trad, seed):
    """Chapters numbered without 第, in sequence through the book."""
    book = Book("no 第: " + name, trad, seed, group="sequence")
    front_matter(book, "《重逢》", None)
    decoys = trad_decoys if trad else simp_decoys
    for n in range(1, count + 1):
        book.chapter(form(n, book), decoys(book.rng, n))
    return book


def mixed_arabic(n, book):
    """1. title, 2．title and 27 title in one book, as copies from the web mix them."""
    return str(n) + [". ", "．", " "][n % 3] + book.title()


def part_or_bare(n, book):
    """part1 title, with some chapters a bare 22."""
    return str(n) if n % 7 == 1 and n > 1 else "part" + str(n) + " " + book.title()


def sequence_book(name, form, count, seed, group="sequence"):
    """Chapters numbered without 第, with numbers at lines' starts inside them."""
    book = Book(name, False, seed, group=group)
    front_matter(book, "《重逢》", None)
    for n in range(1, count + 1):
        book.chapter(form(n, book), sequence_decoys(book.rng, n))
    return book


def sequence_run_on(seed):
    """一 title … where every fourth heading runs on into its text (诗曰：…)."""
    def form(n, book):
        head = chinese_number(n) + " " + book.title() + book.title()
        return head + "诗曰：" + book.sentence() if n % 4 == 1 else head
    return sequence_book("habits 一 title run-on", form, 40, 18, group="habits")


def sections_inside(seed):
    """第N章 whose chapters hold sections 一 二 三 apart, and the numbers of
    sequence_decoys: none of them a chapter."""
    book = Book("第N章, sections 一 二 三 inside", False, seed)
    front_matter(book, "《长夜》", None)
    for n in range(1, 61):
        book.heading("第" + chinese_number(n) + "章 " + book.title())
        book.blank()
        for section in range(1, 4):
            book.decoys += 1
            book.text(chinese_number(section))
            book.blank()
            book.prose(book.rng.randint(6, 10))
            book.blank()
        decoy = sequence_decoys(book.rng, n)
        if decoy:
            book.decoys += len(decoy)
            for line in decoy:
                book.text(line)
            book.prose(2)
        book.blank()
    return book


def notes_before(seed):
    """第N章 after three numbered notes far apart in the front matter: the
    notes are decoys, though three lines of a count in a row."""
    book = Book("第N章, notes 1. 2. 3. before it", False, seed)
    front_matter(book, "《长夜》", None)
    for n in range(1, 4):
        book.decoys += 1
        book.text(str(n) + ". " + book.title())
        book.prose(6)
        book.blank()
    for n in range(1, 61):
        book.chapter("第" + chinese_number(n) + "章 " + book.title(), simp_decoys(book.rng, n))
    return book


def sections_in_sequence(name, form, section, count, seed):
    """Chapters numbered without 第 whose chapters hold numbered sections far
    apart, of another form: the sections are decoys."""
    book = Book(name, False, seed, group="sequence")
    front_matter(book, "《长夜》", None)
    for n in range(1, count + 1):
        book.heading(form(n, book))
        book.blank()
        for s in range(1, 4):
            book.decoys += 1
            book.text(section(s))
            book.blank()
            book.prose(book.rng.randint(6, 10))
            book.blank()
    return book


def habits(seed):
    """A classic's and a downloader's habits: a heading running on into its text,
    an indent of four spaces, a heading repeated on the next line."""
    book = Book("habits 第N回", False, seed, group="habits")
    front_matter(book, "《江湖夜雨》", None)
    for n in range(1, 101):
        couplet = book.title() + book.title() + " " + book.title() + book.title()
        head = "第" + chinese_number(n) + "回 " + couplet
        if n % 4 == 1:
            book.chapter(head + "诗曰：" + book.sentence())
        elif n % 4 == 2:
            book.chapter("    " + head)
        elif n % 4 == 3:
            book.heading(head)
            book.decoys += 1
            book.text(head)
            book.blank()
            book.chapter_body()
        else:
            book.chapter(head)
    return book


def junk_prefix(seed):
    """The same few characters left by a downloader before every heading."""
    book = Book("junk 《》目录 第N回", False, seed, group="habits")
    front_matter(book, "《灯火》", None)
    for n in range(1, 101):
        book.chapter("《》目录 第" + chinese_number(n) + "回 " + book.title(), simp_decoys(book.rng, n))
    return book


def omnibus(seed):
    """Six parts listed in a table of contents that ends in 第六部, a blurb after it."""
    book = Book("omnibus 第N部", False, seed)
    parts = ["第" + chinese_number(n) + "部 " + book.title() for n in range(1, 7)]
    front_matter(book, "《远行》合集", parts)
    for part in parts:
        book.heading(part)
        book.blank()
        for n in range(1, 21):
            book.chapter("第" + chinese_number(n) + "章 " + book.title(), simp_decoys(book.rng, n))
    return book


def all_books():
    books = [web_novel(1), classic(2, False), classic(3, True), volumes(4),
             sections_trad(5), financial_trad(6), omnibus(11), habits(12), junk_prefix(13)]
    books += [
        numbered("一 title", lambda n, b: chinese_number(n) + " " + b.title(), 50, False, 7),
        numbered("1. title", lambda n, b: str(n) + ". " + b.title(), 80, True, 8),
        numbered("001", lambda n, b: "%03d" % n, 90, False, 9),
        numbered("Chapter.N", lambda n, b: "Chapter." + str(n), 70, True, 10),
        numbered("[第N章]", lambda n, b: "[第" + chinese_number(n) + "章] " + b.title(), 60, False, 14),
        numbered("☆、title", lambda n, b: "☆、" + b.title(), 60, False, 15),
        numbered("一、title", lambda n, b: chinese_number(n) + "、" + b.title(), 60, False, 19),
        numbered("1、title", lambda n, b: str(n) + "、" + b.title(), 60, True, 20),
        numbered("【第N章】", lambda n, b: "【第" + chinese_number(n) + "章】" + b.title(), 60,
                 False, 21),
        sequence_book("1. / 2． / 27 title, numbers", mixed_arabic, 90, 22),
        sequence_book("part1 title, bare 22", part_or_bare, 60, 23),
        sequence_book("一 title, numbers inside", lambda n, b: chinese_number(n) + " " + b.title(),
                      50, 24),
        sequence_run_on(25),
        sections_in_sequence("1. title, sections 一 二 三", lambda n, b: str(n) + ". " + b.title(),
                             lambda s: chinese_number(s), 40, 27),
        sections_in_sequence("一 title, sections 一、", lambda n, b: chinese_number(n) + " " + b.title(),
                             lambda s: chinese_number(s) + "、" + "小节", 40, 28),
        sections_inside(26),
        notes_before(29),
    ]
    return books


ENCODINGS = [("gb18030", "gb18030", "\r\n"), ("big5", "big5", "\r\n"),
             ("utf-8", "utf-8", "\n"), ("utf-16le", "utf-16le", "\r\n")]


def encode(book, codec, line_end):
    """The book's bytes, or None when a character has no place in the encoding."""
    text = line_end.join(book.lines) + line_end
    if codec == "utf-16le":
        text = "\ufeff" + text
    try:
        return text.encode(codec)
    except UnicodeEncodeError:
        return None


def listed_lines(quillan, path):
    """Line numbers (1-based) `--list-chapters` lists, and its standard error."""
    run = subprocess.run([quillan, "--list-chapters", path], capture_output=True, timeout=60)
    found = []
    for line in run.stdout.decode("utf-8", "replace").splitlines():
        number = line.split("\t", 1)[0].strip()
        if number.isdigit():
            found.append(int(number))
    # The warning of a book whose headings leave most of it in one piece names --heading.
    warned = "--heading" in run.stderr.decode("utf-8", "replace")
    return set(found), run.returncode, warned


def ratio(part, whole):
    return 100.0 * part / whole if whole else 100.0


def show_lines(book, numbers, limit=3):
    shown = []
    for number in sorted(numbers)[:limit]:
        text = book.lines[number - 1] if 0 < number <= len(book.lines) else ""
        shown.append("%d:%s" % (number, text.strip(IDEO_SPACE)[:14]))
    more = " …(+%d)" % (len(numbers) - limit) if len(numbers) > limit else ""
    return ", ".join(shown) + more


def measure(quillan, work, book, encoding):
    label, codec, line_end = encoding
    data = encode(book, codec, line_end)
    if data is None:
        return None
    stem = book.name.replace(" ", "_").replace(":", "").replace(".", "").replace("/", "")
    path = os.path.join(work, "%s.%s.txt" % (stem, label))
    with open(path, "wb") as out:
        out.write(data)
    placed = {i + 1 for i in book.headings}
    found, status, warned = listed_lines(quillan, path)
    return {"book": book, "encoding": label, "placed": placed, "found": found, "status": status,
            "hits": len(placed & found), "missed": placed - found, "wrong": found - placed,
            "warned": warned}


def print_row(name, counts, warned=""):
    placed, decoys, found, hits = counts
    print("%-30s %6d %6d %6d %6d %9.1f%% %7.1f%% %s" % (name, placed, decoys, found, hits,
                                                        ratio(hits, found), ratio(hits, placed),
                                                        warned))


def print_group(title, results):
    print("\n## " + title + "\n")
    print("%-30s %6s %6s %6s %6s %10s %8s %s" % ("book / encoding", "placed", "decoys", "listed",
                                                 "right", "precision", "recall", "warned"))
    totals = [0, 0, 0, 0]
    for r in results:
        counts = (len(r["placed"]), r["book"].decoys, len(r["found"]), r["hits"])
        print_row(r["book"].name + " / " + r["encoding"], counts, "yes" if r["warned"] else "no")
        if r["missed"]:
            print("    missed: " + show_lines(r["book"], r["missed"]))
        if r["wrong"]:
            print("    wrong:  " + show_lines(r["book"], r["wrong"]))
        if r["status"] != 0:
            print("    exit status %d" % r["status"])
        totals = [t + c for t, c in zip(totals, counts)]
    print_row("TOTAL", totals)


def main(argv):
    args = [a for a in argv[1:] if a != "--keep"]
    if not args:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    quillan = args[0]
    work = args[1] if len(args) > 1 else tempfile.mkdtemp(prefix="quillan-headings-")
    os.makedirs(work, exist_ok=True)
    groups = {"supported": [], "habits": [], "sequence": []}
    for book in all_books():
        for encoding in ENCODINGS:
            result = measure(quillan, work, book, encoding)
            if result:
                groups[book.group].append(result)
    print_group("Forms the built-in rules read (第N章, 第N回, volumes, keywords, traditional)",
                groups["supported"])
    print_group("Habits of classics and downloaders (run-on, indent, repeat, junk prefix)",
                groups["habits"])
    print_group("Numbered without 第, [第N章], ☆、, taken as sequences", groups["sequence"])
    if "--keep" in argv:
        print("\nbooks kept in " + work)
    elif len(args) < 2:
        for name in os.listdir(work):
            os.remove(os.path.join(work, name))
        os.rmdir(work)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
