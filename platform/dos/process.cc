// The platform on DOS: the output and the start of the command.
#include "common/text.h"
#include "dos/plan_layout.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_plan.h"
#include "platform/dos/dos_programs.h"
#include "platform/system_platform.h"

#include "platform/dos/dos_platform.h"

// The attributes the resident part keeps on a put-back record are the ones
// a replacement keeps.
static_assert((weekrun::kAttributeHidden | weekrun::kAttributeSystem |
               weekrun::kAttributeArchive) == PLAN_KEPT_ATTRIBUTES);

namespace weekrun {
namespace {

// A name that a program could be loaded from: it is there, and no directory.
bool is_file(const std::string& path) {
  if (path.empty()) return false;
  const dos::Registers found = call(0x4300, path.c_str());
  return !found.carry && !(found.cx & kDirectory);
}

// The first COMMAND.COM in the current directory or along PATH.
std::string command_com() {
  const std::string path = ".;" + environment_variable("PATH");
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string candidate = path.substr(start, end - start);
    if (!candidate.empty() && candidate.back() != '\\') candidate += '\\';
    candidate += "COMMAND.COM";
    if (is_file(candidate)) return candidate;
    start = end + 1;
  }
  return "COMMAND.COM";
}

}  // namespace

std::string environment_variable(const char* name) {
  const std::uint16_t environment = *dos::at_offset<const std::uint16_t>(0x2c);
  std::uint16_t i = 0;
  while (dos::far_byte(environment, i)) {
    std::string entry;
    for (char c; (c = static_cast<char>(dos::far_byte(environment, i))) != 0; ++i) entry += c;
    ++i;
    const std::string prefix = std::string(name) + '=';
    if (entry.compare(0, prefix.size(), prefix) == 0) return entry.substr(prefix.size());
  }
  return {};
}

DosPlatform::DosPlatform() {
  traits_.separators = "\\/";
  traits_.names_ignore_case = true;
  traits_.name_limit = 12;
  traits_.short_names = true;
  traits_.replaces_in_two_steps = true;
  traits_.line_end = "\r\n";
}
void DosPlatform::flush() {
  const std::string text = with_crlf_line_ends(output_);
  output_.clear();
  if (!dos::write(1, text.data(), text.size())) {
    // Nowhere else to say it.
  }
}
Status DosPlatform::start_command(const std::string& command_line, const GiveBack& give_back,
                                  std::string* processor, std::unique_ptr<RunningCommand>*) {
  *processor = environment_variable("COMSPEC");
  if (!is_dos_program_name(*processor) || !is_file(*processor)) *processor = command_com();
  const std::string arguments = " /C " + command_line;
  // A tail DOS cut (one over 126 characters, from a loader that hands
  // such) lost its end: it is no command line to run. Nothing here uses
  // the default transfer area at 80h, so the tail is still as handed.
  if (arguments.size() > kLongestDosTail ||
      !is_whole_dos_tail(dos::at_offset<const unsigned char>(0x80))) {
    return Status::too_long();
  }

  const HaltFrame& failure = give_back.failure;
  const std::string plan = make_dos_plan(
      {*processor, arguments, give_back.record.temporary, give_back.record.path,
       give_back.record.content, with_crlf_line_ends(failure.before + *processor + failure.between),
       with_crlf_line_ends(failure.after), dos_error_table(),
       static_cast<std::uint16_t>(give_back.status)});
  dos::start_resident(plan.data(), static_cast<std::uint16_t>(plan.size()));
}
std::unique_ptr<Platform> make_system_platform() { return std::make_unique<DosPlatform>(); }

}  // namespace weekrun
