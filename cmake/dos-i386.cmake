# WEEKRUN.COM for DOS: Debian's own g++ in 16-bit mode, with the project's
# small runtime (dos/) instead of a C library. Needs g++-12-multilib for the
# 32-bit standard headers.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(WEEKRUN_DOS ON)
find_program(WEEKRUN_DOS_CXX NAMES g++-12 g++ REQUIRED)
set(CMAKE_CXX_COMPILER ${WEEKRUN_DOS_CXX})
set(CMAKE_ASM_COMPILER ${WEEKRUN_DOS_CXX})
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# -O3 does not fit the segment; -Os does. The rest keeps the code small:
# arguments in registers, no clones of functions for constant arguments, no
# inlining of what is called from many places, a 4-byte aligned stack.
set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic \
-fno-asynchronous-unwind-tables -fno-threadsafe-statics -ffunction-sections -fdata-sections \
-mregparm=3 -mpreferred-stack-boundary=2 -fno-inline-small-functions -fno-partial-inlining \
-fno-ipa-cp -fno-ipa-sra -fno-unroll-loops -fno-tree-loop-distribute-patterns")
set(CMAKE_ASM_FLAGS_INIT "-m16")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -Wl,--gc-sections -Wl,--build-id=none -Wl,--no-warn-rwx-segments")
