# cmake -DIN=header -DOUT=copy "-DFROM=text" "-DTO=text" -P mutate_header.cmake
# Writes a copy of IN with the one place that reads FROM reading TO: a
# planted mistake that follows the header as it changes. Fails when FROM
# is not found exactly once, so the copy never silently equals IN.
file(READ ${IN} text)
string(FIND "${text}" "${FROM}" first)
string(FIND "${text}" "${FROM}" last REVERSE)
if(first EQUAL -1 OR NOT first EQUAL last)
  message(FATAL_ERROR "\"${FROM}\" is not found exactly once in ${IN}")
endif()
string(REPLACE "${FROM}" "${TO}" text "${text}")
file(WRITE ${OUT} "${text}")
