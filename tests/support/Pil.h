// Pictures written and read by PIL (Debian's python3-pil), the independent
// reader of the picture tests: tests/support/pil_pictures.py run with
// /usr/bin/python3 (through test::OraclePython()).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor::test {

// "key value value ..." lines.
struct PilLines {
    std::map<std::string, std::vector<std::string>> fields;
    std::vector<i32> Ints(const std::string& key) const;
    std::vector<u32> Hex(const std::string& key) const;  // RRGGBB values
    bool Has(const std::string& key) const { return fields.count(key) != 0; }
};
PilLines ParsePilLines(const std::string& text);

// Writes the fixture pictures into an operating-system folder, each with
// what PIL reads from it (PilFixture).
bool WritePilFixtures(const std::string& folder);
PilLines PilFixture(const std::string& folder, const std::string& name);
// What PIL reads from a file: size, mode, rgb, grey, grey100 and, for
// palette pictures, index and palette. Empty when PIL cannot read it.
PilLines PilRead(const std::string& path);

}  // namespace quor::test
