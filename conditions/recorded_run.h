#pragma once

#include "common/date_fields.h"

namespace weekrun {

// Whether a record's fields are a moment as a run writes it ('mon', '03',
// 'jun', '08', '15', '1991'): any other bytes match no day, and a boot
// counts them as no run.
bool is_a_date(const DateFields& record);

}  // namespace weekrun
