#!/usr/bin/env python3
"""docs_test.py SOURCE_DIR: every link between the docs (README, doc/,
CONTRIBUTING and the Windows and DOS READMEs) reaches a file that exists
and a heading it has, and every section a doc sends the reader to by name
("see "X"") is a heading of the docs."""

import os
import re
import sys

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
SEE = re.compile(r"""(?:\(|: |, )see\s+["“]([^"”]+)["”]""")
HEADING = re.compile(r"^#+\s+(.*?)\s*$", re.M)


def slug(heading):
    """The anchor a Markdown renderer gives a heading."""
    text = re.sub(r"[`*_]", "", heading.lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def main(root):
    docs = [os.path.join(root, "README.md"), os.path.join(root, "CONTRIBUTING.md")]
    doc_dir = os.path.join(root, "doc")
    docs += sorted(os.path.join(doc_dir, n) for n in os.listdir(doc_dir)
                   if n.endswith((".md", ".txt")))
    headings = {}
    for path in docs:
        with open(path, encoding="utf-8") as f:
            headings[path] = HEADING.findall(f.read()) if path.endswith(".md") else []
    every_heading = {h.lower() for found in headings.values() for h in found}
    problems = []
    for path in docs:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        name = os.path.relpath(path, root)
        for target in LINK.findall(text):
            if re.match(r"[a-z]+:", target):
                continue  # a web address: not checked here
            file_part, _, anchor = target.partition("#")
            reached = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) \
                if file_part else path
            if not os.path.exists(reached):
                problems.append(f"{name}: a link to {target}, which does not exist")
                continue
            if anchor and reached in headings and \
                    anchor not in {slug(h) for h in headings[reached]}:
                problems.append(f"{name}: a link to {target}, a heading that does not exist")
        for section in SEE.findall(text):
            wanted = " ".join(section.split()).lower().rstrip(".")
            if not any(h == wanted or h.startswith(wanted) for h in every_heading):
                problems.append(f'{name}: sends the reader to "{section}", which no doc has')
    for problem in problems:
        print(problem)
    if not problems:
        print(f"every link and section reference of {len(docs)} docs is there")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
