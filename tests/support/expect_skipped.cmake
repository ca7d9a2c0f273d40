# cmake -DEMULATOR=qemu-i386 -DCPU=<model> -DTABLE=<table> -DSKIP_CODE=<code>
#       "-DCOMMAND=program;args" -P expect_skipped.cmake
# Runs the tests of one kernel table on an emulated CPU that lacks its
# instructions: they must end with CTest's skip code and give the reason.
execute_process(COMMAND ${EMULATOR} -cpu ${CPU} ${COMMAND}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status STREQUAL "${SKIP_CODE}")
  message(FATAL_ERROR "on ${CPU}, ${TABLE}: exit status ${status}, not the skip code ${SKIP_CODE}:\n${out}")
endif()
if(NOT out MATCHES "this CPU or system cannot run the ${TABLE} kernel table")
  message(FATAL_ERROR "on ${CPU}, ${TABLE}: skipped without the reason:\n${out}")
endif()
message(STATUS "on ${CPU}, the ${TABLE} tests report themselves skipped")
