// The platform on Linux: the signal state, the output and the command.
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "platform/system_platform.h"

#include "platform/linux/linux_platform.h"

namespace weekrun {

namespace {

// Ignores `signal` from now on; gives what it was before in `before`.
bool ignore(int signal, struct sigaction* before) {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  return sigemptyset(&action.sa_mask) == 0 && sigaction(signal, &action, before) == 0;
}

// A set-user-ID or set-group-ID copy hands the command only the ids its
// caller had: a shell that keeps its saved ids (busybox ash, sh -p) would
// otherwise run the caller's line with the owner's rights.
int drop_ids_not_inherited() {
  const gid_t group = getgid();
  const uid_t user = getuid();
  if (setresgid(group, group, group) != 0 || setresuid(user, user, user) != 0) return errno;
  return 0;
}

}  // namespace

LinuxPlatform::LinuxPlatform() {
  traits_.name_limit = NAME_MAX;
  traits_.user = geteuid();
  umask_ = umask(0);
  umask(umask_);
  // A boot script may close standard output or give a pipe whose reader
  // goes away: that must neither kill this program nor let a file it opens
  // take the number of standard output.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", O_RDWR);
  }
  // A failure here is kept, and the command is then never started: it
  // would not get the signal state it inherited.
  for (std::size_t i = 0; i < std::size(kOwnSignals); ++i) {
    if (!ignore(kOwnSignals[i], &inherited_[i])) signal_state_error_ = errno;
  }
}

LinuxPlatform::~LinuxPlatform() { flush(); }

void LinuxPlatform::print(std::string_view text) { output_.append(text); }

void LinuxPlatform::flush() {
  if (!write_all(STDOUT_FILENO, output_.data(), output_.size())) {
    // Nothing to do: there is nowhere else to say it.
  }
  output_.clear();
}

// Each argument of an exec may hold at most this many bytes, its null
// included (the kernel's MAX_ARG_STRLEN).
constexpr std::size_t kLongestArgument = 32 * 4096;

Status LinuxPlatform::may_start(const std::string& command_line, std::string* processor) {
  *processor = kShell;
  if (signal_state_error_ != 0) return failure(signal_state_error_);
  // As the ids the shell is started with: the caller's real ones.
  if (access(kShell, X_OK) != 0) return failure(errno);
  if (command_line.size() + 1 > kLongestArgument) return failure(E2BIG);
  // The arguments and the environment together, each with its pointer.
  std::size_t total = 0;
  for (const char* argument : {"sh", "-c"}) total += std::strlen(argument) + 1 + sizeof(char*);
  total += command_line.size() + 1 + sizeof(char*);
  for (char** variable = environ; variable && *variable; ++variable) {
    total += std::strlen(*variable) + 1 + sizeof(char*);
  }
  const long most = sysconf(_SC_ARG_MAX);
  if (most > 0 && total > static_cast<std::size_t>(most)) return failure(E2BIG);
  return Status::ok();
}

Status LinuxPlatform::start_command(const std::string& command_line, const GiveBack&,
                                    std::string* processor, std::unique_ptr<RunningCommand>*) {
  *processor = kShell;
  if (signal_state_error_ != 0) return failure(signal_state_error_);
  char shell_name[] = "sh";
  char option[] = "-c";
  std::string line = command_line;
  char* const argv[] = {shell_name, option, &line[0], nullptr};
  int error = drop_ids_not_inherited();
  std::size_t restored = 0;
  while (restored < std::size(kOwnSignals) && error == 0) {
    if (sigaction(kOwnSignals[restored], &inherited_[restored], nullptr) == 0) {
      ++restored;
    } else {
      error = errno;
    }
  }
  if (error == 0) {
    execv(kShell, argv);
    error = errno;
  }
  // Ignoring what was ignored a moment ago cannot fail.
  for (std::size_t i = 0; i < restored; ++i) {
    (void)ignore(kOwnSignals[i], nullptr);
  }
  return failure(error);
}

std::unique_ptr<Platform> make_system_platform() { return std::make_unique<LinuxPlatform>(); }

}  // namespace weekrun
