# gcov counters everywhere; scripts/coverage reports on src/ only.
if(ZRK_COVERAGE)
  add_compile_options(--coverage -O0)
  add_link_options(--coverage)
endif()
