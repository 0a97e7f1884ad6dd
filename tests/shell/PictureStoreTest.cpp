// The user picture store: the chosen file's folder is packed into its
// TKSBild.DAT; without a choice nothing happens.
#include <filesystem>

#include "foundation/base/ProgramDirs.h"
#include "foundation/base/StandIns.h"
#include "foundation/files/PictureArchive.h"
#include "shell/PictureStore.h"
#include "support/Fixture.h"

namespace quor {
namespace {

class PictureStore : public test::RunDirTest {};

std::string gAskedFolder;
void ChooseNotes(const std::string& folder, const std::string& extension, u8 kind, u8 mode, std::string& name) {
    gAskedFolder = folder;
    EXPECT_EQ(extension, ".*");
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(mode, 0);
    name = "mine\\notes.txt";
}

TEST_F(PictureStore, TheChosenFilesFolderIsPacked) {
    std::filesystem::create_directories(RunPath("mine"));
    WriteAll(RunPath("mine/notes.txt"), "notes");
    WriteAll(RunPath("mine/logo.gif"), "GIF89a picture");
    // The stand-in chooses nothing.
    ClearStandInCalls();
    BuildPictureArchive();
    EXPECT_TRUE(StandInCalled("Toolkit.SelectFileHook"));
    EXPECT_FALSE(Exists(RunPath("mine/TKSBild.DAT")));

    SelectFileHook = ChooseNotes;
    BuildPictureArchive();
    EXPECT_EQ(gAskedFolder, WorkDir);
    ASSERT_TRUE(ExtractArchivePicture("mine\\TKSBild.DAT", "LOGO.GIF", "out.gif"));
    EXPECT_EQ(ReadAll(RunPath("out.gif")), "GIF89a picture");
}

}  // namespace
}  // namespace quor
