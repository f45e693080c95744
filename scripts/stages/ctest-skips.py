#!/usr/bin/env python3
"""ctest-skips.py BUILD_DIR: one line for each test of the last CTest run in
BUILD_DIR that was skipped, whole or in part, with its reason: a CTest test
that was skipped (a GoogleTest case, or a suite that ended with 77), and
each unittest case that a suite skipped inside a run CTest counts as passed."""

import os
import re
import sys

GTEST_SKIP = re.compile(r"^.*: Skipped\n(.*?)\n?\[  SKIPPED \]", re.M | re.S)
UNITTEST_SKIP = re.compile(r"^(test\w+) \(.*?\)(?: \[(.*?)\])? \.\.\. skipped '(.*)'$", re.M)
SAID_SKIP = re.compile(r"^(?:\S+: )?skipped[:,] (.*)$", re.M)


def main(build_dir):
    log = os.path.join(build_dir, "Testing", "Temporary", "LastTest.log")
    if not os.path.exists(log):
        return 0
    with open(log, encoding="utf-8", errors="replace") as f:
        text = f.read()
    for block in re.split(r"^-{58}\n\n(?=\d+/\d+ Testing: )", text, flags=re.M):
        named = re.search(r"^\d+/\d+ Testing: (.*)$", block, re.M)
        if not named:
            continue
        name = named.group(1)
        output = block.split("Output:\n", 1)[-1].split("<end of output>", 1)[0]
        if "Test Pass Reason:\nSkip" in block or "Test Failed" not in block and \
                re.search(r"^Test Skipped", block, re.M):
            reason = GTEST_SKIP.search(output) or SAID_SKIP.search(output)
            print(f"skipped  {name}: {reason.group(1).strip() if reason else 'no reason given'}")
            continue
        for case in UNITTEST_SKIP.finditer(output):
            sub = f" [{case.group(2)}]" if case.group(2) else ""
            print(f"skipped  {name}: {case.group(1)}{sub}: {case.group(3)}")
        for said in SAID_SKIP.finditer(output):
            if not UNITTEST_SKIP.match(said.group(0)):
                print(f"skipped  {name}: {said.group(1)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
