# gcov counters everywhere; scripts/coverage reports on src/ only. The
# counters are updated atomically: the tests call the plug-in from several
# threads at once.
if(ZRK_COVERAGE)
  add_compile_options(--coverage -fprofile-update=atomic -O0)
  add_link_options(--coverage)
endif()
