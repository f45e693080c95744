#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace weekrun {

// What a DOS start hands the resident part of WEEKRUN.COM: the processor,
// the command tail, what puts the record back should the EXEC fail, and the
// line that says so around DOS's reason.
struct DosPlanParts {
  std::string_view processor;
  std::string_view tail;  // as DOS takes it after the processor's name: " /C line"
  std::string_view temporary, target, record;
  std::string_view before, after;  // the failure line, around DOS's reason
  std::string_view reasons;        // DOS's words, as dos_error_table has them
  std::uint16_t status = 0;
};

// The plan, laid out as dos/plan_layout.h says and resident.S reads it.
std::string make_dos_plan(const DosPlanParts& parts);

}  // namespace weekrun
