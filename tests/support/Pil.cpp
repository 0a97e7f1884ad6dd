/*
 * Runs the Python picture script through the shell and turns its text into lists of words by key.
 * PilRead takes the script's output from a pipe, while WritePilFixtures has it fill a folder whose
 * .pil files PilFixture reads later, so the writing comes first. Both ways end in ParsePilLines,
 * and a failed command or an unopened file gives a PilLines without fields.
 */
#include "support/Pil.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include "support/OraclePython.h"

namespace quor::test {

namespace {

std::string Script() { return std::string(QUOR_SOURCE_DIR) + "/tests/support/pil_pictures.py"; }

// The standard output of a command; empty when it fails.
std::string Output(const std::string& command) {
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        // A non-zero exit status drops what was already read, so a half-written answer is never
        // parsed.
        if (pclose(p) != 0) out.clear();
    }
    return out;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

// An absent key gives an empty vector, as a key without values does; Has tells them apart. A word
// that doesn't start with a number makes std::stol throw.
std::vector<i32> PilLines::Ints(const std::string& key) const {
    std::vector<i32> out;
    if (auto it = fields.find(key); it != fields.end())
        for (const std::string& v : it->second) out.push_back(i32(std::stol(v)));
    return out;
}

// Base 16 without a prefix: "FF8000" becomes 0xFF8000.
std::vector<u32> PilLines::Hex(const std::string& key) const {
    std::vector<u32> out;
    if (auto it = fields.find(key); it != fields.end())
        for (const std::string& v : it->second) out.push_back(u32(std::stoul(v, nullptr, 16)));
    return out;
}

PilLines ParsePilLines(const std::string& text) {
    PilLines lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key, v;
        if (!(words >> key)) continue;
        // The entry is made even when no value follows, so Has is true for a bare key. A repeated
        // key appends: "rgb 1" then "rgb 2" gives {1, 2}.
        std::vector<std::string>& values = lines.fields[key];
        while (words >> v) values.push_back(v);
    }
    return lines;
}

bool WritePilFixtures(const std::string& folder) {
    return std::system((quor::test::OraclePython() + " " + Quoted(Script()) + " fixtures " + Quoted(folder)).c_str()) == 0;
}

PilLines PilFixture(const std::string& folder, const std::string& name) {
    std::ifstream in(folder + "/" + name + ".pil");
    std::ostringstream text;
    text << in.rdbuf();
    return ParsePilLines(text.str());
}

PilLines PilRead(const std::string& path) {
    // Error output is discarded; a failure shows only as an empty result.
    return ParsePilLines(Output(quor::test::OraclePython() + " " + Quoted(Script()) + " dump " + Quoted(path) + " 2>/dev/null"));
}

}  // namespace quor::test
