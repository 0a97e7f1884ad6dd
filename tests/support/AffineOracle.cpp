#include "support/AffineOracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include "support/OraclePython.h"

namespace quor::test {

std::vector<std::string> AskAffineOracle(const std::string& file, const std::vector<std::string>& queries) {
    std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/drawing/oracles/affine_oracle.py' '" +
                      file + "'";
    for (const std::string& q : queries) cmd += " '" + q + "'";
    std::vector<std::string> lines;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::string line;
        char buf[8192];
        while (std::fgets(buf, sizeof buf, p)) {
            line += buf;
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
                lines.push_back(line);
                line.clear();
            }
        }
        EXPECT_EQ(pclose(p), 0) << cmd;
    }
    EXPECT_EQ(lines.size(), queries.size()) << cmd;
    lines.resize(queries.size());
    return lines;
}

std::string AskAffineOracle(const std::string& file, const std::string& query) {
    return AskAffineOracle(file, std::vector<std::string>{query})[0];
}

std::string AffineQuery(const char* op, std::initializer_list<double> args) {
    std::ostringstream s;
    s.precision(12);
    s << op;
    for (double a : args) s << " " << a;
    return s.str();
}

}  // namespace quor::test
