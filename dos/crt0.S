# Start-up of WEEKRUN.COM. DOS loads a .COM at offset 0x100 of one segment
# with CS = DS = ES = SS = the program segment prefix, and SP near its top.
        .code16
        .section .startup, "ax"
        .globl _start
_start:
        cld
        movzwl  %sp, %esp               # the compiled code uses 32-bit registers
        xorl    %ebp, %ebp
        # The BSS holds no bytes in the file: zero it.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        # Keep 64 KB and give the rest back, so that EXEC has room for the
        # command processor.
        movb    $0x4a, %ah
        movw    $0x1000, %bx
        int     $0x21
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
