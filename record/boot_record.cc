#include "record/boot_record.h"

#include <algorithm>

#include "common/halt_text.h"

namespace weekrun {
namespace {

// "day" and "mot" are no weekday or month, so this never equals a real date.
BootRecord default_record() { return {"day", "00", "mot", "00", "00", "1991"}; }

bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

Verdict write_record(Platform& platform, const DataFile& data_file, const BootRecord& record) {
  const Status written =
      platform.replace_file(data_file.target, format_boot_record(record, platform.line_end()));
  if (written.is_ok()) return Verdict::go_on;
  platform.print(halt_text("write the data file " + data_file.path, written));
  return Verdict::stop;
}

}  // namespace

BootRecord parse_boot_record(std::string_view text) {
  BootRecord record;
  std::string* const fields[] = {&record.day_name, &record.date,   &record.month,
                                 &record.hour,     &record.minute, &record.year};
  std::size_t i = 0;
  for (std::string* field : fields) {
    while (i < text.size() && is_white_space(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_white_space(text[i])) ++i;
    *field = std::string(text.substr(start, std::min(i - start, kTokenBound)));
  }
  return record;
}

std::string format_boot_record(const BootRecord& record, std::string_view line_end) {
  std::string text;
  for (const std::string* field : {&record.day_name, &record.date, &record.month,
                                   &record.hour, &record.minute, &record.year}) {
    text += *field;
    text += line_end;
  }
  return text;
}

Verdict load_boot_record(Platform& platform, const DataFile& data_file, BootRecord& record) {
  std::string content;
  const Status read = platform.read_file(data_file.target, kReadBound, content);
  if (read.is_ok()) {
    record = parse_boot_record(content);
    return Verdict::go_on;
  }
  if (read.code() == Status::Code::missing) {
    platform.print("\n\n          DATA FILE NOT FOUND.  ASSUMING THAT THIS IS");
    platform.print("\n        THE FIRST TIME WEEKRUN HAS BEEN RAN ON THIS SYSTEM.\n\n");
    record = default_record();
    return write_record(platform, data_file, record);
  }
  platform.print(halt_text("read the data file " + data_file.path, read));
  return Verdict::stop;
}

Verdict save_boot_record(Platform& platform, const DataFile& data_file,
                         const ClockSnapshot& snapshot) {
  return write_record(platform, data_file,
                      {snapshot.day_name, snapshot.date, snapshot.month, snapshot.hour,
                       snapshot.minute, snapshot.year});
}

Verdict restore_boot_record(Platform& platform, const DataFile& data_file,
                            const BootRecord& record) {
  return write_record(platform, data_file, record);
}

}  // namespace weekrun
