/*
 * Checks two questions about a stored run, which is held as six texts: whether they form a date in
 * the spelling a run writes, and whether that date lies after another one. Both tests are tables
 * of records with the expected answer, and a failing row prints its record.
 */
#include "conditions/recorded_run.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

// Width and case count, so "3" and "Mon" fail although a lenient reader would take them. A year
// may have more than four digits but not fewer. Subtracting '0' without a digit test would turn
// "1+" into 10 + (43 - 48) = 5, a possible day.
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
      // Characters that are no digit but would make a number in range.
      {{"mon", "1+", "jun", "08", "15", "1991"}, false},
      {{"mon", "03", "jun", "08", "15", "19x1"}, false},
      {{"mon", "03", "jun", "0/", "15", "1991"}, false},
      {{"garbage", "zz", "", "", "", ""}, false},
      {{"day", "00", "mot", "00", "00", "1991"}, false},
  };
  for (const auto& c : cases) {
    const DateFields& r = c.record;
    EXPECT_EQ(is_a_date(r), c.date) << r.day_name << ' ' << r.date << ' ' << r.month << ' '
                                    << r.hour << ' ' << r.minute << ' ' << r.year;
  }
}

// The same minute is not later. Comparing the fields as text would go wrong: "may" sorts after
// "jun", and "123456789" before "1991".
TEST(RecordedRun, LaterThanNowByItsDateAndMinuteNotItsDayName) {
  const DateFields now{"mon", "03", "jun", "08", "15", "1991"};
  const struct {
    DateFields record;
    bool later;
  } cases[] = {
      {{"mon", "03", "jun", "08", "15", "1991"}, false},
      {{"mon", "03", "jun", "08", "16", "1991"}, true},
      {{"mon", "03", "jun", "09", "00", "1991"}, true},
      {{"mon", "03", "jun", "08", "14", "1991"}, false},
      {{"sun", "02", "jun", "23", "59", "1991"}, false},
      {{"tue", "04", "jun", "00", "00", "1991"}, true},
      {{"sat", "01", "jun", "23", "59", "1991"}, false},  // the day name is not read
      {{"mon", "03", "jul", "00", "00", "1991"}, true},
      {{"mon", "03", "may", "23", "59", "1991"}, false},
      {{"mon", "03", "jun", "00", "00", "1992"}, true},
      {{"mon", "31", "dec", "23", "59", "1990"}, false},
      {{"mon", "01", "jan", "00", "00", "123456789"}, true},
  };
  for (const auto& c : cases) {
    const DateFields& r = c.record;
    EXPECT_EQ(is_later_than(r, now), c.later)
        << r.date << ' ' << r.month << ' ' << r.hour << ' ' << r.minute << ' ' << r.year;
  }
}

}  // namespace
}  // namespace weekrun
