// Project files: the head bytes, the note split and the umlaut renames; a
// round trip of a PROJECT folder byte for byte; our archives read by lhasa
// and bsdtar, an lh5 archive of another archiver read by ours; and hostile
// or damaged archives that must leave PROJECT as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "drawing/LhaArchive.h"
#include "drawing/ProjectFiles.h"
#include "foundation/base/ProgramDirs.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"

namespace quor {
namespace {

namespace fs = std::filesystem;
using Folder = std::map<std::string, std::string>;  // OS name -> bytes

class ProjectFilesTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        fs::create_directories(RunPath("PROJECT"));
    }
    void Fill(const Folder& files) {
        for (const auto& [name, bytes] : files) WriteAll(RunPath("PROJECT/" + name), bytes);
    }
    Folder Contents() {
        Folder f;
        for (const auto& e : fs::directory_iterator(RunPath("PROJECT")))
            f[e.path().filename().string()] = ReadAll(e.path().string());
        return f;
    }
    // A .PRO of format 2 around the archive bytes.
    std::string ProFile(const std::vector<u8>& archive, i16 format = kProjectFormat) {
        TProjectFileHead h = MakeProjectHead("Ver.: 1", {"Note", "", "", ""});
        h.format = format;
        std::string s(reinterpret_cast<const char*>(&h), sizeof h);
        return s + std::string(archive.begin(), archive.end());
    }
    // Runs a shell command in the run directory; its exit code.
    int Shell(const std::string& command) {
        return std::system(("cd '" + RunDir() + "' && " + command + " >/dev/null 2>&1").c_str());
    }
};

std::string ByteString(const char* s, std::size_t n) { return std::string(s, n); }

std::string Spaces(std::size_t n) { return std::string(n, ' '); }

