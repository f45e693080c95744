#pragma once

#include <signal.h>
#include <sys/types.h>

namespace weekrun {

// How the command starts: in a process group of its own, with the signal
// state asked for, and holding the terminal when one is given.
struct SpawnRequest {
  const char* program = nullptr;
  char* const* argv = nullptr;
  char* const* environment = nullptr;
  const sigset_t* defaults = nullptr;  // set to their default actions
  const sigset_t* mask = nullptr;      // the command's signal mask
  int terminal = -1;                   // the terminal its group gets, or -1
};

// Starts the command; 0, or the error number of the step that failed.
int spawn_in_own_group(const SpawnRequest& request, pid_t& pid);

}  // namespace weekrun
