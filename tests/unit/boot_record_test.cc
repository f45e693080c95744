/*
 * Drives the parsing, formatting, loading, saving and restoring of a six-field boot record, with
 * FakePlatform holding the files in memory. Most tests walk a table: a row plants file contents or
 * a failure keyed by path or step, one function runs, and the verdict's text and outcome are
 * compared along with what the file map then holds. A fresh platform per row keeps one row's files
 * out of the next; SaveAndRestore instead reuses one platform across its calls.
 */
#include "record/boot_record.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "record/file_replacement.h"
#include "texts.h"

namespace weekrun {
namespace {

using testing::FakePlatform;
using testing::kNotFound;

constexpr char kPath[] = "/opt/boot/weekrun.DAT";
const DataFile kFile{kPath, kPath};

// Fields are compared as text, so "7" and "07" count as different records.
bool operator==(const BootRecord& a, const BootRecord& b) {
  return a.day_name == b.day_name && a.date == b.date && a.month == b.month && a.hour == b.hour &&
         a.minute == b.minute && a.year == b.year;
}

// Any run of white space separates fields: the third row mixes blanks, tab, vertical tab, form
// feed and an empty line and still yields six, and its seventh word is dropped. Absent fields stay
// empty.
TEST(ParseBootRecord, SplitsOnWhiteSpace) {
  const BootRecord run{"tue", "18", "jun", "07", "30", "1991"};
  const struct {
    // A std::string, since one row holds a NUL byte: its explicit length 6 covers t, NUL, e,
    // newline and two more bytes, and the NUL stays inside the first field.
    std::string text;
    BootRecord record;
  } cases[] = {
      {"tue\n18\njun\n07\n30\n1991\n", run},
      {"tue\r\n18\r\njun\r\n07\r\n30\r\n1991\r\n", run},
      {"  tue 18\tjun\v07\f30\n\n1991\nseventh\n", run},
      {"tue\n18\njun\n", {"tue", "18", "jun", "", "", ""}},
      {"", {}},
      {"\n\n\n\n\n\n", {}},
      {std::string("t\0e\n\x01\xff", 6), {std::string("t\0e", 3), "\x01\xff", "", "", "", ""}},
      {std::string(100, 'x') + " 18", {std::string(64, 'x'), "18", "", "", "", ""}},
      // A token of 64 characters is kept whole, one of 65 loses its last.
      {std::string(64, 'y') + " " + std::string(65, 'z'),
       {std::string(64, 'y'), std::string(64, 'z'), "", "", "", ""}},
  };
  for (const auto& c : cases) EXPECT_TRUE(parse_boot_record(c.text) == c.record) << c.text;
}

TEST(FormatBootRecord, WritesSixLines) {
  const BootRecord record{"tue", "18", "jun", "07", "30", "1991"};
  EXPECT_EQ(format_boot_record(record, "\n"), "tue\n18\njun\n07\n30\n1991\n");
  EXPECT_EQ(format_boot_record(record, "\r\n"), "tue\r\n18\r\njun\r\n07\r\n30\r\n1991\r\n");
  // Empty fields still get their line ending, so the file keeps six lines.
  EXPECT_EQ(format_boot_record({}, "\n"), "\n\n\n\n\n\n");
}

TEST(LoadBootRecord, ReadsWhatIsThereMakesWhatIsMissingAndKeepsWhatItCannotRead) {
  constexpr char kFridayFile[] = "fri\n31\nmay\n17\n02\n1991\n";
  const struct {
    const char* name;
    void (*set_up)(FakePlatform&);
    bool goes_on;
    std::string text;
    BootRecord record;
    // With null and goes_on, the file must keep its earlier bytes; with null and a failure,
    // nothing is asked of it.
    const char* file;  // after the load; null: none
  } cases[] = {
      {"a missing file gets the default record and the notice", nullptr, true, kNotFound,
       BootRecord{"day", "00", "mot", "00", "00", "1991"}, "day\n00\nmot\n00\n00\n1991\n"},
      {"an existing file is read quietly",
       [](FakePlatform& p) { p.files[kPath] = "fri\n31\nmay\n17\n02\n1991\n"; }, true, "",
       BootRecord{"fri", "31", "may", "17", "02", "1991"}, kFridayFile},
      {"only the start of a huge file is read",
       [](FakePlatform& p) {
         // The 4096 blanks use up the whole read, so the words after them are never seen and the
         // record is empty, without the notice for an absent file.
         p.files[kPath] = std::string(4096, ' ') + "fri 31 may 17 02 1991";  // 4 KiB are read
       },
       true, "", BootRecord{}, nullptr},
      {"a record that ends at the last byte read is read whole",
       [](FakePlatform& p) {
         // The record text is 21 characters long, so it fills bytes 4075 to 4095, counted from 0,
         // the last ones read.
         p.files[kPath] = std::string(4096 - 21, ' ') + "fri 31 may 17 02 1991";
       },
       true, "", BootRecord{"fri", "31", "may", "17", "02", "1991"}, nullptr},
      {"an unreadable file is a failure and is kept",
       [](FakePlatform& p) {
         // The contents are there to show that a failed read is not taken for an absent file,
         // which would put the default record over them.
         p.files[kPath] = "fri\n31\nmay\n17\n02\n1991\n";
         p.unreadable[kPath] = "Permission denied";
       },
       false,
       "\n\n    Cannot read the data file /opt/boot/weekrun.DAT: Permission denied."
       "  Program WEEKRUN halted. \n\n",
       BootRecord{}, kFridayFile},
      {"a default record that cannot be written is a failure after the notice",
       [](FakePlatform& p) { p.unwritable[kPath] = "Read-only file system"; }, false,
       std::string(kNotFound) + "\n\n    Cannot write the data file /opt/boot/weekrun.DAT: "
                                "Read-only file system.  Program WEEKRUN halted. \n\n",
       BootRecord{"day", "00", "mot", "00", "00", "1991"}, nullptr},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    if (c.set_up) c.set_up(platform);
    // Counted first, because operator[] would itself create an empty data file before the load.
    const std::string before = platform.files.count(kPath) ? platform.files[kPath] : "";
    BootRecord record;
    const Verdict loaded = load_boot_record(platform, kFile, &record);
    EXPECT_EQ(loaded.goes_on(), c.goes_on) << c.name;
    EXPECT_EQ(loaded.outcome() == Verdict::Outcome::failed, !c.goes_on) << c.name;
    EXPECT_EQ(loaded.text(), c.text) << c.name;
    if (c.goes_on) {
      EXPECT_TRUE(record == c.record) << c.name;
    }
    if (c.file) {
      EXPECT_EQ(platform.files[kPath], c.file) << c.name;
    } else if (c.goes_on) {
      EXPECT_EQ(platform.files[kPath], before) << c.name;  // read, not rewritten
    }
    if (c.goes_on && c.text.empty()) {
      EXPECT_EQ(platform.writes, 0) << c.name;
    }
  }
}

TEST(SaveAndRestore, WriteTheirSixFields) {
  FakePlatform platform;
  platform.line_ending = "\r\n";
  // Weekday 1 becomes "mon", day 3 becomes "03", and the 42 seconds are dropped, as a record has
  // no field for them.
  const ClockSnapshot snapshot = snapshot_of({1991, 6, 3, 8, 15, 42, 1});
  const BootRecord friday{"fri", "31", "may", "17", "02", "1991"};
  EXPECT_TRUE(save_boot_record(platform, kFile, snapshot, friday).goes_on());
  EXPECT_EQ(platform.files[kPath], "mon\r\n03\r\njun\r\n08\r\n15\r\n1991\r\n");

  // Restoring writes the fields as they stand, without padding "7" or refusing an empty or
  // control-byte field; only the line ending comes from the platform.
  const BootRecord odd{std::string(kTokenBound, 'x'), "", "\x01", "7", "", "1991"};
  EXPECT_TRUE(restore_boot_record(platform, kFile, odd).goes_on());
  EXPECT_EQ(platform.files[kPath], format_boot_record(odd, "\r\n"));

  platform.unwritable[kPath] = "No space left on device";
  const Verdict saved = save_boot_record(platform, kFile, snapshot, friday);
  EXPECT_EQ(saved.outcome(), Verdict::Outcome::failed);
  EXPECT_EQ(saved.text(),
            "\n\n    Cannot write the data file /opt/boot/weekrun.DAT: No space left on device."
            "  Program WEEKRUN halted. \n\n");
}

TEST(SaveBootRecord, EachFailedStepLeavesTheOldRecordAndNoTemporaryFile) {
  constexpr char kFriday[] = "fri\n31\nmay\n17\n02\n1991\n";
  const std::string temporary = std::string(kPath) + ".tmp";
  const struct {
    std::string step;
    std::string named;  // the file the message names, beside the data file
  } cases[] = {
      {"create " + temporary, temporary + ": "},
      {"write " + temporary, temporary + ": "},
      {"sync " + temporary, temporary + ": "},
      // A write can still fail at the close on some file systems.
      {"close " + temporary, temporary + ": "},
      {"rename " + std::string(kPath), ""},
      // The new record stood in place, but its directory could not be synced:
      // the loaded one goes back, as nothing will run.
      {"sync-directory /opt/boot", ""},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.files[kPath] = kFriday;
    // The key is the step's verb and path; a rename goes by its destination, not by the temporary
    // file.
    platform.failing[c.step] = "Input/output error";
    // The last argument is the record loaded earlier, which goes back when the directory sync
    // fails. Parsed from kFriday and formatted with the fake's plain line ending, it gives the
    // same bytes again.
    const Verdict saved = save_boot_record(platform, kFile, snapshot_of({1991, 6, 3, 8, 20, 0, 1}),
                                           parse_boot_record(kFriday));
    EXPECT_EQ(saved.outcome(), Verdict::Outcome::failed) << c.step;
    EXPECT_EQ(saved.text(), "\n\n    Cannot write the data file /opt/boot/weekrun.DAT: " + c.named +
                                "Input/output error.  Program WEEKRUN halted. \n\n")
        << c.step;
    EXPECT_EQ(platform.files[kPath], kFriday) << c.step;
    EXPECT_EQ(platform.files.count(temporary), 0u) << c.step;
  }
}

}  // namespace
}  // namespace weekrun

