// The plane-transform oracle (tests/drawing/oracles/affine_oracle.py, by
// shapely) over a 13-byte vector file named relative to the working folder.
#pragma once

#include <string>
#include <vector>

namespace quor::test {

// One python run for all queries: one answer line each (the count is
// checked; missing answers come back empty).
std::vector<std::string> AskAffineOracle(const std::string& file, const std::vector<std::string>& queries);
std::string AskAffineOracle(const std::string& file, const std::string& query);

}  // namespace quor::test
