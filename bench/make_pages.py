#!/usr/bin/env python3
"""Writes a set of realistic, somewhat broken HTML pages for the end-to-end benchmark.

Usage: bench/make_pages.py OUT_DIR [COUNT] [KIB_PER_PAGE]
Deterministic: the same arguments always give the same bytes.
"""
import os, random, sys

out = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
kib = int(sys.argv[3]) if len(sys.argv) > 3 else 20
rng = random.Random(42)
words = ("the quick brown fox jumps over lazy dog markup cleaner table list paragraph "
         "element attribute entity document version output indent wrap character encoding "
         "repair report line column structure heading").split()

def sentence():
    text = " ".join(rng.choice(words) for _ in range(rng.randint(6, 18)))
    if rng.random() < 0.2:
        text += " &amp; caf&eacute; &copy; 2006"
    if rng.random() < 0.1:
        text += " & AT&T"  # an unescaped ampersand
    return text.capitalize() + "."

def block(n):
    kind = rng.random()
    if kind < 0.35:
        inner = sentence()
        if rng.random() < 0.3:
            inner = inner.replace(" ", " <b>", 1) + "</b>"
        if rng.random() < 0.1:
            inner += " <b><i>misnested</b></i>"
        end = "</p>" if rng.random() < 0.7 else ""  # paragraphs often left open
        return f"<p class=\"text\">{inner}{end}\n"
    if kind < 0.5:
        items = "".join(f"<li>{sentence()}\n" for _ in range(rng.randint(2, 6)))
        return f"<ul>\n{items}</ul>\n"
    if kind < 0.65:
        rows = "".join("<tr>" + "".join(f"<td align=center>{rng.choice(words)}" for _ in range(4)) + "\n"
                       for _ in range(rng.randint(2, 8)))
        return f"<table border=1 cellpadding=2>\n{rows}</table>\n"
    if kind < 0.75:
        return f"<h{rng.randint(1,4)}>{sentence()}</h{rng.randint(1,4)}>\n"
    if kind < 0.85:
        return (f"<a href=\"page{n}.html\" name=a{n}>{sentence()}</a> "
                f"<img src=\"img{n}.png\" width=10 height=10>\n")
    if kind < 0.92:
        return f"<font face=Arial size=2 color=#336699>{sentence()}</font><br>\n"
    return f"<div><!-- comment {n} --><span style=\"color: red\">{sentence()}</span></div>\n"

os.makedirs(out, exist_ok=True)
for i in range(count):
    parts = ["<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n",
             f"<html>\n<head>\n<title>Page {i}</title>\n<meta name=\"keywords\" content=\"vorl, bench\">\n</head>\n<body bgcolor=white>\n"]
    size = sum(map(len, parts))
    n = 0
    while size < kib * 1024:
        b = block(n)
        parts.append(b)
        size += len(b)
        n += 1
    parts.append("</body>\n</html>\n")
    with open(os.path.join(out, f"page{i:04d}.html"), "w") as f:
        f.write("".join(parts))
