// The main of every test program: GoogleTest with bounded failure output.
// A run that selects no case fails (a filter that names no case would
// otherwise pass unseen); one whose every case was skipped (a kernel table
// this CPU cannot run) ends with the code that CTest reports as skipped.
#include <gtest/gtest.h>

#include <cstdio>

#include "bounded_failures.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  zrktest::InstallBoundedFailurePrinter();
  const int result = RUN_ALL_TESTS();
  if (GTEST_FLAG_GET(list_tests)) return result;
  const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
  if (run.test_to_run_count() == 0) {
    std::fprintf(stderr, "no test case selected\n");
    return 1;
  }
  if (result == 0 && run.skipped_test_count() == run.test_to_run_count()) return ZRK_TEST_SKIP_CODE;
  return result;
}