namespace weekrun {
namespace {

// A load that finds no data file but a whole temporary one takes that as the record, quietly; a
// cut-short or incomplete one is dropped, and the default record is made with the notice.
TEST(LoadBootRecord, WhereAReplaceTakesTwoStepsACompleteTemporaryFileFinishesIt) {
  const std::string temporary = std::string(kPath) + ".tmp";
  const struct {
    const char* left;
    bool used;
  } cases[] = {
      {"fri\r\n31\r\nmay\r\n17\r\n02\r\n1991\r\n", true},
      {"fri\n31\nmay\n17\n02\n1991\n", true},
      {"fri\r\n31\r\nmay\r\n17\r\n02\r\n19", false},  // cut short while written
      {"fri\r\n31\r\nmay\r\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.two_step_replace = true;
    platform.files[temporary] = c.left;
    BootRecord record;
    const Verdict loaded = load_boot_record(platform, kFile, &record);
    EXPECT_TRUE(loaded.goes_on()) << c.left;
    EXPECT_EQ(loaded.text(), c.used ? "" : kNotFound) << c.left;
    EXPECT_EQ(record.day_name, c.used ? "fri" : "day") << c.left;
    // A used temporary file becomes the data file byte for byte, keeping its own line endings.
    EXPECT_EQ(platform.files[kPath], c.used ? c.left : "day\n00\nmot\n00\n00\n1991\n") << c.left;
    EXPECT_EQ(platform.files.count(temporary), 0u) << c.left;
  }

  FakePlatform none;  // no temporary either: a first run, as anywhere
  none.two_step_replace = true;
  BootRecord first;
  EXPECT_EQ(load_boot_record(none, kFile, &first).text(), kNotFound);
  EXPECT_EQ(none.files[kPath], "day\n00\nmot\n00\n00\n1991\n");

  FakePlatform atomic;  // where the rename replaces in one step, a leftover means nothing
  atomic.files[temporary] = cases[0].left;
  BootRecord record;
  EXPECT_EQ(load_boot_record(atomic, kFile, &record).text(), kNotFound);
}

}  // namespace
}  // namespace weekrun
