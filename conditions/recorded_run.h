#pragma once

#include "common/date_fields.h"
#include "common/local_time.h"

namespace weekrun {

// Whether a record's fields are a moment as a run writes it ('mon', '03',
// 'jun', '08', '15', '1991'): any other bytes match no day, and a boot
// counts them as no run.
bool is_a_date(const DateFields& record);

// The day count (common/calendar.h) of fields that are a date.
long day_count_of(const DateFields& date);

// The first minute of the day that fields that are a date name.
LocalTime midnight_of(const DateFields& date);

// Whether a record that is a date names a minute later than `now`.
bool is_later_than(const DateFields& record, const DateFields& now);

}  // namespace weekrun
