/* The plan a start hands the resident part of WEEKRUN.COM (resident.S):
   little-endian words at these offsets from its start, each an offset in
   the plan or a length, then what they name. One header for the C++ side
   that writes it and the assembly that reads it, so that no field moves on
   one side only. Plain defines: the assembler reads this file too. */
#ifndef WEEKRUN_DOS_PLAN_LAYOUT_H
#define WEEKRUN_DOS_PLAN_LAYOUT_H

#define PLAN_PROCESSOR 0    /* the command processor's path, NUL-terminated */
#define PLAN_TAIL 2         /* its command tail: length, text, CR */
#define PLAN_TEMPORARY 4    /* the temporary file's path, NUL-terminated */
#define PLAN_TARGET 6       /* the data file's path, NUL-terminated */
#define PLAN_RECORD 8       /* the record to put back where the EXEC fails... */
#define PLAN_RECORD_SIZE 10 /* ...and its length */
#define PLAN_BEFORE 12      /* the failure line up to DOS's reason... */
#define PLAN_BEFORE_SIZE 14
#define PLAN_AFTER 16 /* ...and after it */
#define PLAN_AFTER_SIZE 18
#define PLAN_REASONS 20 /* DOS's words: code bytes, each with its text and a NUL, then 0 */
#define PLAN_STATUS 22  /* the exit status then */
#define PLAN_HEADER_SIZE 24

/* The attributes a put-back record keeps: hidden, system, archive. */
#define PLAN_KEPT_ATTRIBUTES 0x26

#endif
