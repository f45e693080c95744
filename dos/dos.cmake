# WEEKRUN.COM, a tiny-model .COM: one segment from offset 0x100. Included
# from the top-level CMakeLists.txt when cmake/dos-i386.cmake is the
# toolchain file.
enable_language(ASM)
# Under C++17 std::string's members are extern templates that would need the
# library's 32-bit objects; C++20 makes them inline.
set(CMAKE_CXX_STANDARD 20)
# The release build's -O3 would not fit the segment: -Os for every build type.
foreach(type RELEASE DEBUG RELWITHDEBINFO MINSIZEREL)
  set(CMAKE_CXX_FLAGS_${type} "-Os -DNDEBUG")
endforeach()

set(dos_runtime dos/crt0.S dos/resident.S dos/dos_calls.cc dos/runtime.cc)
set(dos_link_script ${CMAKE_CURRENT_SOURCE_DIR}/dos/weekrun.ld)

function(weekrun_dos_program name output)
  add_executable(${name} ${ARGN} ${dos_runtime})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -Wl,-T,${dos_link_script} -Wl,-Map,${name}.map)
  set_target_properties(${name} PROPERTIES SUFFIX ".elf" LINK_DEPENDS ${dos_link_script})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/${output}
    COMMENT "Making ${output}")
endfunction()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU")
  add_compile_options(-Wall -Wextra)
  if(WEEKRUN_WERROR)
    add_compile_options(-Werror)
  endif()
endif()

# No room for --check and --version in the one segment.
weekrun_dos_program(weekrun WEEKRUN.COM ${WEEKRUN_CORE_SOURCES} driver/check_none.cc
  record/spare_temporary_none.cc record/trusted_links_none.cc record/long_names_none.cc driver/main.cc
  platform/dos/files.cc platform/dos/clock.cc platform/dos/identity.cc platform/dos/process.cc
  platform/dos_and_windows_command_line.cc platform/dos/dos_errors.cc
  platform/dos/dos_programs.cc platform/dos/dos_plan.cc)
# The platform's four files as one unit: across files the compiler could
# not inline its small calls, and the segment would grow by 1.5 KB.
set_target_properties(weekrun PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
set_source_files_properties(platform/dos/files.cc platform/dos/clock.cc platform/dos/identity.cc
  platform/dos/process.cc PROPERTIES UNITY_GROUP dos_platform)

enable_testing()
if(WEEKRUN_TESTS)
  # A test-only program that sets DOS's clock, which DOSBox's shell cannot.
  weekrun_dos_program(setclock SETCLOCK.COM tests/dos/setclock.cc)
  # And one that prints the memory it was given.
  weekrun_dos_program(freemem FREEMEM.COM tests/dos/freemem.cc)
  # And one that starts a program with little free memory, or with a
  # command tail DOS's own shell never hands over.
  weekrun_dos_program(launch LAUNCH.COM tests/dos/launch.cc)
  add_subdirectory(tests/dos)
endif()
