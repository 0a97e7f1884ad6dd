// The lists and maps the file tools write for the user, saved onto a full
// disk, with a new file that cannot take the old one's place, and with the
// user's file untouchable. The old file stays whole and the write error is
// shown when the save fails; a save never opens, truncates or erases the
// user's file by its name, so a kill at any point leaves the old file or
// the new one, whole.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "utilities/AddressList.h"
#include "utilities/FolderTools.h"
#include "utilities/MapFiles.h"
#include "utilities/PhotoTools.h"
#include "UtilityToolFiles.h"

namespace quor {
namespace {

class UtilityFilesSaved : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        test::WriteToolFolders(RunDir());
        CamError = 0;
    }
    void TearDown() override {
        faults::ClearFaults();
        CamError = 0;
        RunDirTest::TearDown();
    }
    // The system form of a folder below the run directory, with its separator.
    std::string SysFolder(const std::string& sub) {
        std::string os = RunPath(sub);
        while (os.size() > 1 && os.back() == '/') os.pop_back();
        return sys::FromOsPath(os) + "\\";
    }
};

TEST_F(UtilityFilesSaved, ListsAndMapsKeepTheOldFileOnAFullDiskAndUnderAKill) {
    test::WriteFileBytes(RunPath("adr/ADR.txt"), "Meier Herr meier@x.de \xA7U\r\nSchulz schulz@x..de \xA7" "DKA\r\n");
    test::WriteFileBytes(RunPath("ref/a.jpg"), std::string(300, 'a'));
    test::WriteFileBytes(RunPath("search/copy.jpg"), std::string(300, 'a'));
    test::MapOracle("bmp8 '" + RunPath("m.bmp") + "' 37 23", RunDir());
    test::MapOracle("bmp24 '" + RunPath("p.bmp") + "' 60 40", RunDir());
    struct Writer {
        const char* what;
        const char* folder;  // below the run directory
        const char* file;
        std::function<bool()> save;  // false: the save said it failed
        bool answers;                // the save's answer tells a failure
    };
    const std::vector<Writer> writers = {
        {"name list", "", "L.TXT", [&] { return WriteNameList(SysFolder("") + "L.TXT", {"eins", "zwei"}); }, true},
        {"address faults", "adr/", "ADRFehl.txt", [] { return CheckAddressFile(); }, false},
        {"letter list", "adr/", "ADRErg.txt", [] { return BuildLetterList(); }, false},
        {"duplicate list", "ref/", "List.txt",
         [&] {
             i64 hits = 0;
             return FindDuplicatesIn(SysFolder("ref"), SysFolder("search"), TDuplicateWatch{}, hits) && hits == 1;
         },
         false},
        {"run-length map", "", "m.tkp",
         [&] { return BuildRunLengthMap(SysFolder("") + "m.bmp", SysFolder("") + "m.tkp") == TMapResult::Written; },
         true},
        {"tile map", "", "p.tkq",
         [&] {
             return BuildTileMapFile(SysFolder("") + "p.bmp", SysFolder("") + "p.tkq", SysFolder("")) ==
                    TMapResult::Written;
         },
         true},
    };
    const std::string writeError = MessageText(kMsgWriteError, -kMessageTextLength);
    ASSERT_FALSE(writeError.empty());
    auto said = [&](const test::BoxRecorder& boxes) {
        for (const std::string& t : boxes.Texts())
            if (t.find(writeError) != std::string::npos) return true;
        return false;
    };
    const std::string older = "the file that was there";
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        const std::string target = RunPath(std::string(w.folder) + w.file);
        const std::string scratch = std::string(w.file) + ".part";
        // The file a save without faults writes.
        test::WriteFileBytes(target, older);
        ASSERT_TRUE(w.save());
        const std::string fresh = ReadAll(target);
        ASSERT_NE(fresh, older);
        struct Fault {
            const char* what;
            faults::Op op;
            int err;
        } faultsMet[] = {{"disk full", faults::Op::Write, ENOSPC}, {"rename refused", faults::Op::Rename, EACCES}};
        for (const Fault& f : faultsMet) {
            SCOPED_TRACE(f.what);
            test::WriteFileBytes(target, older);
            faults::FailOperation(scratch, 1, f.err, f.op, 1000);
            test::BoxRecorder boxes;
            CamError = 0;
            const bool saved = w.save();
            faults::ClearFaults();
            if (w.answers) { EXPECT_FALSE(saved); }
            EXPECT_EQ(ReadAll(target), older);
            EXPECT_FALSE(std::filesystem::exists(RunPath(std::string(w.folder) + scratch)));
            EXPECT_TRUE(said(boxes));
        }
        // Every operation on the user's file by its name fails: the save
        // still works, so the old file is only ever replaced by the rename of
        // a whole new one.
        test::WriteFileBytes(target, older);
        faults::FailOperation(w.file, 1, EIO, faults::Op::Any, 1000);
        test::BoxRecorder boxes;
        CamError = 0;
        const bool saved = w.save();
        faults::ClearFaults();
        EXPECT_TRUE(saved);
        EXPECT_FALSE(said(boxes));
        EXPECT_EQ(ReadAll(target), fresh);
        EXPECT_FALSE(std::filesystem::exists(RunPath(std::string(w.folder) + scratch)));
    }
}

}  // namespace
}  // namespace quor
