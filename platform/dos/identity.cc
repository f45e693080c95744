// The platform on DOS: the running program and its command line.
#include "platform/dos/dos_programs.h"
#include "platform/dos_and_windows_command_line.h"
#include "platform/system_platform.h"

#include "platform/dos/dos_platform.h"

namespace weekrun {

ProgramFacts DosPlatform::program_facts(const std::string& argument_zero) {
  ProgramFacts facts;
  facts.recorded = argument_zero;
  return facts;
}

Status DosPlatform::find_program(const std::string&, std::string* found) {
  found->clear();
  return Status::failed("");
}

// The parameters are cut from the command tail as typed, which the program
// segment prefix keeps (length at 80h, text from 81h), by the rule Windows
// shares; the runtime's argument vector gives the own path.
Invocation system_invocation(int argc, char** argv) {
  std::string line = argc > 0 ? argv[0] : "";
  line += ' ';
  const auto* typed = dos::at_offset<const unsigned char>(0x80);
  line.append(reinterpret_cast<const char*>(typed + 1),
              typed[0] <= kLongestDosTail ? typed[0] : kLongestDosTail);
  CutCommandLine cut = cut_dos_and_windows_command_line(line);
  return {std::move(cut.arguments), std::move(cut.command_text)};
}

}  // namespace weekrun
