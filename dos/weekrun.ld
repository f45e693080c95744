/* WEEKRUN.COM: code, data, heap and stack in one 64 KB segment, from 0x100.
   The start-up and the part that stays in memory while the command runs
   come first: the EXEC gives back everything from __resident_end on. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)

STACK_RESERVE = 0x2000;   /* the stack, below the top of the segment */
HEAP_RESERVE = 0x2000;    /* at least this much for operator new */

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.startup)) KEEP(*(.resident))
    __resident_end = ALIGN(2);
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*))) KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
  }
  __heap_start = ALIGN(16);
  __heap_end = 0x10000 - STACK_RESERVE;
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.gcc_except_table*) }
}

ASSERT(__heap_start + HEAP_RESERVE <= __heap_end,
       "WEEKRUN.COM no longer fits its 64 KB segment with room for its heap and stack")
