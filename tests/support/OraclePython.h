// The interpreter the tests start their Python oracles with: oracle-python
// (tests/tools/OraclePython.c), which hands the call to the oracle server of
// the ctest run (tests/support/oracle_server.py) and runs /usr/bin/python3
// itself when no server answers. Used exactly where /usr/bin/python3 would
// be: as a command's first word (shell redirections stay the caller's) or
// as argv[0].
#pragma once

#include <string>

namespace quor::test {

inline std::string OraclePython() { return QUOR_ORACLE_PYTHON; }

}  // namespace quor::test
