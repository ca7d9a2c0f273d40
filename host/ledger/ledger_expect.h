// For GoogleTest programs: one failure per ledger problem since `before`.
#pragma once
#include <gtest/gtest.h>

#include "ledger/ledger.h"

namespace zrkhost {

inline void ExpectLedgerClean(const LedgerSnapshot& before) {
  for (const std::string& problem : Ledger::Problems(before)) ADD_FAILURE() << "ledger: " << problem;
}

}  // namespace zrkhost
