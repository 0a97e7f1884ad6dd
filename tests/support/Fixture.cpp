#include "support/Fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "platform/Pascal.h"

namespace fs = std::filesystem;

namespace quor::test {

namespace {

void ThrowingHalt(int code) { throw ProgramHalted(code); }

// Files the program writes into its working directory. A test that runs
// the program outside a run directory would leave them where the test
// binary was started (the build tree, or the source tree).
bool ProgramWrites(const std::string& name) {
    static const char* const kNames[] = {"MENUREC.TXT", "QUOR.PAR", "QUORBak.PAR", "QUORAlt.PAR", "QUORBad.PAR"};
    for (const char* n : kNames)
        if (name == n) return true;
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".TMP") == 0;
}

using TDirState = std::vector<std::pair<std::string, std::uintmax_t>>;

TDirState ProgramFilesIn(const fs::path& dir) {
    TDirState out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (!ProgramWrites(name)) continue;
        const auto size = e.file_size(ec);
        out.emplace_back(name, ec ? 0 : size);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Fails the test binary when its starting directory gained or changed a
// file the program writes.
class StartDirGuard : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = fs::current_path();
        before_ = ProgramFilesIn(dir_);
    }
    void TearDown() override {
        const TDirState after = ProgramFilesIn(dir_);
        for (const auto& f : after)
            if (std::find(before_.begin(), before_.end(), f) == before_.end())
                ADD_FAILURE() << "a test wrote " << f.first << " into " << dir_.string()
                              << ": tests write only inside their run directory";
    }

private:
    fs::path dir_;
    TDirState before_;
};

[[maybe_unused]] ::testing::Environment* const kStartDirGuard =
    ::testing::AddGlobalTestEnvironment(new StartDirGuard);

}  // namespace

// The program's wiring comes first, before the members of a derived
// fixture are built, so that recorders they install sit on top of it.
RunDirTest::RunDirTest() { WireProgram(); }

void RunDirTest::SetUp() {
    // A test that starts afresh case by case (SetUp again) gets a new run
    // directory each time: the one before goes as TearDown would take it,
    // and the folder to return to stays the one the test started in.
    if (!runDir_.empty()) {
        std::error_code ec;
        fs::current_path(oldCwd_, ec);
        RemoveRunDir();
    }
    // QUOR_TEST_TMP names the folder of the run directories (CTest sets a
    // memory-backed one where the machine has room: each test copies the
    // run-time data and writes its files there).
    const char* base = std::getenv("QUOR_TEST_TMP");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/quor-test-XXXXXX";
    char* made = mkdtemp(tmpl.data());
    ASSERT_NE(made, nullptr) << tmpl;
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
    // The user's documents folder is the run directory: file dialogs of a
    // test never reach the real home folder.
    ::setenv("HOME", runDir_.substr(0, runDir_.size() - 1).c_str(), 1);
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::unsetenv("XDG_CONFIG_HOME");
    SetHaltHandler(ThrowingHalt);
    InitModules();
}

void RunDirTest::TearDown() {
    FinalModules();
    SetHaltHandler(nullptr);
    SetExitProcedure(nullptr);
    std::error_code ec;
    fs::current_path(oldCwd_, ec);
    RemoveRunDir();
}

void RunDirTest::RemoveRunDir() {
    // QUOR_KEEP_RUN_DIRS keeps every run directory (pictures written for review).
    std::error_code ec;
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

void ExpectGolden(const std::string& got, const std::string& name) {
    const std::string path = GoldenPath(name);
    if (std::getenv("QUOR_UPDATE_GOLDEN")) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << got;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got, want.str()) << name;
}

void ForEachSourceFile(const std::function<void(const std::string& fileName, const std::string& text)>& fn) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::filesystem::path(QUOR_SOURCE_DIR) / "src")) {
        const std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        fn(e.path().filename().string(), ss.str());
    }
}

}  // namespace quor::test
