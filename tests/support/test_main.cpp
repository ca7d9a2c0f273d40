// The main of every test program: GoogleTest with bounded failure output.
#include <gtest/gtest.h>

#include "bounded_failures.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  zrktest::InstallBoundedFailurePrinter();
  return RUN_ALL_TESTS();
}
