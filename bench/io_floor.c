/* The I/O floor of a rejection run: exactly the work such a run needs and
 * nothing else. Read the local time (which loads the time zone), print the
 * texts, read the data file, write the temporary file, fsync, rename, fsync
 * the directory.
 * Usage: io_floor DIRECTORY DATA_FILE */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "common/version.h"

static const char texts[] =
    "\n           *******************************************************"
    "\n           *                                                     *"
    "\n           *   Runs a command at boot on chosen days and hours   *"
    "\n           *   Usage: WEEKRUN day number /n_time-time program    *"
    "\n           *                    version " WEEKRUN_VERSION
    "                     *"
    "\n           *******************************************************\n\n"
    "tue dec 22 11:40:00 2026\n"
    "mon,0,/none,true\n"
    "\nNot Monday, continue normal boot\n\n";

static const char record[] = "tue\n22\ndec\n11\n40\n2026\n";

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  char path[4096], temporary[4096], buffer[4096];
  time_t now = time(NULL);
  struct tm local;
  if (!localtime_r(&now, &local)) return 1;
  snprintf(path, sizeof path, "%s/%s", argv[1], argv[2]);
  snprintf(temporary, sizeof temporary, "%s.tmp", path);

  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0 || read(fd, buffer, sizeof buffer) < 0) return 1;
  close(fd);

  int directory = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (directory < 0 || fd < 0) return 1;
  if (write(fd, record, sizeof record - 1) < 0 || fsync(fd) != 0) return 1;
  close(fd);
  if (rename(temporary, path) != 0 || fsync(directory) != 0) return 1;
  close(directory);

  if (write(1, texts, sizeof texts - 1) < 0) return 1;
  return 1;
}
