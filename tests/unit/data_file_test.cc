/*
 * Exercises the walk from the data file's configured path, over symbolic links, to the file a run
 * will use. Each case plants links, owners and permissions in a fake platform, calls
 * locate_data_file through one helper, and checks the verdict together with the target or the
 * message. A link is followed only if its owner and the directories it leads through pass the
 * checks, and the file at the end must pass its own. Refusals and failed looks at the system have
 * different wordings, and both stop the run.
 */
#include "record/data_file.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace weekrun {
namespace {

using testing::FakePlatform;
using Kind = FileInfo::Kind;

constexpr char kUnix[] = "/";
constexpr char kWindows[] = "\\/";

constexpr char kPath[] = "/opt/boot/weekrun.DAT";
// 0 is root's user id on Unix. kOther is neither root nor the user running the program in any
// case, so what it owns must be refused; kUser stands for an ordinary user who runs the program.
constexpr std::uint64_t kRoot = 0, kOther = 54321, kUser = 1000;

// Keeps the verdict and the resolved path together, since a passing case has to check both.
struct Located {
  Verdict verdict;
  std::string target;
};

// Plants the program's own file before the search, because the result is compared with it. Call
// this after the case has set up the platform; a file already planted under the name in own is
// replaced by an empty one.
Located locate(FakePlatform& platform, const std::string& own = "/opt/boot/weekrun") {
  platform.program_file = own;
  platform.files[own] = "";
  DataFile data_file{kPath, {}};
  Verdict verdict = locate_data_file(platform, own, &data_file);
  return {std::move(verdict), data_file.target};
}

// The frame names the configured path even when the detail names another file further along the
// links.
std::string refusal(const std::string& detail) {
  return "\n\n    Cannot use the data file /opt/boot/weekrun.DAT: " + detail +
         ".  Program WEEKRUN halted. \n\n";
}

using Plant = void (*)(FakePlatform&);

// A chain of `count` links in /var/lib/weekrun ending at the record.
void chain_of(FakePlatform& p, int count) {
  // With a count of 40 this link leads to 1, the loop adds 1 to 2 up to 39 to 40, and the file is
  // 40, which makes exactly 40 links. Targets in the loop are bare numbers, so they also resolve
  // against the directory of the link that holds them.
  p.links[kPath] = {"/var/lib/weekrun/1", kRoot};
  for (int i = 1; i < count; ++i) {
    p.links["/var/lib/weekrun/" + std::to_string(i)] = {std::to_string(i + 1), kRoot};
  }
  p.files["/var/lib/weekrun/" + std::to_string(count)] = "x";
}

// The target need not exist: with no file, or with links that end at a missing name, the search
// still succeeds and gives the path where the record would be.
TEST(LocateDataFile, FindsAFileOrNoneAndFollowsTrustedLinks) {
  const struct {
    const char* name;
    Plant plant;
    const char* target;
  } cases[] = {
      {"no file", [](FakePlatform&) {}, kPath},
      {"a file", [](FakePlatform& p) { p.files[kPath] = "x"; }, kPath},
      {"root's link into a root directory",
       [](FakePlatform& p) {
         p.links[kPath] = {"/var/lib/weekrun/weekrun.DAT", kRoot};
       },
       "/var/lib/weekrun/weekrun.DAT"},
      {"a user's own link into the user's own directory, run by that user",
       [](FakePlatform& p) {
         // The user id must match the owner of the links and directories here; the same link under
         // another user's id is refused in the next test.
         p.user_id = kUser;
         p.directories["/home/me"] = {kUser};
         p.links[kPath] = {"/home/me/.weekrun/job.DAT", kUser};
         p.directories["/home/me/.weekrun"] = {kUser};
       },
       "/home/me/.weekrun/job.DAT"},
      {"relative links, one after the other",
       [](FakePlatform& p) {
         // Each relative target starts at its own link's directory: store/first.DAT gives
         // /opt/boot/store/first.DAT, and ../real.DAT from /opt/boot/store gives
         // /opt/boot/real.DAT.
         p.links[kPath] = {"store/first.DAT", kRoot};
         p.links["/opt/boot/store/first.DAT"] = {"../real.DAT", kRoot};
         p.files["/opt/boot/real.DAT"] = "x";
       },
       "/opt/boot/real.DAT"},
      {"a target that looks like a drive letter is a relative name here",
       [](FakePlatform& p) {
         p.links[kPath] = {"x:/y.DAT", kRoot};
       },
       "/opt/boot/x:/y.DAT"},
      {"a '..' after a directory the system reaches through a link",
       [](FakePlatform& p) {
         // Two steps up from the physical /real/opt/boot reach /real, hence /real/state/job.DAT.
         // Shortening the path as text from /opt/boot would give /state/job.DAT, a different file.
         p.physical["/opt/boot"] = "/real/opt/boot";
         p.links[kPath] = {"../../state/job.DAT", kRoot};
       },
       "/real/state/job.DAT"},
      {"a directory link of root's on the way",
       [](FakePlatform& p) {
         // The link sits in the middle of the path, so the rest of the path, job.DAT, has to be
         // carried over to the directory it leads to.
         p.links[kPath] = {"/state/job.DAT", kRoot};
         p.links["/state"] = {"/var/lib/weekrun", kRoot};
       },
       "/var/lib/weekrun/job.DAT"},
      {"our own entry in a sticky directory that everyone may write",
       [](FakePlatform& p) {
         // In a sticky directory only an entry's owner, the directory's owner or root can rename
         // or remove it, so root's entry cannot be swapped by others.
         p.links[kPath] = {"/tmp/ours/job.DAT", kRoot};
         p.directories["/tmp"] = {kRoot, true, true};
         p.directories["/tmp/ours"] = {kRoot};
       },
       "/tmp/ours/job.DAT"},
      {"forty links", [](FakePlatform& p) { chain_of(p, 40); }, "/var/lib/weekrun/40"},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    c.plant(platform);
    const Located found = locate(platform);
    EXPECT_TRUE(found.verdict.goes_on()) << c.name << ": " << found.verdict.text();
    EXPECT_EQ(found.target, c.target) << c.name;
  }
}

TEST(LocateDataFile, RefusesWhatARunMustNotTouch) {
  const struct {
    const char* name;
    Plant plant;
    std::string detail;
  } cases[] = {
      {"another user's record in the program's directory",
       [](FakePlatform& p) {
         // The content is a well-formed looking record, so the owner alone has to cause the
         // refusal.
         p.files[kPath] = "thu\n24\ndec\n00\n00\n2026\n";
         p.file_owners[kPath] = kOther;
       },
       "/opt/boot/weekrun.DAT: a file that belongs to another user"},
      {"another user's record at the end of a trusted link",
       [](FakePlatform& p) {
         p.links[kPath] = {"/var/lib/weekrun/job.DAT", kRoot};
         p.files["/var/lib/weekrun/job.DAT"] = "x";
         p.file_owners["/var/lib/weekrun/job.DAT"] = kOther;
       },
       "/var/lib/weekrun/job.DAT: a file that belongs to another user"},
      {"another user's link in a root directory",
       [](FakePlatform& p) {
         p.links[kPath] = {"/etc/shadow", kOther};
       },
       "/opt/boot/weekrun.DAT: a symbolic link that belongs to another user"},
      {"a link of the directory's owner, who is someone else",
       [](FakePlatform& p) {
         // Owning the directory as well does not make the link's owner acceptable; the owner must
         // be root or the user running the program.
         p.directories["/opt/boot"] = {kOther};
         p.links[kPath] = {"/var/lib/weekrun/weekrun.DAT", kOther};
       },
       "/opt/boot/weekrun.DAT: a symbolic link that belongs to another user"},
      {"another user's link further down the chain",
       [](FakePlatform& p) {
         p.links[kPath] = {"/var/x.DAT", kRoot};
         p.links["/var/x.DAT"] = {"/etc/shadow", kOther};
       },
       "/var/x.DAT: a symbolic link that belongs to another user"},
      {"a link of root's that others may re-point (an access list allows it)",
       [](FakePlatform& p) {
         // The third value marks a link that others can change even though root owns it, so a
         // check of the owner alone would let it pass.
         p.links[kPath] = {"/var/lib/weekrun/job.DAT", kRoot, true};
       },
       "/opt/boot/weekrun.DAT: a symbolic link that others can change"},
      {"a link others may re-point further down the chain",
       [](FakePlatform& p) {
         p.links[kPath] = {"/var/x.DAT", kRoot};
         p.links["/var/x.DAT"] = {"/var/lib/weekrun/job.DAT", kRoot, true};
       },
       "/var/x.DAT: a symbolic link that others can change"},
      {"a directory someone else made in a sticky directory",
       [](FakePlatform& p) {
         // The message names /drop and not the link inside /drop/sub, which shows that the walk
         // ends before it reads anything from the other user's directory.
         p.links[kPath] = {"/drop/sub/job.DAT", kRoot};
         p.directories["/drop"] = {kRoot, true, true};
         p.directories["/drop/sub"] = {kOther};
         p.links["/drop/sub/job.DAT"] = {"/etc/passwd", kOther};
       },
       "/opt/boot/weekrun.DAT: a symbolic link that leads through /drop, which another user "
       "can change"},
      {"a directory link someone else planted in a sticky directory",
       [](FakePlatform& p) {
         p.links[kPath] = {"/drop/sub/job.DAT", kRoot};
         p.directories["/drop"] = {kRoot, true, true};
         p.links["/drop/sub"] = {"/etc", kOther};
       },
       "/opt/boot/weekrun.DAT: a symbolic link that leads through /drop, which another user "
       "can change"},
      {"a missing directory in a sticky directory, which anyone could make",
       [](FakePlatform& p) {
         // The sticky bit protects entries that exist. A missing sub could still be created by
         // anyone, so its absence has to count against the path.
         p.links[kPath] = {"/drop/sub/job.DAT", kRoot};
         p.directories["/drop"] = {kRoot, true, true};
       },
       "/opt/boot/weekrun.DAT: a symbolic link that leads through /drop, which another user "
       "can change"},
      {"a directory its group may write",
       [](FakePlatform& p) {
         p.links[kPath] = {"/srv/state/job.DAT", kRoot};
         p.directories["/srv/state"] = {kRoot, true, false};
       },
       "/opt/boot/weekrun.DAT: a symbolic link that leads through /srv/state, which another "
       "user can change"},
      {"a directory of another user's",
       [](FakePlatform& p) {
         p.links[kPath] = {"/home/u/job.DAT", kRoot};
         p.directories["/home/u"] = {kOther};
       },
       "/opt/boot/weekrun.DAT: a symbolic link that leads through /home/u, which another user "
       "can change"},
      {"a relative link from a program directory everyone may write",
       [](FakePlatform& p) {
         // A relative target starts in the program's directory, so that directory is judged as
         // part of the link's path.
         p.directories["/opt/boot"] = {kRoot, true, false};
         p.links[kPath] = {"state/job.DAT", kRoot};
       },
       "/opt/boot/weekrun.DAT: a symbolic link that leads through /opt/boot, which another "
       "user can change"},
      {"a directory", [](FakePlatform& p) { p.others[kPath] = Kind::directory; },
       "not a regular file"},
      {"a device at the end of a link",
       [](FakePlatform& p) {
         p.links[kPath] = {"/opt/boot/null", kRoot};
         p.others["/opt/boot/null"] = Kind::other;
       },
       "/opt/boot/null: not a regular file"},
      {"a loop of links",
       [](FakePlatform& p) {
         // The link names itself, so following it never ends; the limit on the number of links is
         // what stops the walk.
         p.links[kPath] = {"weekrun.DAT", kRoot};
       },
       "too many levels of symbolic links"},
      {"forty-one links", [](FakePlatform& p) { chain_of(p, 41); },
       "too many levels of symbolic links"},
      {"a hard link to the program",
       [](FakePlatform& p) {
         // The two names differ, so comparing paths would miss this; the files have to be compared
         // by identity.
         p.files[kPath] = "";
         p.same_file_as[kPath] = "/opt/boot/weekrun";
       },
       "it would be the program itself"},
      {"a record its group can write",
       [](FakePlatform& p) {
         p.files[kPath] = "";
         // 0664 sets the group's write bit, 020.
         p.permissions[kPath] = 0664;
       },
       "/opt/boot/weekrun.DAT: a file that others can write"},
      {"a record an access list lets others write",
       [](FakePlatform& p) {
         p.files[kPath] = "";
         // The mode bits are left alone here, so the refusal has to come from the access list.
         p.others_write.insert(kPath);
       },
       "/opt/boot/weekrun.DAT: a file that others can write"},
      {"the end of a link that others can write",
       [](FakePlatform& p) {
         p.links[kPath] = {"/var/lib/job.DAT", kRoot};
         p.files["/var/lib/job.DAT"] = "";
         // 0646 sets the write bit for others, 002, but not the group's, so both bits are covered
         // between this case and the one with 0664.
         p.permissions["/var/lib/job.DAT"] = 0646;
       },
       "/var/lib/job.DAT: a file that others can write"},
      {"links that lead to the program",
       [](FakePlatform& p) {
         p.links[kPath] = {"job", kRoot};
         p.links["/opt/boot/job"] = {"weekrun", kRoot};
       },
       "it would be the program itself"},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    c.plant(platform);
    const Located found = locate(platform);
    EXPECT_EQ(found.verdict.outcome(), Verdict::Outcome::failed) << c.name;
    EXPECT_EQ(found.verdict.text(), refusal(c.detail)) << c.name;
    // A refusal must come before anything is written.
    EXPECT_EQ(platform.writes, 0) << c.name;
  }
}

// A name on the walk that the system cannot look at, or a link's directory
// it cannot resolve, is a reason to stop, never an empty look to trust.
TEST(LocateDataFile, AWalkThatCannotLookStopsWithTheSystemsReason) {
  const struct {
    const char* name;
    Plant plant;
  } cases[] = {
      {"the first link's directory, resolved",
       [](FakePlatform& p) {
         p.links[kPath] = {"../lib/job.DAT", kRoot};
         // The target begins with two dots, so it depends on where /opt/boot really lies. If that
         // cannot be resolved there is no directory to start from.
         p.unresolvable["/opt/boot"] = "File name too long";
       }},
      {"a name on the way",
       [](FakePlatform& p) {
         p.links[kPath] = {"/srv/jobs/job.DAT", kRoot};
         p.unlookable["/srv"] = "File name too long";
       }},
      {"the root, looked at again for a later link (a race)",
       [](FakePlatform& p) {
         p.links[kPath] = {"/var/x.DAT", kRoot};
         p.links["/var/x.DAT"] = {"/srv/job.DAT", kRoot};
         p.unlookable["/"] = "File name too long";
         // One look at the root succeeds, which serves the first link; the second link's absolute
         // target starts at the root again and meets the error.
         p.looks_left["/"] = 1;
       }},
      {"the directory a '..' leads to from where a link really lies",
       [](FakePlatform& p) {
         p.links[kPath] = {"../job.DAT", kRoot};
         // One step up from /mnt/disk/boot is /mnt/disk, where the look fails. A walk that went by
         // the text of the path would look at /opt instead and miss the error.
         p.physical["/opt/boot"] = "/mnt/disk/boot";
         p.directories["/mnt/disk/boot"] = {kRoot};
         p.unlookable["/mnt/disk"] = "File name too long";
       }},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    c.plant(platform);
    const Located located = locate(platform);
    // The wording is Cannot read, not the Cannot use of a refusal, and it passes on the system's
    // own reason.
    EXPECT_EQ(located.verdict.text(),
              "\n\n    Cannot read the data file /opt/boot/weekrun.DAT: File name too long.  "
              "Program WEEKRUN halted. \n\n")
        << c.name;
  }
}

// Each refusal names the link that led the walk there, and the name itself
// where the walk ended on a directory; "." names nothing.
TEST(LocateDataFile, ARefusalNamesTheLinkThatLedThere) {
  const struct {
    const char* name;
    Plant plant;
    std::string detail;
  } cases[] = {
      {"through a directory others can change, at the second link",
       [](FakePlatform& p) {
         p.links[kPath] = {"/var/x.DAT", kRoot};
         p.links["/var/x.DAT"] = {"/drop/job.DAT", kRoot};
         p.directories["/drop"] = {kRoot, true, false};
       },
       "/var/x.DAT: a symbolic link that leads through /drop, which another user can change"},
      {"a link to a directory",
       [](FakePlatform& p) {
         // The dot in the middle is dropped, so the message shows /var/lib/weekrun.
         p.links[kPath] = {"/var/lib/./weekrun", kRoot};
         p.directories["/var/lib/weekrun"] = {kRoot};
       },
       "/var/lib/weekrun: not a regular file"},
      {"a link to a directory named with a '.' at its end",
       [](FakePlatform& p) {
         // With a dot as the last part there is no name left to report, so the message falls back
         // to the link's own path.
         p.links[kPath] = {"/var/lib/weekrun/.", kRoot};
         p.directories["/var/lib/weekrun"] = {kRoot};
       },
       "/opt/boot/weekrun.DAT: not a regular file"},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    c.plant(platform);
    EXPECT_EQ(locate(platform).verdict.text(), refusal(c.detail)) << c.name;
  }
}

TEST(LocateDataFile, RefusesAProgramWhoseOwnNameIsItsDataFile) {
  FakePlatform platform;
  EXPECT_EQ(locate(platform, kPath).verdict.text(), refusal("it would be the program itself"));

  FakePlatform windows;
  // The names differ only in the case of their ending, so they are one file where case is ignored
  // and two where it counts, as on the default fake below.
  windows.ignore_case = true;
  EXPECT_FALSE(locate(windows, "/opt/boot/weekrun.dat").verdict.goes_on());
  FakePlatform linux;
  EXPECT_TRUE(locate(linux, "/opt/boot/weekrun.dat").verdict.goes_on());
}

}  // namespace
}  // namespace weekrun
