# 32-bit ARM Linux, hard-float (Debian's armhf): ARMv7-A with VFPv3-D16, so
# the library runs on boards without NEON; only the NEON kernel file is
# built with -mfpu=neon, and the dispatcher checks the CPU first. Debian's
# cross compiler; the tests run under qemu-arm.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# -Wno-psabi: GCC notes that std::vector iterators are passed otherwise
# than by GCC 6; no C++ type crosses the library's one C export, and the
# C++ runtime is linked in.
set(ZRK_ARM_FLAGS "-march=armv7-a -mfpu=vfpv3-d16 -mfloat-abi=hard -Wno-psabi")
set(CMAKE_C_FLAGS_INIT "${ZRK_ARM_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${ZRK_ARM_FLAGS}")
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/qemu-arm-run)
