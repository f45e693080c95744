#include "record/boot_record.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "texts.h"

namespace weekrun {
namespace {

using testing::FakePlatform;
using testing::kNotFound;

constexpr char kPath[] = "/opt/boot/weekrun.DAT";
const DataFile kFile{kPath, kPath};

bool operator==(const BootRecord& a, const BootRecord& b) {
  return a.day_name == b.day_name && a.date == b.date && a.month == b.month && a.hour == b.hour &&
         a.minute == b.minute && a.year == b.year;
}

TEST(ParseBootRecord, SplitsOnWhiteSpace) {
  const BootRecord run{"tue", "18", "jun", "07", "30", "1991"};
  const struct {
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
      {std::string(100, 'x') + " 18", {std::string(kTokenBound, 'x'), "18", "", "", "", ""}},
  };
  for (const auto& c : cases) EXPECT_TRUE(parse_boot_record(c.text) == c.record) << c.text;
}

TEST(FormatBootRecord, WritesSixLines) {
  const BootRecord record{"tue", "18", "jun", "07", "30", "1991"};
  EXPECT_EQ(format_boot_record(record, "\n"), "tue\n18\njun\n07\n30\n1991\n");
  EXPECT_EQ(format_boot_record(record, "\r\n"), "tue\r\n18\r\njun\r\n07\r\n30\r\n1991\r\n");
  EXPECT_EQ(format_boot_record({}, "\n"), "\n\n\n\n\n\n");
}

TEST(LoadBootRecord, AMissingFileGetsTheDefaultRecordAndTheNotice) {
  FakePlatform platform;
  BootRecord record;
  EXPECT_EQ(load_boot_record(platform, kFile, record), Verdict::go_on);
  EXPECT_TRUE(record == (BootRecord{"day", "00", "mot", "00", "00", "1991"}));
  EXPECT_EQ(platform.output, kNotFound);
  EXPECT_EQ(platform.files[kPath], "day\n00\nmot\n00\n00\n1991\n");
}

TEST(LoadBootRecord, ReadsAnExistingFileQuietly) {
  FakePlatform platform;
  platform.files[kPath] = "fri\n31\nmay\n17\n02\n1991\n";
  BootRecord record;
  EXPECT_EQ(load_boot_record(platform, kFile, record), Verdict::go_on);
  EXPECT_TRUE(record == (BootRecord{"fri", "31", "may", "17", "02", "1991"}));
  EXPECT_EQ(platform.output, "");
  EXPECT_EQ(platform.writes, 0);
}

TEST(LoadBootRecord, ReadsOnlyTheStartOfAHugeFile) {
  FakePlatform platform;
  platform.files[kPath] = std::string(kReadBound, ' ') + "fri 31 may 17 02 1991";
  BootRecord record;
  EXPECT_EQ(load_boot_record(platform, kFile, record), Verdict::go_on);
  EXPECT_TRUE(record == BootRecord{});
}

TEST(LoadBootRecord, AnUnreadableFileStopsTheRunAndIsKept) {
  FakePlatform platform;
  platform.files[kPath] = "fri\n31\nmay\n17\n02\n1991\n";
  platform.unreadable[kPath] = "Permission denied";
  BootRecord record;
  EXPECT_EQ(load_boot_record(platform, kFile, record), Verdict::stop);
  EXPECT_EQ(platform.output,
            "\n\n    Cannot read the data file /opt/boot/weekrun.DAT: Permission denied."
            "  Program WEEKRUN halted. \n\n");
  EXPECT_EQ(platform.files[kPath], "fri\n31\nmay\n17\n02\n1991\n");
}

TEST(LoadBootRecord, ADefaultRecordThatCannotBeWrittenStopsTheRun) {
  FakePlatform platform;
  platform.unwritable[kPath] = "Read-only file system";
  BootRecord record;
  EXPECT_EQ(load_boot_record(platform, kFile, record), Verdict::stop);
  EXPECT_EQ(platform.output, std::string(kNotFound) +
                                 "\n\n    Cannot write the data file /opt/boot/weekrun.DAT: "
                                 "Read-only file system.  Program WEEKRUN halted. \n\n");
}

TEST(SaveAndRestore, WriteTheirSixFields) {
  FakePlatform platform;
  platform.line_ending = "\r\n";
  const ClockSnapshot snapshot = snapshot_of({1991, 6, 3, 8, 15, 42, 1});
  EXPECT_EQ(save_boot_record(platform, kFile, snapshot), Verdict::go_on);
  EXPECT_EQ(platform.files[kPath], "mon\r\n03\r\njun\r\n08\r\n15\r\n1991\r\n");

  const BootRecord odd{std::string(kTokenBound, 'x'), "", "\x01", "7", "", "1991"};
  EXPECT_EQ(restore_boot_record(platform, kFile, odd), Verdict::go_on);
  EXPECT_EQ(platform.files[kPath], format_boot_record(odd, "\r\n"));
  EXPECT_EQ(platform.output, "");

  platform.unwritable[kPath] = "No space left on device";
  EXPECT_EQ(save_boot_record(platform, kFile, snapshot), Verdict::stop);
  EXPECT_EQ(platform.output,
            "\n\n    Cannot write the data file /opt/boot/weekrun.DAT: No space left on device."
            "  Program WEEKRUN halted. \n\n");
}

}  // namespace
}  // namespace weekrun
