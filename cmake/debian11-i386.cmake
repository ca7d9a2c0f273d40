# The shipped 32-bit Linux library: the flags of linux-i386.cmake, with the
# compiler, its C++ runtime and the C library of the Debian 11 build root
# (scripts/build-root). What it links needs glibc 2.17 at most, where the
# build machine's own runtime would need its own, far newer glibc.
include(${CMAKE_CURRENT_LIST_DIR}/linux-i386.cmake)
set(_zrk_root_tools ${CMAKE_CURRENT_LIST_DIR}/build-root)
set(CMAKE_C_COMPILER ${_zrk_root_tools}/gcc)
set(CMAKE_CXX_COMPILER ${_zrk_root_tools}/g++)
set(CMAKE_AR ${_zrk_root_tools}/ar CACHE FILEPATH "The build root's ar")
set(CMAKE_RANLIB ${_zrk_root_tools}/ranlib CACHE FILEPATH "The build root's ranlib")
# Forced: a build folder configured earlier holds the host's objcopy in its cache.
set(CMAKE_OBJCOPY ${_zrk_root_tools}/objcopy CACHE FILEPATH "The build root's objcopy" FORCE)
