# The shipped 32-bit ARM Linux library: the target of linux-armhf.cmake,
# with the ARM cross compiler, its C++ runtime and the ARM C library of the
# Debian 11 build root (scripts/build-root), so that it needs glibc 2.17 at
# most.
include(${CMAKE_CURRENT_LIST_DIR}/linux-armhf.cmake)
set(_zrk_root_tools ${CMAKE_CURRENT_LIST_DIR}/build-root)
set(CMAKE_C_COMPILER ${_zrk_root_tools}/arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER ${_zrk_root_tools}/arm-linux-gnueabihf-g++)
set(CMAKE_AR ${_zrk_root_tools}/arm-linux-gnueabihf-ar CACHE FILEPATH "The build root's ar")
set(CMAKE_RANLIB ${_zrk_root_tools}/arm-linux-gnueabihf-ranlib CACHE FILEPATH "The build root's ranlib")
# Forced: a build folder configured earlier holds the host's objcopy in its cache.
set(CMAKE_OBJCOPY ${_zrk_root_tools}/arm-linux-gnueabihf-objcopy CACHE FILEPATH "The build root's objcopy" FORCE)
