#include "conditions/recorded_run.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

TEST(RecordedRun, IsADateOnlyInTheFormARunWrites) {
  const struct {
    DateFields record;
    bool date;
  } cases[] = {
      {{"mon", "03", "jun", "08", "15", "1991"}, true},
      {{"sat", "31", "dec", "23", "59", "10000"}, true},
      {{"sun", "01", "jan", "00", "00", "2027"}, true},
      {{"Mon", "03", "jun", "08", "15", "1991"}, false},
      {{"mon", "3", "jun", "08", "15", "1991"}, false},
      {{"mon", "00", "jun", "08", "15", "1991"}, false},
      {{"mon", "32", "jun", "08", "15", "1991"}, false},
      {{"mon", "03", "june", "08", "15", "1991"}, false},
      {{"mon", "03", "jun", "24", "15", "1991"}, false},
      {{"mon", "03", "jun", "08", "60", "1991"}, false},
      {{"mon", "03", "jun", "08", "15", "91"}, false},
      {{"mon", "03", "jun", "08", "1x", "1991"}, false},
      {{"garbage", "zz", "", "", "", ""}, false},
      {{"day", "00", "mot", "00", "00", "1991"}, false},
  };
  for (const auto& c : cases) {
    const DateFields& r = c.record;
    EXPECT_EQ(is_a_date(r), c.date) << r.day_name << ' ' << r.date << ' ' << r.month << ' '
                                    << r.hour << ' ' << r.minute << ' ' << r.year;
  }
}

}  // namespace
}  // namespace weekrun
