// The program's wiring: no command code and no operation row is filled twice
// (a later subsystem silently replacing an earlier one's routine), and every
// registration lives in the wiring file of the subsystem whose routine it
// names, never in the shared order file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "commands/OperationsMenu.h"
#include "shell/MainLoop.h"
#include "support/Fixture.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

class Wiring : public test::RunDirTest {};

TEST_F(Wiring, NoCodeOrRowIsFilledTwice) {
    std::string codes;
    for (TCommandCode c : CommandsRegisteredTwice()) codes += " " + std::to_string(c);
    EXPECT_TRUE(CommandsRegisteredTwice().empty()) << "registered twice:" << codes;
    std::string rows;
    for (TCommandCode c : OperationRowsSetTwice()) rows += " " + std::to_string(c);
    EXPECT_TRUE(OperationRowsSetTwice().empty()) << "operation rows set twice:" << rows;
    // The check itself: a second registration is noticed.
    RegisterCommandHandler(1102, 1102, CommandNotAvailable);
    ASSERT_EQ(CommandsRegisteredTwice().size(), 1u);
    EXPECT_EQ(CommandsRegisteredTwice()[0], 1102);
}

std::string ReadSource(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(WiringFiles, RegistrationsLiveInTheSubsystemFiles) {
    const fs::path app = fs::path(QUOR_SOURCE_DIR) / "src" / "app";
    const std::regex registers(R"(\b(RegisterCommandHandler|SetOperationRow|RegisterExportWriter|RegisterImportReader|RegisterTextWorkspaceCommand)\s*\()");
    EXPECT_FALSE(std::regex_search(ReadSource(app / "Wiring.cpp"), registers))
        << "src/app/Wiring.cpp keeps the order and the shared services; commands go into a subsystem's file";
    // Each subsystem folder with commands has its file.
    for (const char* f : {"Ui", "Shell", "Fonts", "Drawing", "Commands", "Text", "Toolpath", "Nc", "Cycles",
                          "Clearing", "Jobs", "Machine", "Exchange", "Relief", "Pictures", "Stamp", "Projection",
                          "Utilities"})
        EXPECT_TRUE(fs::exists(app / (std::string(f) + "Wiring.cpp"))) << f;
}

}  // namespace
}  // namespace quor
