"""The program's own texts that the Python tests expect whole, in one place
(the C++ tests keep theirs in tests/unit/texts.h), with the version read
from the project's one home of it."""

import os
import re

VERSION = re.search(rb"project\(weekrun VERSION ([0-9.]+)",
                    open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                      "CMakeLists.txt"), "rb").read()).group(1)

BANNER = (
    b"\n           *******************************************************"
    b"\n           *                                                     *"
    b"\n           *   Runs a command at boot on chosen days and hours   *"
    b"\n           *   Usage: WEEKRUN day number /n_time-time program    *"
    b"\n           *                    version " + VERSION + b"                     *"
    b"\n           *******************************************************\n\n"
)
NOT_FOUND = (
    b"\n\n          DATA FILE NOT FOUND.  ASSUMING THAT THIS IS"
    b"\n        THE FIRST TIME WEEKRUN HAS BEEN RAN ON THIS SYSTEM.\n\n"
)
BOOTED_EARLIER = b"\n\n System booted earlier today.  Boot continuing\n\n"
RESTRICTED = b"\n\n In restricted time range.  Continue normal boot.\n"
RAN_THIS_WEEK = b"\n\n Command ran earlier this week.  Boot continuing\n\n"
TIME_TAIL = b"\n start with a `/n', followed by two, four digit times"
FRIDAY = b"fri\n31\nmay\n17\n02\n1991\n"
# The end of every one-line reason: "Cannot WHAT: DETAIL" and this.
HALTED = b".  Program WEEKRUN halted. \n\n"


def crlf(text):
    """As DOS and Windows print and store it."""
    return text.replace(b"\n", b"\r\n")
