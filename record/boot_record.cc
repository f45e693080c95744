#include "record/boot_record.h"

namespace weekrun {
namespace {

// "day" and "mot" are no weekday or month, so this never equals a real date.
BootRecord default_record() { return {"day", "00", "mot", "00", "00", "1991"}; }

bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void print_halt(Console& console, std::string_view what, const std::string& path,
                const std::string& reason) {
  console.print("\n\n    Cannot ");
  console.print(what);
  console.print(" the data file " + path + ": " + reason +
                ".  Program WEEKRUN halted. \n\n");
}

Verdict write_record(Platform& platform, const std::string& path, const BootRecord& record) {
  const std::string reason =
      platform.replace_file(path, format_boot_record(record, platform.line_end()));
  if (reason.empty()) return Verdict::go_on;
  print_halt(platform, "write", path, reason);
  return Verdict::stop;
}

}  // namespace

std::string data_file_path_for(std::string_view own_path) {
  // Both separators count, so that 'C:\UTIL\WEEKRUN.EXE' works everywhere.
  std::size_t end = own_path.size();
  for (std::size_t i = own_path.size(); i > 0; --i) {
    const char c = own_path[i - 1];
    if (c == '/' || c == '\\') break;
    if (c == '.' && i > 1 && own_path[i - 2] != '/' && own_path[i - 2] != '\\') {
      end = i - 1;
      break;
    }
  }
  std::string path(own_path.substr(0, end));
  path += ".DAT";
  return path;
}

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

Verdict load_boot_record(Platform& platform, const std::string& data_file_path,
                         BootRecord& record) {
  const FileRead read = platform.read_file(data_file_path, kReadBound);
  switch (read.status) {
    case FileRead::Status::ok:
      record = parse_boot_record(read.content);
      return Verdict::go_on;
    case FileRead::Status::missing:
      platform.print("\n\n          DATA FILE NOT FOUND.  ASSUMING THAT THIS IS");
      platform.print("\n        THE FIRST TIME WEEKRUN HAS BEEN RAN ON THIS SYSTEM.\n\n");
      record = default_record();
      return write_record(platform, data_file_path, record);
    case FileRead::Status::failed:
      break;
  }
  print_halt(platform, "read", data_file_path, read.reason);
  return Verdict::stop;
}

Verdict save_boot_record(Platform& platform, const std::string& data_file_path,
                         const ClockSnapshot& snapshot) {
  return write_record(platform, data_file_path,
                      {snapshot.day_name, snapshot.date, snapshot.month, snapshot.hour,
                       snapshot.minute, snapshot.year});
}

Verdict restore_boot_record(Platform& platform, const std::string& data_file_path,
                            const BootRecord& record) {
  return write_record(platform, data_file_path, record);
}

}  // namespace weekrun
