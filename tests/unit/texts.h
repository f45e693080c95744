/*
 * Holds expected output as character arrays, so that a test can compare a message byte for byte,
 * line breaks and trailing spaces included. WEEKRUN_VERSION is joined in by the preprocessor and
 * must therefore be a string literal. Being constexpr at namespace scope, the arrays have internal
 * linkage, and several test sources can include them without clashing.
 */
#pragma once

#include "common/version.h"

// The program's texts that several tests expect whole.
namespace weekrun::testing {

// The padding around the version is fixed, so a version of another length shifts the right border
// of that row.
constexpr char kBanner[] =
    "\n           *******************************************************"
    "\n           *                                                     *"
    "\n           *   Runs a command at boot on chosen days and hours   *"
    "\n           *   Usage: WEEKRUN day number /n_time-time program    *"
    "\n           *                    version " WEEKRUN_VERSION
    "                     *"
    "\n           *******************************************************\n\n";
constexpr char kNotFound[] =
    "\n\n          DATA FILE NOT FOUND.  ASSUMING THAT THIS IS"
    "\n        THE FIRST TIME WEEKRUN HAS BEEN RAN ON THIS SYSTEM.\n\n";
constexpr char kBootedEarlier[] = "\n\n System booted earlier today.  Boot continuing\n\n";
constexpr char kRanThisWeek[] = "\n\n Command ran earlier this week.  Boot continuing\n\n";
constexpr char kRestricted[] = "\n\n In restricted time range.  Continue normal boot.\n";
constexpr char kIncorrectYear[] =
    "\n\n    Your computer's clock has an incorrect year."
    "\n\n    Please check the Date and Time of the Computer's clock."
    "\n\n    Program WEEKRUN halted. \n\n";
constexpr char kVersionQuery[] =
    "\n\n    This is version " WEEKRUN_VERSION " of WEEKRUN\n\n    Dated 18 June 1991\n";
constexpr char kInvalidDay[] =
    "\n\n Invalid day parameter.  Valid parameters are:"
    "\n ALL, ANY, MON, TUE, WED, THU, FRI, SAT, SUN \n\n";
constexpr char kInvalidNumber[] =
    "\n\n Invalid num parameter.  Valid parameters are:\n 0 or 1 \n\n";
constexpr char kInvalidSwitch[] =
    "\n\n Invalid NOT-TIME Switch.  A valid not-time switch must"
    "\n start with a `/n', followed by two, four digit times"
    "\n in military time, seperated by a dash, eg., `/n0900-1400'\n\n";
// One field to a line, in the order DateFields takes them: weekday, date, month, hour, minute,
// year. This is 31 May 1991, 17:02.
constexpr char kFriday[] = "fri\n31\nmay\n17\n02\n1991\n";

}  // namespace weekrun::testing