TEST_F(ProjectFilesTest, HeadBytesOfFormat2) {
    const std::string fifty(50, 'N');
    const struct {
        const char* what;
        TProjectNote note;
        std::string block;
    } cases[] = {
        {"line 1 of 50, the rest empty", {fifty, "", "", ""}, fifty + "\r\n\r\n\r\n" + Spaces(144)},
        {"A, empty, empty, B", {"A", "", "", "B"}, "A\r\n\r\n\r\nB" + Spaces(192)},
        {"four full lines are cut at 200",
         {fifty, fifty, fifty, fifty},
         fifty + "\r\n" + fifty + "\r\n" + fifty + "\r\n" + fifty.substr(0, 44)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TProjectFileHead h = MakeProjectHead("Ver.: 8.204.6", c.note);
        const std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
        ASSERT_EQ(bytes.size(), 280u);
        EXPECT_EQ(bytes.substr(0, 2), ByteString("\x02\x00", 2));
        EXPECT_EQ(bytes.substr(2, 78), " Tekvol-Project \r\nVer.: 8.204.6" + Spaces(76 - 31) + "\r\n");
        EXPECT_EQ(bytes.substr(80, 200), c.block);
    }
}

TEST_F(ProjectFilesTest, NoteBlockSplitsIntoFourLines) {
    const struct {
        const char* what;
        std::string block;
        TProjectNote lines;
    } cases[] = {
        {"A, empty, empty, B keeps B's blanks", "A\r\n\r\n\r\nB" + Spaces(192), {"A", "", "", "B" + Spaces(49)}},
        // A single CR gives two lines; the two others are cleared, not kept
        // from the last document.
        {"a single CR", "\r" + Spaces(199), {"", Spaces(50), "", ""}},
        {"LF skipped, lines cut at 50",
         "x\ny" + std::string(60, 'z') + "\r\nw",
         {"xy" + std::string(48, 'z'), "w", "", ""}},
        {"a fifth line is dropped", "1\r2\r3\r4\r5", {"1", "2", "3", "4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SplitProjectNote(c.block), c.lines);
    }
}

TEST_F(ProjectFilesTest, DosUmlautsBecomeWindowsLetters) {
    const std::string dos = "\x81\x84\x8E\x94\x99\x9A\xE1" "a.SLD";
    EXPECT_EQ(DosUmlautsToWindows(dos), "\xFC\xE4\xC4\xF6\xD6\xDC\xDF" "a.SLD");
    EXPECT_EQ(DosUmlautsToWindows("\xFC.SLD"), "\xFC.SLD");
}

TEST_F(ProjectFilesTest, RoundTripGivesTheSameBytesAndOtherArchiversAcceptOurs) {
    std::string relief;
    for (int i = 0; i < 70000; ++i) relief += char((i * 7919) >> 3);  // more than one copy block
    const Folder saved = {
        {"_Project.SLD", std::string(300, '\0') + "drawing"},
        {"RELAR0.TMR", relief},
        {"empty.txt", ""},
        {"Gr\xC3\xBC" "n.txt", "umlaut"},  // "Grün.txt": Windows-1252 inside the system
    };
    Fill(saved);
    ASSERT_EQ(PackProjectFolder(), 0);
    ASSERT_TRUE(Exists(RunPath("PROJECT/ERG.LZH")));
    EXPECT_EQ(Shell("lhasa t PROJECT/ERG.LZH"), 0);
    // LHA names carry no character set: bsdtar is told ours (its default
    // is the Japanese code page).
    EXPECT_EQ(Shell("bsdtar --options hdrcharset=CP1252 -tvf PROJECT/ERG.LZH"), 0);
    // bsdtar extracts the very bytes.
    fs::create_directories(RunPath("bsd"));
    ASSERT_EQ(Shell("cd bsd && bsdtar --options hdrcharset=CP1252 -xf ../PROJECT/ERG.LZH"), 0);
    EXPECT_EQ(ReadAll(RunPath("bsd/RELAR0.TMR")), relief);

    ASSERT_EQ(WriteProjectFile(WorkDir + "job.PRO", MakeProjectHead("Ver.: 1", {"A", "", "", "B"})), 0);
    EXPECT_FALSE(Exists(RunPath("job.PRO.part")));
    fs::remove(RunPath("PROJECT/ERG.LZH"));
    const std::string pro = ReadAll(RunPath("job.PRO"));
    WriteAll(RunPath("erg.lzh"), pro.substr(280));
    EXPECT_EQ(Shell("lhasa t erg.lzh"), 0);

    // Another project's files in the folder give way to the saved ones.
    fs::remove_all(RunPath("PROJECT"));
    fs::create_directories(RunPath("PROJECT"));
    Fill({{"other.SLD", "other"}, {"RELAR0.TMR", "old"}});
    const TUnpackResult r = UnpackProject(WorkDir + "job.PRO");
    EXPECT_EQ(r.state, TUnpackState::Done) << r.code;
    EXPECT_TRUE(r.hasNote);
    EXPECT_EQ(r.note, (TProjectNote{"A", "", "", "B" + Spaces(49)}));
    EXPECT_EQ(Contents(), saved);
    EXPECT_FALSE(Exists(RunPath("PROJECT.NEW")));
}

TEST_F(ProjectFilesTest, PackingErasesALeftOverArchiveFirst) {
    Fill({{"a.SLD", "a"}, {"ERG.LZH", std::string(5000, 'x')}});
    ASSERT_EQ(PackProjectFolder(), 0);
    std::vector<TArchiveMember> members;
    std::string bad;
    const std::string lzh = ReadAll(RunPath("PROJECT/ERG.LZH"));
    ASSERT_EQ(ReadArchiveMembers(std::vector<u8>(lzh.begin(), lzh.end()), members, bad), 0);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name, "a.SLD");

    fs::remove_all(RunPath("PROJECT"));
    fs::create_directories(RunPath("PROJECT"));
    EXPECT_EQ(PackProjectFolder(), kArcNoFiles);
    EXPECT_FALSE(Exists(RunPath("PROJECT/ERG.LZH")));
}

TEST_F(ProjectFilesTest, Lh5ArchiveOfAnotherArchiverUnpacks) {
    const std::string lzh = ReadAll(test::FixturePath("projects/lh5.lzh"));
    ASSERT_FALSE(lzh.empty());
    WriteAll(RunPath("old.PRO"), ByteString("\x01\x00", 2) + lzh);  // format 1: no title, no note
    const TUnpackResult r = UnpackProject(WorkDir + "old.PRO");
    ASSERT_EQ(r.state, TUnpackState::Done) << r.code;
    EXPECT_FALSE(r.hasNote);
    std::string plan;
    for (int k = 0; k < 8; ++k)
        for (int b = 0; b < 256; ++b) plan += char(b);
    for (int k = 0; k < 200; ++k) plan += "line ";
    std::string notes;
    for (int k = 0; k < 40; ++k) notes += "Door sign, brass, 2 mm deep\r\n";
    std::map<std::string, std::string> upper;
    for (const auto& [name, bytes] : Contents()) {
        std::string u = name;
        for (char& c : u) c = char(std::toupper(u8(c)));
        upper[u] = bytes;
    }
    EXPECT_EQ(upper, (Folder{{"PLAN.SLD", plan}, {"NOTES.TXT", notes}}));
}

// The archive of one member, with a change of its bytes.
std::vector<u8> OneMember(const std::string& name, const std::string& data) {
    TArchiveMember m;
    m.name = name;
    m.data.assign(data.begin(), data.end());
    return StoredArchiveBytes({m});
}

// A header changed after it was made: its header CRC made good again.
void RecomputeHeaderCrc(std::vector<u8>& a) {
    const std::size_t size = a[0] | (a[1] << 8);
    a[27] = a[28] = 0;
    const u16 crc = LhaCrc16(a.data(), size);
    a[27] = u8(crc & 0xFF);
    a[28] = u8(crc >> 8);
}

TEST_F(ProjectFilesTest, HostileOrDamagedProjectsLeaveTheFolderAsItWas) {
    const Folder before = {{"keep.SLD", "keep"}, {"RELAR0.TMR", "relief"}};
    std::vector<u8> badCrc = OneMember("a.SLD", "data");
    badCrc[badCrc.size() - 2] ^= 1;
    std::vector<u8> directory = OneMember("sub", "");
    std::memcpy(&directory[2], "-lhd-", 5);
    RecomputeHeaderCrc(directory);
    std::vector<u8> unknownMethod = OneMember("a.SLD", "data");
    std::memcpy(&unknownMethod[2], "-lzx-", 5);
    RecomputeHeaderCrc(unknownMethod);
    std::vector<u8> cut = OneMember("a.SLD", std::string(100, 'a'));
    cut.resize(cut.size() - 20);
    std::vector<u8> second = OneMember("a.SLD", "a");
    second.pop_back();
    second.push_back(7);  // garbage where the next header or the end mark belongs
    second.push_back(7);
    // Two members, the first header overwritten: the reader would skip to
    // the second one and drop the drawing.
    TArchiveMember drawing, relief;
    drawing.name = "A.SLD";
    drawing.data.assign(300, 'd');
    relief.name = "RELAR0.TMR";
    relief.data.assign(50, 'r');
    std::vector<u8> firstHeader = StoredArchiveBytes({drawing, relief});
    std::memset(firstHeader.data(), 'x', 24);
    // A member blanked to zeros looks like the end mark with the rest after it.
    std::vector<u8> blankedSecond = StoredArchiveBytes({drawing, relief});
    const std::size_t secondAt = std::size_t(blankedSecond[0] | (blankedSecond[1] << 8)) + 300;
    std::fill(blankedSecond.begin() + std::ptrdiff_t(secondAt), blankedSecond.end(), u8(0));
    const struct {
        const char* what;
        std::string pro;
        TUnpackState state;
        i32 code;
    } cases[] = {
        {"CRC error", ProFile(badCrc), TUnpackState::ArchiveFailed, kArcBadCrc},
        {"unknown format word", ProFile(OneMember("a.SLD", "a"), 3), TUnpackState::UnknownFormat, 0},
        {"parent folder", ProFile(OneMember("../x", "x")), TUnpackState::ArchiveFailed, kArcUnsafeName},
        {"absolute path", ProFile(OneMember("/etc/x", "x")), TUnpackState::ArchiveFailed, kArcUnsafeName},
        {"backslashes", ProFile(OneMember("a\\..\\x", "x")), TUnpackState::ArchiveFailed, kArcUnsafeName},
        {"drive letter", ProFile(OneMember("C:x", "x")), TUnpackState::ArchiveFailed, kArcUnsafeName},
        {"dot dot", ProFile(OneMember("..", "x")), TUnpackState::ArchiveFailed, kArcUnsafeName},
        {"directory entry", ProFile(directory), TUnpackState::ArchiveFailed, kArcDamaged},
        {"unknown method", ProFile(unknownMethod), TUnpackState::ArchiveFailed, kArcDamaged},
        {"cut short", ProFile(cut), TUnpackState::ArchiveFailed, kArcBadCrc},
        {"garbage after a member", ProFile(second), TUnpackState::ArchiveFailed, kArcDamaged},
        {"first member header overwritten", ProFile(firstHeader), TUnpackState::ArchiveFailed, kArcDamaged},
        {"second member blanked", ProFile(blankedSecond), TUnpackState::ArchiveFailed, kArcDamaged},
        {"head and end mark alone", ProFile({0}), TUnpackState::ArchiveFailed, kArcDamaged},
        {"head cut short", ProFile({}).substr(0, 100), TUnpackState::Unreadable, 0},
        {"not an archive", ProFile({'n', 'o', 'p', 'e', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
                                    'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'}),
         TUnpackState::ArchiveFailed, kArcDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(RunPath("PROJECT"));
        fs::create_directories(RunPath("PROJECT"));
        Fill(before);
        WriteAll(RunPath("bad.PRO"), c.pro);
        const TUnpackResult r = UnpackProject(WorkDir + "bad.PRO");
        EXPECT_EQ(r.state, c.state);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(Contents(), before);
        EXPECT_FALSE(Exists(RunPath("x")));
        EXPECT_FALSE(Exists(RunPath("PROJECT.NEW")));
    }
}

TEST_F(ProjectFilesTest, PlainMemberNames) {
    for (const char* good : {"a.SLD", "_Project.SLD", "Gr\xFCn.txt", "a b", ".hidden"}) EXPECT_TRUE(PlainMemberName(good)) << good;
    for (const char* bad : {"", ".", "..", "../x", "/etc/x", "a\\..\\x", "C:x", "a/b", "a\nb"})
        EXPECT_FALSE(PlainMemberName(bad)) << bad;
}

}  // namespace
}  // namespace quor
