# Start-up of WEEKRUN.COM. DOS loads a .COM at offset 0x100 of one segment
# with CS = DS = ES = SS = the program segment prefix, and SP near its top.
        .code16
        .section .startup, "ax"
        .globl _start
_start:
        cld
        # Keep 64 KB and give the rest back, so that EXEC has room for the
        # command processor. A smaller block (little free memory, or loaded
        # high into a small upper-memory block) would have the heap and the
        # stack run into each other, or the BSS past the block's end: first
        # of all, then, the program ends with a reason, having touched
        # nothing.
        movb    $0x4a, %ah
        movw    $0x1000, %bx
        int     $0x21
        jnc     3f
        movb    $0x40, %ah
        movw    $1, %bx
        movw    $too_small_end - too_small, %cx
        movw    $too_small, %dx
        int     $0x21
        movw    $0x4cff, %ax
        int     $0x21
3:      movzwl  %sp, %esp               # the compiled code uses 32-bit registers
        xorl    %ebp, %ebp
        # The BSS holds no bytes in the file: zero it.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        # Global constructors.
        movw    $__init_array_start, %si
1:      cmpw    $__init_array_end, %si
        jae     2f
        pushw   %si
        movzwl  %si, %esi
        calll   *(%esi)
        popw    %si
        addw    $4, %si
        jmp     1b
2:      calll   dos_start               # never returns

        # Not in the start-up's section, which stays in memory with the
        # resident part while the command runs.
        .section .rodata.too_small, "a"
too_small:
        .ascii  "\r\n\r\n    Cannot go on: WEEKRUN.COM needs 64 KB of memory, and DOS"
        .ascii  " has less to give.  Program WEEKRUN halted. \r\n\r\n"
too_small_end:

        .section .startup, "ax"

# A critical error (a drive not ready, a write-protected disk) fails the
# call that met it instead of asking "Abort, Retry, Fail?", and is noted
# with its cause (the low byte of DI): some kernels then report the call as
# done. DS may be DOS's here, so the notes (which stay in memory while the
# command runs) are reached through CS.
        .globl  dos_critical_error
dos_critical_error:
        movb    $1, %cs:dos_critical_seen
        pushw   %ax
        movw    %di, %ax
        movb    %al, %cs:dos_critical_cause
        popw    %ax
        movb    $3, %al
        iret
        .section .note.GNU-stack, "", @progbits
