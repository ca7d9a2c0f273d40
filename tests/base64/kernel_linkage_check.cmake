# Fails when a kernel object defines a weak or vague-linkage symbol: the
# linker keeps one copy of such a function for all objects, so the copy
# compiled with a kernel's CPU flags could serve callers that run on any CPU.
#   cmake -DNM=... -DOBJDUMP=... -DOBJECTS="a.o;b.o" [-DPATTERN=regex] -P kernel_linkage_check.cmake
# Only the objects whose path matches PATTERN (default: base64_kernel_) are
# kernel objects.
# ELF shows these symbols to nm as W, V or u (w, v: weak references); PE
# keeps them in COMDAT sections, which objdump flags LINK_ONCE. The PIC
# thunks of 32-bit ELF code are COMDAT too but hold no CPU-specific code,
# and neither does DW.ref.__gxx_personality_v0, the data word that points
# the unwinder at the C++ personality routine (the sanitized build at -O1
# gives the kernels' stack cleanups one).
if(NOT DEFINED PATTERN)
  set(PATTERN "base64_kernel_")
endif()
set(found "")
set(checked 0)
foreach(object IN LISTS OBJECTS)
  if(NOT object MATCHES "${PATTERN}")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  execute_process(COMMAND ${NM} ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}")
  endif()
  string(REGEX MATCHALL "[^\n]*[ \t][WwVvu][ \t][^\n]*" weak "${symbols}")
  foreach(line IN LISTS weak)
    if(NOT line MATCHES " DW\\.ref\\.__gxx_personality_v0$")
      string(APPEND found "  ${object}: ${line}\n")
    endif()
  endforeach()
  execute_process(COMMAND ${OBJDUMP} -h ${object} OUTPUT_VARIABLE sections RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${object}")
  endif()
  # Each section is a line with its name, then a line of flags.
  string(REGEX MATCHALL "[0-9]+ [^ \n]+[^\n]*\n[^\n]*LINK_ONCE[^\n]*" linkOnce "${sections}")
  foreach(entry IN LISTS linkOnce)
    string(REGEX MATCH "^[0-9]+ ([^ \n]+)" _ "${entry}")
    set(section "${CMAKE_MATCH_1}")
    if(NOT section STREQUAL ".group" AND NOT section MATCHES "__x86\\.get_pc_thunk"
       AND NOT section MATCHES "DW\\.ref\\.__gxx_personality_v0")
      string(APPEND found "  ${object}: COMDAT section ${section}\n")
    endif()
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no kernel objects among: ${OBJECTS}")
endif()
if(found)
  message(FATAL_ERROR "weak or vague-linkage symbols in the kernel objects:\n${found}")
endif()
message(STATUS "${checked} kernel objects, no weak or vague-linkage symbols")
