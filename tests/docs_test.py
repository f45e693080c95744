#!/usr/bin/env python3
"""docs_test.py SOURCE_DIR: every link between the docs (README, doc/,
CONTRIBUTING and the Windows and DOS READMEs) reaches a file that exists
and a heading it has, every section a doc sends the reader to by name
("see "X"") is a heading of the docs, and every text that is shipped gives
the exit statuses the program has."""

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


def program_statuses(root):
    """The statuses of a run that does not launch, from their one home."""
    with open(os.path.join(root, "common", "exit_status.h"), encoding="utf-8") as f:
        text = f.read()
    return {name: int(re.search(rf"{name} = (\d+);", text).group(1))
            for name in ("kExitStopped", "kExitFailed")}


def exit_status_entries(path, text):
    """The entries of a doc's exit-status section: a table row, an indented
    entry with its continuation lines, or a sentence of prose."""
    if path.endswith(".1.in"):
        section = re.search(r"^\.SH EXIT STATUS\n(.*?)^\.SH ", text, re.S | re.M).group(1)
        lines = [line for line in section.splitlines() if not line.startswith((".T", "lb", "l l"))]
        rows = [line for line in lines if "\t" in line]
        prose = " ".join(line for line in lines if "\t" not in line and not line.startswith(".P"))
        return rows + re.split(r"(?<=[.;])\s+", prose)
    if path.endswith(".txt"):
        found = re.search(r"^(?:Exit status|ERRORLEVEL)\n(?:-+\n)?((?:[ \t]+.*\n)+)", text, re.M)
        return re.split(r"\n(?=  \S)", found.group(1))
    section = re.search(r"^## Exit status\n(.*?)^## ", text, re.S | re.M).group(1)
    rows = [line for line in section.splitlines() if line.startswith("|")]
    prose = " ".join(line for line in section.splitlines() if not line.startswith("|"))
    return rows + re.split(r"(?<=[.;])\s+", prose)


# A run of a mistyped line never runs its command: a failure, never "not now".
MISTYPED = re.compile(r"mistyped|wrong parameter|rejected parameter|invalid|typo|fewer than",
                      re.I)


def exit_status_problems(name, path, text, statuses):
    problems = []
    stopped, failed = str(statuses["kExitStopped"]), str(statuses["kExitFailed"])
    for entry in exit_status_entries(path, text):
        flat = " ".join(entry.split())
        if not MISTYPED.search(flat) or "check" in flat:
            continue  # --check answers a mistyped line with its own status
        numbers = re.findall(r"(?<![\w.+-])\d+(?![\w.])", re.sub(r"\\f.", "", flat))
        if stopped in numbers or failed not in numbers:
            problems.append(f"{name}: a mistyped line's status is not {failed} in: {flat}")
    return problems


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
    statuses = program_statuses(root)
    shipped = [os.path.join(root, "README.md"), os.path.join(doc_dir, "README-windows.txt"),
               os.path.join(doc_dir, "README-dos.txt"), os.path.join(root, "man", "weekrun.1.in")]
    for path in shipped:
        with open(path, encoding="utf-8") as f:
            problems += exit_status_problems(os.path.relpath(path, root), path, f.read(), statuses)
    for problem in problems:
        print(problem)
    if not problems:
        print(f"every link and section reference of {len(docs)} docs is there")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
