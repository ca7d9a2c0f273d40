// A function outside the NEON kernel files that uses a Q register, and no
// D16-D31: package_arm_neon_isolation_finds_q_registers requires the NEON
// isolation check to reject the library it is linked into. The file is
// built for VFPv3-D16 like the library; only this function may use NEON.
extern "C" __attribute__((target("fpu=neon"))) void q_register_outside_kernels() {
  asm volatile("vorr q0, q1, q1" ::: "d0", "d1");
}
