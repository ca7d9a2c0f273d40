# cmake -DSOURCES=host -P host_includes.cmake
# The host stand-in reads the host's side of every contract for itself:
# none of its files includes a path that leaves its own tree ("../...") or
# names the plug-in's sources ("src/..."), which the include path alone
# would not stop (a quoted include is looked up beside the including file
# first).
file(GLOB_RECURSE files ${SOURCES}/*.h ${SOURCES}/*.cpp)
set(found "")
foreach(file IN LISTS files)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    if(line MATCHES "include[ \t]*[\"<]([^\">]*)[\">]")
      set(path "${CMAKE_MATCH_1}")
      if(path MATCHES "(^|/)\\.\\.(/|$)" OR path MATCHES "(^|/)src/" OR IS_ABSOLUTE "${path}")
        file(RELATIVE_PATH shown ${SOURCES} ${file})
        string(APPEND found "  ${shown}: ${path}\n")
      endif()
    endif()
  endforeach()
endforeach()
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no sources under ${SOURCES}")
endif()
if(found)
  message(FATAL_ERROR "includes that reach outside the host stand-in:\n${found}")
endif()
message(STATUS "${count} files of the host stand-in include only their own headers and the system's")
