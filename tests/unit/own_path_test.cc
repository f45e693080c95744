/*
 * Checks which path the program takes as its own, given the typed name, the file that name
 * reaches, the path the system recorded and the file that is running. The typed name wins when
 * both identities are known and equal; otherwise the recorded path is returned, even if empty.
 */
#include "record/own_path.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

constexpr FileId kProgram{1, 10, true};
constexpr FileId kOtherFile{1, 20, true};

// Two default identities hold the same values but prove nothing, so the row with {} twice yields
// the empty recorded path, not the typed name.
TEST(OwnPath, TheTypedNameCountsOnlyWhereItReachesTheRunningProgram) {
  const struct {
    const char* name;
    ProgramFacts facts;
    const char* own;
  } cases[] = {
      {"a link typed by its own name",
       {"/usr/local/bin/weekrun-scan", kProgram, "/usr/bin/weekrun", kProgram},
       "/usr/local/bin/weekrun-scan"},
      {"a name that reaches another file",
       {"/tmp/impostor", kOtherFile, "/usr/bin/weekrun", kProgram},
       "/usr/bin/weekrun"},
      {"a name that reaches nothing",
       {"/tmp/gone", {}, "/usr/bin/weekrun", kProgram},
       "/usr/bin/weekrun"},
      {"no typed name (Windows, DOS)",
       {"", {}, "C:\\UTIL\\WEEKRUN.COM", {}},
       "C:\\UTIL\\WEEKRUN.COM"},
      // Replaced as it started: the running file is the one now at its name,
      // which the typed name still reaches.
      {"the program replaced as it starts",
       {"/usr/local/bin/weekrun-scan", kOtherFile, "/usr/bin/weekrun", kOtherFile},
       "/usr/local/bin/weekrun-scan"},
      {"an identity the system cannot tell", {"/usr/local/bin/weekrun-scan", {}, "", {}}, ""},
      {"neither name nor record", {"", {}, "", kProgram}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(own_path_of(c.facts), c.own) << c.name;
}

}  // namespace
}  // namespace weekrun
