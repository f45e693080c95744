#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/clock_snapshot.h"
#include "common/date_fields.h"
#include "common/verdict.h"
#include "platform/platform.h"
#include "record/data_file.h"

namespace weekrun {

// The last counted run, as the data file holds it. Fields are empty until
// loaded.
struct BootRecord : DateFields {};

// What a first run writes: "day" and "mot" are no weekday or month, so it
// never equals a real date, and it counts no run.
BootRecord default_record();

// A token longer than this is cut; a real field has at most four characters.
constexpr std::size_t kTokenBound = 64;
// Only the start of the data file is read, so any file costs the same.
constexpr std::size_t kReadBound = 4096;

// The first six white-space separated tokens, each cut at kTokenBound.
BootRecord parse_boot_record(std::string_view text);

// Six lines, one field each, ended by `line_end`.
std::string format_boot_record(const DateFields& record, std::string_view line_end);

// Creates the file with the default record when it is missing, and then
// goes on with the not-found notice to print.
Verdict load_boot_record(Platform& platform, const DataFile& data_file, BootRecord* record);
// Writes the snapshot; should it stand in place although the write failed
// (its directory could not be synced), the loaded record is put back.
Verdict save_boot_record(Platform& platform, const DataFile& data_file,
                         const ClockSnapshot& snapshot, const BootRecord& loaded);
Verdict restore_boot_record(Platform& platform, const DataFile& data_file,
                            const BootRecord& record);

}  // namespace weekrun
