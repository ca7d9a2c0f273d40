# The instruction set the kernels are written for: x86 (SSSE3, AVX2 and
# AVX-512 VBMI, both 32-bit x86 builds) or arm (NEON, the ARM build). Each
# build compiles only its own kernel files, and only they get the CPU flags
# below: the dispatcher checks the CPU before it hands out their tables
# (src/platform/kernel_sets.h). A kernel's name is its tables' name.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(arm|ARM)")
  set(ZRK_ARCH arm)
  set(ZRK_SIMD_KERNELS neon)
else()
  set(ZRK_ARCH x86)
  set(ZRK_SIMD_KERNELS ssse3 avx2 avx512vbmi)
endif()
set(ZRK_SIMD_FLAGS_ssse3 -mssse3)
set(ZRK_SIMD_FLAGS_avx2 -mavx2)
set(ZRK_SIMD_FLAGS_avx512vbmi -mavx512f -mavx512bw -mavx512vl -mavx512vbmi -mavx512vbmi2 -mpopcnt)
set(ZRK_SIMD_FLAGS_neon -mfpu=neon)
# A CPU model of qemu-i386 that lacks each x86 kernel's instructions, on
# which the tests of its table must report themselves skipped.
set(ZRK_SIMD_CPU_WITHOUT_ssse3 pentium3)
set(ZRK_SIMD_CPU_WITHOUT_avx2 Westmere)
set(ZRK_SIMD_CPU_WITHOUT_avx512vbmi Haswell)

# The kernel files <prefix><kernel>.cpp of this build into `var`, each with
# its CPU flags. Source properties belong to a directory: call it from the
# one that builds the files.
function(zrk_simd_kernel_sources var prefix)
  set(sources "")
  foreach(kernel IN LISTS ZRK_SIMD_KERNELS)
    set_source_files_properties(${prefix}${kernel}.cpp PROPERTIES COMPILE_OPTIONS "${ZRK_SIMD_FLAGS_${kernel}}")
    list(APPEND sources ${prefix}${kernel}.cpp)
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()
