// The platform on Linux: the running program, and programs along PATH.
#include <limits.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "common/path_parts.h"
#include "platform/system_platform.h"

#include "platform/linux/linux_platform.h"

namespace weekrun {

namespace {

std::string current_directory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// A relative name made absolute from the current directory, without the
// "." and empty names that say nothing: "./job" is "/dir/job".
std::string from_current_directory(const std::string& name, const std::string& cwd) {
  std::string path = cwd;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (!part.empty() && part != ".") path = join_path(path, part, "/");
    start = end + 1;
  }
  return path;
}

bool is_executable_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

Status LinuxPlatform::find_program(const std::string& name, std::string* found) {
  *found = name.find('/') != std::string::npos ? name : search_path(name);
  if (!found->empty() && is_executable_file(*found)) return Status::ok();
  // A path the shell is given as it is: there, but not a program it can run.
  struct stat st;
  if (!found->empty() && stat(found->c_str(), &st) == 0) {
    found->clear();
    if (S_ISDIR(st.st_mode)) return Status::not_regular();
    return Status::denied(reason_of(EACCES));
  }
  found->clear();
  return Status::missing(reason_of(ENOENT));
}

ProgramFacts LinuxPlatform::program_facts(const std::string& argument_zero) {
  ProgramFacts facts;
  facts.typed = absolute_program_name(argument_zero);
  if (!facts.typed.empty()) facts.typed_id = id_following(facts.typed);
  facts.recorded = identity().name;
  facts.running = program_id();
  return facts;
}

FileId LinuxPlatform::program_id() {
  const Identity& self = identity();
  // Looked at anew: an upgrade may replace the file at its name at any
  // moment of the run, and that file is the one a data file must not reach.
  const FileId at_its_name = id_following(self.name);
  return at_its_name.known ? at_its_name : self.id;
}

std::string LinuxPlatform::search_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string directories = path ? path : "/bin:/usr/bin";
  std::size_t start = 0;
  while (start <= directories.size()) {
    std::size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    std::string directory = directories.substr(start, end - start);
    if (directory.empty() || directory[0] != '/') {
      directory = join_path(current_directory(), directory.empty() ? "." : directory, "/");
    }
    const std::string candidate = join_path(directory, name, "/");
    if (is_executable_file(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

const LinuxPlatform::Identity& LinuxPlatform::identity() {
  if (identity_.established) return identity_;
  identity_.established = true;
  struct stat st;
  if (stat("/proc/self/exe", &st) == 0) {
    identity_.id = id_of(st);
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return identity_;
    std::string recorded(buffer, static_cast<std::size_t>(n));
    // Replaced where it stands (an upgrade), the file is recorded as "NAME
    // (deleted)": its name is NAME, as an unreplaced run takes it, so that
    // the day's record is the one every other boot reads.
    constexpr std::string_view kDeleted = " (deleted)";
    if (!(id_following(recorded) == identity_.id) && recorded.size() > kDeleted.size() &&
        recorded.compare(recorded.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
      recorded.resize(recorded.size() - kDeleted.size());
    }
    identity_.name = recorded;
    return identity_;
  }
  identity_.name = executed_name();
  identity_.id = id_following(identity_.name);
  if (!identity_.id.known) identity_.name.clear();
  return identity_;
}

std::string LinuxPlatform::executed_name() {
  const char* executed = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (!executed || !*executed) return {};
  if (executed[0] == '/') return executed;
  const std::string cwd = current_directory();
  return cwd.empty() ? std::string() : from_current_directory(executed, cwd);
}

std::string LinuxPlatform::absolute_program_name(const std::string& argument_zero) {
  if (argument_zero.empty()) return {};
  if (argument_zero[0] == '/') return argument_zero;
  if (argument_zero.find('/') != std::string::npos) {
    const std::string cwd = current_directory();
    return cwd.empty() ? std::string() : from_current_directory(argument_zero, cwd);
  }
  return search_path(argument_zero);
}

Invocation system_invocation(int argc, char** argv) {
  return {std::vector<std::string>(argv, argv + argc), std::nullopt};
}

}  // namespace weekrun
