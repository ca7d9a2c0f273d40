# GoogleTest is built from the sources Debian's googletest package installs,
# so it exists for -m32 and for mingw alike.
set(ZRK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
# Built with its own options: our warnings come from zrk_warnings, which
# only our targets link. SYSTEM (CMake 3.25, hence the minimum) makes its
# headers system headers for our tests, so they bring no warnings along.
add_subdirectory(${ZRK_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# The x86 Linux build's tests of each kernel table also run on a CPU
# without the table's instructions, emulated by qemu-i386
# (ZRK_SIMD_CPU_WITHOUT_<table>, cmake/SimdKernels.cmake), where they must
# end with the skip code and say why: a machine without the table reports
# its cases as skipped, never as passed. Not under the sanitizers, whose
# runtime qemu's user mode does not run.
if(ZRK_ARCH STREQUAL "x86" AND NOT WIN32 AND NOT ZRK_SANITIZE)
  find_program(ZRK_QEMU_I386 qemu-i386)
endif()

# zrk_add_skip_check(ENTRY entry TABLE table COMMAND program args...): the
# check above for the CTest entry `entry`, whose command is given.
function(zrk_add_skip_check)
  cmake_parse_arguments(S "" "ENTRY;TABLE" "COMMAND" ${ARGN})
  if(NOT ZRK_QEMU_I386 OR NOT DEFINED ZRK_SIMD_CPU_WITHOUT_${S_TABLE})
    return()
  endif()
  set(cpu ${ZRK_SIMD_CPU_WITHOUT_${S_TABLE}})
  add_test(NAME ${S_ENTRY}/skipped_on_${cpu}
    COMMAND ${CMAKE_COMMAND} -DEMULATOR=${ZRK_QEMU_I386} -DCPU=${cpu} -DTABLE=${S_TABLE}
            -DSKIP_CODE=${ZRK_TEST_SKIP_CODE} "-DCOMMAND=${S_COMMAND}"
            -P ${PROJECT_SOURCE_DIR}/tests/support/expect_skipped.cmake)
endfunction()

# zrk_add_test(NAME name SOURCES ... [LIBS ...] [ARGS ...] [BUILT_PLUGIN] [PER_KERNEL_TABLE])
# One CTest entry per test program: under wine each process costs a start-up,
# so the cases of a program run in one go. Every program has the main of
# tests/support (bounded failure output). BUILT_PLUGIN: the program loads
# the built library, whose path it gets as ZRK_PLUGIN_PATH. Windows programs
# link statically and large-address-aware (as a host may be).
# PER_KERNEL_TABLE: the program's cases of each SIMD kernel table of the
# build (cmake/SimdKernels.cmake) run as an entry of their own,
# <name>/<table>, which a CPU without the table's instructions reports as
# skipped; <name> runs the others. Such cases are named after their table
# as GoogleTest's typed and value-parameterised suites name them
# (Suite/<table>.Case, or Prefix/Suite.Case/<table>).
function(zrk_add_test)
  cmake_parse_arguments(T "BUILT_PLUGIN;PER_KERNEL_TABLE" "NAME" "SOURCES;LIBS;ARGS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} zrk_test_main)
  if(T_BUILT_PLUGIN)
    target_compile_definitions(${T_NAME} PRIVATE ZRK_PLUGIN_PATH="$<TARGET_FILE:ZRKBase64>")
    add_dependencies(${T_NAME} ZRKBase64)
  endif()
  if(WIN32)
    target_link_options(${T_NAME} PRIVATE -static -Wl,--large-address-aware)
  endif()
  set(entries ${T_NAME})
  set(filter_${T_NAME} "")
  if(T_PER_KERNEL_TABLE)
    set(tables "")
    foreach(table IN LISTS ZRK_SIMD_KERNELS)
      set(cases "*/${table}.*:*/${table}")
      list(APPEND entries ${T_NAME}/${table})
      set(filter_${T_NAME}/${table} "--gtest_filter=${cases}")
      list(APPEND tables ${cases})
      zrk_add_skip_check(ENTRY ${T_NAME}/${table} TABLE ${table}
        COMMAND $<TARGET_FILE:${T_NAME}> ${filter_${T_NAME}/${table}} ${T_ARGS})
    endforeach()
    list(JOIN tables ":" tables)
    set(filter_${T_NAME} "--gtest_filter=-${tables}")
  endif()
  foreach(entry IN LISTS entries)
    add_test(NAME ${entry} COMMAND ${T_NAME} ${filter_${entry}} ${T_ARGS})
    set_tests_properties(${entry} PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE ${ZRK_TEST_SKIP_CODE})
  endforeach()
endfunction()
