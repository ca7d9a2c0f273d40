# Every loop starts at a 32-byte boundary, so that where the linker puts a
# function does not decide how many of the CPU's 64-byte fetch windows its
# loops span, and with that their speed. Unaligned, code that had not
# changed moved with the code linked in front of it and ran at other speeds
# (Zen 5, 16 KiB and 1 MiB, against the same code placed as before): the
# SSSE3 encoder at 0.84 to 0.92, the scalar encoder at 0.66 to 0.70.
add_compile_options(-falign-loops=32)
