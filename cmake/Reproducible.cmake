# The same commit builds the same libraries, wherever it is checked out and
# whenever it is linked, so the package made from them is the same too:
# debug information names source files relative to the checkout, and the
# Windows linker writes no time stamp.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
# The compiler also records the folder it ran in, the build folder, which
# tools join to those relative names: recorded as the checkout itself (the
# later map wins), addr2line and gdb, run from the checkout, find src/...,
# not build/<preset>/src/...
add_compile_options(-fdebug-prefix-map=${CMAKE_BINARY_DIR}=.)
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
