# The part of WEEKRUN.COM that stays in memory while the command runs. It
# lies first in the image, after the start-up; everything after it is given
# back to DOS before the EXEC, so that the command gets that memory. It
# needs nothing else of the program: the plan it is handed holds the names,
# the command tail, the record to put back and the failure line.
#
# The plan's layout is dos/plan_layout.h's, shared with the side that
# writes it.
#include "dos/plan_layout.h"
PROCESSOR = PLAN_PROCESSOR
TAIL = PLAN_TAIL
TEMPORARY = PLAN_TEMPORARY
TARGET = PLAN_TARGET
RECORD = PLAN_RECORD
RECORD_SIZE = PLAN_RECORD_SIZE
BEFORE = PLAN_BEFORE
BEFORE_SIZE = PLAN_BEFORE_SIZE
AFTER = PLAN_AFTER
AFTER_SIZE = PLAN_AFTER_SIZE
REASONS = PLAN_REASONS
STATUS = PLAN_STATUS
STACK = 512             # the stack it keeps while the command runs: room for
                        # the interrupts of drivers and resident programs

        .code16
        .section .resident, "awx"

# start_resident(plan = %ax, size = %dx): never returns.
        .globl  start_resident
start_resident:
        # The plan is copied right after this code: the rest of the program
        # is never needed again, and its memory goes.
        movw    %ax, %si
        movw    %dx, %cx
        movw    $__resident_end, %di
        rep movsb
        leaw    STACK+15(%di), %bx
        andw    $0xfff0, %bx
        movw    %bx, %sp
        shrw    $4, %bx
        movb    $0x4a, %ah              # keep the program segment prefix up to here
        int     $0x21
        movw    $__resident_end, %bp    # the plan, from now on
        # The parameter block: the environment (0: this program's), then far
        # addresses of the tail and of the two FCBs in the prefix.
        movw    TAIL(%bp), %ax
        addw    %bp, %ax
        movw    %ax, block+2
        movw    %cs, block+4
        movw    %cs, block+8
        movw    %cs, block+12
        movw    PROCESSOR(%bp), %dx
        addw    %bp, %dx
        movw    $block, %bx
        movw    %sp, saved_stack
        movb    $0, dos_critical_seen
        movw    $0x4b00, %ax
        int     $0x21
        # DOS 2 kept no register across an EXEC; the flags are its answer.
        cli
        movw    %cs, %bx
        movw    %bx, %ss
        movw    %cs:saved_stack, %sp
        sti
        movw    %bx, %ds
        movw    %bx, %es
        movw    $__resident_end, %bp
        # A processor that ran is done, whatever critical errors its own
        # programs met under this program's handler.
        jnc     ran
        call    critical_check
        movw    %ax, error
        call    give_back
        movw    BEFORE(%bp), %dx
        movw    BEFORE_SIZE(%bp), %cx
        call    print
        movw    error, %ax
        call    print_reason
        movw    AFTER(%bp), %dx
        movw    AFTER_SIZE(%bp), %cx
        call    print
        movb    STATUS(%bp), %al
        jmp     finish
ran:
        movb    $0x4d, %ah              # the command processor's exit status
        int     $0x21
finish:
        movb    $0x4c, %ah
        int     $0x21

# INT 21h, failed also when a critical error was met meanwhile (some kernels
# report such a call as done): then %ax is DOS's error for its cause, 19 +
# the cause as critical_error_code has it.
checked_int21:
        movb    $0, dos_critical_seen
        int     $0x21
critical_check:                         # the carry and %ax as the call left them
        jc      1f
        cmpb    $0, dos_critical_seen
        je      2f
1:      cmpb    $0, dos_critical_seen
        je      3f
        movb    dos_critical_cause, %al
        movb    $0, %ah
        addw    $19, %ax
3:      stc
2:      ret

# Puts the record back as a replacement does: the temporary file made anew,
# written, committed and closed, with the hidden, system and archive
# attributes of the data file, which is then deleted and replaced by it.
give_back:
        movw    TARGET(%bp), %dx
        addw    %bp, %dx
        movw    $0x4300, %ax
        call    checked_int21
        jnc     1f
        xorw    %cx, %cx
1:      andw    $PLAN_KEPT_ATTRIBUTES, %cx
        movw    %cx, attributes
        call    remove_temporary
        movw    TEMPORARY(%bp), %dx
        addw    %bp, %dx
        xorw    %cx, %cx
        movb    $0x5b, %ah
        call    checked_int21
        jc      3f
        movw    %ax, %bx
        movw    RECORD(%bp), %dx
        addw    %bp, %dx
        movw    RECORD_SIZE(%bp), %cx
        movb    $0x40, %ah
        call    checked_int21
        jc      2f
        cmpw    RECORD_SIZE(%bp), %ax
        jne     2f
        movb    $0x68, %ah
        call    checked_int21
        jc      2f
        movb    $0x3e, %ah
        call    checked_int21
        jc      remove_temporary
        movw    attributes, %cx
        jcxz    1f
        movw    TEMPORARY(%bp), %dx
        addw    %bp, %dx
        movw    $0x4301, %ax
        call    checked_int21
        jc      remove_temporary
1:      movw    TARGET(%bp), %dx
        addw    %bp, %dx
        movb    $0x41, %ah
        call    checked_int21
        movw    TEMPORARY(%bp), %dx
        addw    %bp, %dx
        movw    TARGET(%bp), %di
        addw    %bp, %di
        movb    $0x56, %ah                # where this fails, a complete temporary
        call    checked_int21           # file is left for the next run to take
3:      ret
2:      movb    $0x3e, %ah              # the write failed: close what it left
        call    checked_int21
remove_temporary:
        movw    TEMPORARY(%bp), %dx
        addw    %bp, %dx
        movb    $0x41, %ah
        jmp     checked_int21

# Writes %cx bytes at plan offset %dx to the standard output.
print:
        addw    %bp, %dx
print_near:
        movw    $1, %bx
        movb    $0x40, %ah
        int     $0x21
        ret

# Writes DOS's words for error %ax, or "DOS error N" for a code without.
print_reason:
        movw    REASONS(%bp), %si
        addw    %bp, %si
1:      movw    %si, %dx
        lodsb
        testb   %al, %al
        jz      4f
        movb    %al, %cl
2:      lodsb
        testb   %al, %al
        jnz     2b
        cmpb    %cl, error
        jne     1b
        cmpb    $0, error+1
        jne     1b
        movw    %si, %cx                # the text between the code and its NUL
        subw    %dx, %cx
        subw    $2, %cx
        incw    %dx
        jmp     print_near
4:      movw    $unknown_reason, %dx
        movw    $unknown_reason_end-unknown_reason, %cx
        call    print_near
        movw    $number_end, %di
        movw    error, %ax
        movw    $10, %cx
5:      xorw    %dx, %dx
        divw    %cx
        addb    $'0', %dl
        decw    %di
        movb    %dl, (%di)
        testw   %ax, %ax
        jnz     5b
        movw    %di, %dx
        movw    $number_end, %cx
        subw    %di, %cx
        jmp     print_near

# Set by the critical-error handler while a call runs.
        .globl  dos_critical_seen, dos_critical_cause
dos_critical_seen:      .byte 0
dos_critical_cause:     .byte 0
        .balign 2
block:          .word 0, 0, 0, 0x5c, 0, 0x6c, 0
saved_stack:    .word 0
error:          .word 0
attributes:     .word 0
number:         .ascii "00000"
number_end:
unknown_reason: .ascii "DOS error "
unknown_reason_end:

        .section .note.GNU-stack, "", @progbits
