/* Notes the mode each file has when its mode is set: what it was created
   with (in the file MODES_NOTED). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

int fchmod(int fd, mode_t mode) {
  struct stat st;
  FILE* notes = fopen(getenv("MODES_NOTED"), "a");
  if (notes && fstat(fd, &st) == 0) fprintf(notes, "%o\n", (unsigned)(st.st_mode & 07777));
  if (notes) fclose(notes);
  int (*real)(int, mode_t) = (int (*)(int, mode_t))dlsym(RTLD_NEXT, "fchmod");
  return real(fd, mode);
}
