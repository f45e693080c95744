/*
 * Checks how the names of a job's files are worked out from a path: the data file beside the
 * program, the lock, the temporary and the spare temporary beside the data file, and whether a
 * name fits the system. Each test fills a SystemTraits with separators, a length limit and case or
 * 8.3 rules, then passes it to the functions with plain strings. No test here opens a file, so one
 * system's rules can be tried on another.
 */
#include "record/file_names.h"

#include <gtest/gtest.h>

#include "common/path_parts.h"

namespace weekrun {
namespace {

constexpr char kUnix[] = "/";
// Either character separates, so C:/v1.2/weekrun splits as it would with backslashes.
constexpr char kWindows[] = "\\/";

TEST(DataFilePath, ReplacesOrAddsTheExtension) {
  // Only a dot in the last name starts an extension: the one in /opt/v1.2/weekrun belongs to the
  // directory, so .DAT is added. A leading dot, as in .weekrun, starts none either, while a
  // trailing dot is replaced and not doubled.
  const struct {
    const char* separators;
    const char* own;
    const char* data;
  } cases[] = {
      {kWindows, "C:\\UTIL\\WEEKRUN.EXE", "C:\\UTIL\\WEEKRUN.DAT"},
      {kWindows, "C:\\UTIL\\WEEKR#2.EXE", "C:\\UTIL\\WEEKR#2.DAT"},
      {kWindows, "C:\\v1.2\\weekrun", "C:\\v1.2\\weekrun.DAT"},
      {kWindows, "C:/v1.2/weekrun", "C:/v1.2/weekrun.DAT"},
      {kUnix, "/opt/boot/WEEKRUN.EXE", "/opt/boot/WEEKRUN.DAT"},
      {kUnix, "/usr/local/bin/weekrun", "/usr/local/bin/weekrun.DAT"},
      {kUnix, "/home/me/weekrun1", "/home/me/weekrun1.DAT"},
      {kUnix, "/home/me/weekrun2", "/home/me/weekrun2.DAT"},
      {kUnix, "/opt/v1.2/weekrun", "/opt/v1.2/weekrun.DAT"},
      {kUnix, "/opt/.weekrun", "/opt/.weekrun.DAT"},
      {kUnix, "/opt/weekrun.", "/opt/weekrun.DAT"},
      {kUnix, "/opt/weekrun.tar.x", "/opt/weekrun.tar.DAT"},
      {kUnix, "/opt/weekrun.dat", "/opt/weekrun.DAT"},  // names keep their case here
      {kUnix, "weekrun", "weekrun.DAT"},
      // A backslash is a character like any other where it separates nothing.
      {kUnix, "/opt/job\\x", "/opt/job\\x.DAT"},
      {kUnix, "/opt/v1.2\\job", "/opt/v1.DAT"},
  };
  for (const auto& c : cases) {
    SystemTraits traits;
    traits.separators = c.separators;
    EXPECT_EQ(data_file_path_for(c.own, traits), c.data) << c.own;
  }
}

TEST(SiblingNames, StayWithinTheSystemsLimitForOneName) {
  SystemTraits traits;
  // weekrun1.DAT.tmp is 8 + 4 + 4 = 16 characters. One more and the file's name is cut, never the
  // suffix: weekrun12.DAT keeps 12 characters before .tmp, and weekrun1.DAT keeps 11 before the
  // longer .lock.
  traits.name_limit = 16;
  const auto temporary = [&](const char* path) { return temporary_name_for(path, traits); };
  EXPECT_EQ(temporary("/opt/job.DAT"), "/opt/job.DAT.tmp");
  EXPECT_EQ(temporary("/opt/weekrun1.DAT"), "/opt/weekrun1.DAT.tmp");  // just fits
  EXPECT_EQ(temporary("/opt/weekrun12.DAT"), "/opt/weekrun12.DA.tmp");
  EXPECT_EQ(lock_name_for("/opt/weekrun1.DAT", traits), "/opt/weekrun1.DA.lock");

  SystemTraits dos;  // eight, a dot, three
  dos.name_limit = 12;
  dos.short_names = true;
  dos.separators = "\\/";
  // With short names the extension is replaced, as a second one could not be added to an 8.3 name.
  EXPECT_EQ(temporary_name_for("C:\\UTIL\\WEEKRUN.DAT", dos), "C:\\UTIL\\WEEKRUN.$$$");
  EXPECT_EQ(lock_name_for("C:\\UTIL\\WEEKR#2.DAT", dos), "C:\\UTIL\\WEEKR#2.LCK");
}

TEST(SpareTemporaryNames, AreKnownByTheFilesNameAndSixteenHexDigits) {
  SystemTraits linux;
  SystemTraits windows;
  windows.separators = "\\/";
  windows.names_ignore_case = true;
  SystemTraits short_limit;
  short_limit.name_limit = 24;
  // The near misses differ in one respect each: fifteen digits, seventeen, a g, capitals. job2.DAT
  // with fifteen digits is as long as job.DAT with sixteen, 28 characters, so length alone cannot
  // decide.
  const struct {
    // A reference, so the traits above must outlive the table.
    const SystemTraits& traits;
    const char* file;
    const char* name;
    bool spare;
  } cases[] = {
      {linux, "/opt/job.DAT", "job.DAT.tmp.0123456789abcdef", true},
      {linux, "/opt/job.DAT", "job.DAT.tmp.0123456789ABCDEF", false},
      {linux, "/opt/job.DAT", "job.DAT.tmp.0123456789abcde", false},
      {linux, "/opt/job.DAT", "job.DAT.tmp.0123456789abcdef0", false},
      {linux, "/opt/job.DAT", "job.DAT.tmp.0123456789abcdeg", false},
      {linux, "/opt/job.DAT", "job.DAT.tmp", false},
      {linux, "/opt/job.DAT", "JOB.DAT.tmp.0123456789abcdef", false},
      {linux, "/opt/job.DAT", "job2.DAT.tmp.0123456789abcde", false},
      {windows, "C:\\UTIL\\JOB.DAT", "job.dat.tmp.0123456789abcdef", true},
      // Cut to fit the system's limit as the spare names are made.
      {short_limit, "/opt/weekrun.DAT", "weekrun.tmp.0123456789abcdef", false},
      {short_limit, "/opt/weekrun.DAT", "weekrun.DAT.tmp.01234567", false},
      {short_limit, "/opt/weekrun.DAT", "wee.tmp.0123456789abcdef", true},
  };
  for (const auto& c : cases) {
    // The file is given with its directory, the candidate as a bare name.
    EXPECT_EQ(is_spare_temporary_name(c.file, c.name, c.traits), c.spare)
        << c.file << " " << c.name;
  }
}

// Two jobs whose names share their start past the limit keep apart: each
// cut name carries a digest of the whole, and neither's spares are the
// other's.
TEST(SiblingNames, TwoLongNamesThatShareTheirStartNeverShareASibling) {
  const SystemTraits traits;  // 255 characters a name
  // Each name is 246 + 7 = 253 characters, which fits by itself but not with a suffix. A spare's
  // suffix takes 21, leaving 234: a plain cut there would keep nothing but j's, the same for both.
  const std::string start = "/tmp/" + std::string(246, 'j');
  const std::string a = start + "xxA.DAT", b = start + "xxB.DAT";
  const std::string lock_a = lock_name_for(a, traits), lock_b = lock_name_for(b, traits);
  const std::string temporary_a = temporary_name_for(a, traits);
  const std::string temporary_b = temporary_name_for(b, traits);
  // Both get the same number, so only the file's name can tell the spares apart.
  const std::string spare_a = spare_temporary_name_for(a, traits, 0x1234);
  const std::string spare_b = spare_temporary_name_for(b, traits, 0x1234);
  EXPECT_NE(lock_a, lock_b);
  EXPECT_NE(temporary_a, temporary_b);
  EXPECT_NE(spare_a, spare_b);
  for (const std::string* name : {&lock_a, &temporary_a, &spare_a, &spare_b}) {
    EXPECT_EQ(file_name_of(*name, "/").size(), 255u) << *name;
  }
  EXPECT_TRUE(is_spare_temporary_name(a, file_name_of(spare_a, "/"), traits));
  EXPECT_FALSE(is_spare_temporary_name(a, file_name_of(spare_b, "/"), traits));
  EXPECT_FALSE(is_spare_temporary_name(b, file_name_of(spare_a, "/"), traits));
  // A name that fits keeps its plain siblings.
  EXPECT_EQ(lock_name_for("/tmp/job.DAT", traits), "/tmp/job.DAT.lock");
}

// DOS's 8.3 names have no spares: no name is one, and none can throw.
TEST(SpareTemporaryNames, OnEightThreeNamesNoNameIsOne) {
  SystemTraits dos;
  dos.separators = "\\/";
  dos.names_ignore_case = true;
  dos.name_limit = 12;
  dos.short_names = true;
  // A spare's suffix alone is 21 characters, more than the 12 allowed here, so nothing would
  // remain for the file's name.
  for (const char* name : {"WEEKRUN.$$$", "", "WEEKRUN.DAT", "0123456789abcdef", "X"}) {
    EXPECT_FALSE(is_spare_temporary_name("C:\\UTIL\\WEEKRUN.DAT", name, dos)) << name;
  }
}

// A system that says nothing else (Windows) takes names of 255 characters.
TEST(NameFits, TheUsualLimitIs255Characters) {
  const SystemTraits usual;
  // The slash is not counted: the name after it has 256 characters.
  EXPECT_FALSE(name_fits("/" + std::string(256, 'w'), usual));
  EXPECT_TRUE(name_fits("/" + std::string(255, 'w'), usual));
}

TEST(NameFits, UpToTheSystemsLimitForOneName) {
  SystemTraits traits;
  traits.name_limit = 12;
  EXPECT_TRUE(name_fits("/opt/WEEKRUN1.DAT", traits));    // exactly 12
  EXPECT_FALSE(name_fits("/opt/WEEKRUN12.DAT", traits));  // 13
  // Only the last name is measured, here x.DAT, however long the directory's is.
  EXPECT_TRUE(name_fits("/a-directory-name-longer-than-twelve/x.DAT", traits));
}

}  // namespace
}  // namespace weekrun
