/*
 * Loads, saves and restores the record of the last counted run as six short lines of text. Loading
 * parses the file, or finishes an interrupted replacement, or else writes the default record.
 * Saving and restoring share one write path, which goes through a file replacement; saving needs
 * the loaded record so that a failed write can be undone.
 */
#include "record/boot_record.h"

#include <algorithm>

#include "common/halt_text.h"
#include "record/data_file_halts.h"
#include "record/file_names.h"
#include "record/file_replacement.h"

namespace weekrun {
namespace {

bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

Replacement write_record(Platform& platform, const DataFile& data_file, const DateFields& record) {
  return replace_file(platform, data_file.target,
                      format_boot_record(record, platform.traits().line_end));
}

Verdict write_failure(const DataFile& data_file, const Status& written) {
  return halted("write the data file " + data_file.path, written);
}

// Six tokens, and the line end after the last: nothing was cut short.
bool is_complete_record(std::string_view content) {
  // The year is tested because it is filled only when all the tokens before it are. It also proves
  // the content is not empty, which back() requires.
  return !parse_boot_record(content).year.empty() &&
         (content.back() == '\n' || content.back() == '\r');
}

}  // namespace

BootRecord default_record() { return {{"day", "00", "mot", "00", "00", "1991"}}; }

BootRecord parse_boot_record(std::string_view text) {
  BootRecord record;
  std::size_t i = 0;
  // Text that runs out early leaves the remaining fields empty; it is not an error here.
  for (std::string* field : fields_of(record)) {
    while (i < text.size() && is_white_space(text[i])) ++i;
    // The scan passes the whole token before it is cut, so one of 70 characters keeps 64 and its
    // last 6 do not spill into the next field.
    const std::size_t start = i;
    while (i < text.size() && !is_white_space(text[i])) ++i;
    *field = std::string(text.substr(start, std::min(i - start, kTokenBound)));
  }
  return record;
}

std::string format_boot_record(const DateFields& record, std::string_view line_end) {
  std::string text;
  for (const std::string* field : fields_of(record)) {
    text += *field;
    text += line_end;
  }
  return text;
}

Verdict load_boot_record(Platform& platform, const DataFile& data_file, BootRecord* record) {
  std::string content;
  // Reads through the target, where the links lead; the path is what messages show.
  const Status read = platform.read_file(data_file.target, kReadBound, &content);
  if (read.is_ok()) {
    *record = parse_boot_record(content);
    return Verdict::go_on();
  }
  // Only a missing file may go on to the default record. Any other failure stops here, so a record
  // that exists but cannot be read is not overwritten.
  if (read.code() != Status::Code::missing) {
    return unreadable_data_file(data_file.path, read);
  }
  // A power cut in the middle of a two-step replacement left only the new
  // record, complete: it is the one to go on with.
  if (finish_interrupted_replacement(platform, data_file.target, is_complete_record, kReadBound,
                                     &content)) {
    *record = parse_boot_record(content);
    return Verdict::go_on();
  }
  const std::string notice =
      "\n\n          DATA FILE NOT FOUND.  ASSUMING THAT THIS IS"
      "\n        THE FIRST TIME WEEKRUN HAS BEEN RAN ON THIS SYSTEM.\n\n";
  *record = default_record();
  if (const Replacement written = write_record(platform, data_file, *record);
      !written.status.is_ok()) {
    // The notice goes along with the failure too, so the user learns that the file was missing.
    return write_failure(data_file, written.status).after(notice);
  }
  return Verdict::go_on(notice);
}

Verdict save_boot_record(Platform& platform, const DataFile& data_file,
                         const ClockSnapshot& snapshot, const BootRecord& loaded) {
  const Replacement written = write_record(platform, data_file, snapshot);
  if (written.status.is_ok()) return Verdict::go_on();
  // A run that ends here launches nothing, so it must not use up the day.
  if (written.in_place) (void)restore_boot_record(platform, data_file, loaded);
  return write_failure(data_file, written.status);
}

Verdict restore_boot_record(Platform& platform, const DataFile& data_file,
                            const BootRecord& record) {
  const Replacement written = write_record(platform, data_file, record);
  if (written.status.is_ok()) return Verdict::go_on();
  return write_failure(data_file, written.status);
}

}  // namespace weekrun
