#include "support/Fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "platform/Pascal.h"

namespace fs = std::filesystem;

namespace quor::test {

namespace {

void ThrowingHalt(int code) { throw ProgramHalted(code); }

}  // namespace

// The program's wiring comes first, before the members of a derived
// fixture are built, so that recorders they install sit on top of it.
RunDirTest::RunDirTest() { WireProgram(); }

void RunDirTest::SetUp() {
    char tmpl[] = "/tmp/quor-test-XXXXXX";
    char* made = mkdtemp(tmpl);
    ASSERT_NE(made, nullptr);
    runDir_ = std::string(made) + "/";
    // The generated run-time data, but not the program itself.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(QUOR_RUN_DIR, ec)) {
        if (e.path().filename() == "quor") continue;
        fs::copy(e.path(), runDir_ + e.path().filename().string(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
    oldCwd_ = fs::current_path().string();
    fs::current_path(runDir_);
    SetHaltHandler(ThrowingHalt);
    InitModules();
}

void RunDirTest::TearDown() {
    FinalModules();
    SetHaltHandler(nullptr);
    SetExitProcedure(nullptr);
    std::error_code ec;
    fs::current_path(oldCwd_, ec);
    // QUOR_KEEP_RUN_DIRS keeps every run directory (pictures written for review).
    if (!HasFailure() && !std::getenv("QUOR_KEEP_RUN_DIRS")) fs::remove_all(runDir_, ec);
    else std::fprintf(stderr, "run directory kept: %s\n", runDir_.c_str());
}

std::string RunDirTest::ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void RunDirTest::WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

bool RunDirTest::Exists(const std::string& path) { return fs::exists(path); }

std::string FixturePath(const std::string& name) { return std::string(QUOR_FIXTURES_DIR) + "/" + name; }
std::string GoldenPath(const std::string& name) { return std::string(QUOR_GOLDEN_DIR) + "/" + name; }

}  // namespace quor::test
