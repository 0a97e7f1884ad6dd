// Project-folder names of relief objects: storing and resolving names
// against WorkDir + "PROJECT\" (exact case, slashes as backslashes), the
// placeholders, usable sizes, numbered profile names, removal of a cancelled
// object's own copy only, the selection tag and the join and cut of the
// selection file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/ProgramDirs.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ProjectNames.h"
#include "relief/ProjectProfilePanel.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using PnRecs = std::vector<TVectorRecord>;

// Takes the raw memory image of the records, so comparing it with a file checks every field byte
// for byte, provided the file holds the struct's own layout.
std::string PnBytes(const PnRecs& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord));
}

// Every test starts from reset parameters and two empty folders: PROJECT, where bare names are
// looked up, and "other", which stands for any folder outside it.
class ProjectNames : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        std::filesystem::create_directories(RunPath("PROJECT"));
        std::filesystem::create_directories(RunPath("other"));
    }
    // Ends in a backslash so that a bare name can be appended directly. Expected names are whole
    // strings built on this prefix, while the tests create the files themselves through RunPath
    // with forward slashes.
    std::string Project() const { return WorkDir + "PROJECT\\"; }
};

// The file sizes sit on both sides of the smallest usable size: a profile of 17 bytes is refused
// and one of 18 accepted, a relief of 128 bytes, which is a header without heights, is refused and
// one of 129 accepted. Each name then goes through one of the four functions.
TEST_F(ProjectNames, StoringAndResolvingNames) {
    WriteAll(RunPath("PROJECT/COPY18.PLI"), std::string(18, 'x'));
    WriteAll(RunPath("PROJECT/COPY17.PLI"), std::string(17, 'x'));
    WriteAll(RunPath("PROJECT/R128.QRL"), std::string(128, 'x'));
    WriteAll(RunPath("PROJECT/R129.QRL"), std::string(129, 'x'));
    WriteAll(RunPath("other/OWN.PLI"), std::string(30, 'x'));
    WriteAll(RunPath("other/R200.QRL"), std::string(200, 'x'));
    std::string lower = Project();
    // The cast to u8 is needed because tolower is undefined for negative char values, which a path
    // with non-ASCII letters can hold. The result differs from Project() at least in the folder
    // name PROJECT.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return char(std::tolower(u8(c))); });
    std::string slashed = Project();
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const std::string other = WorkDir + "other\\";
    enum Op { Relative, RelativeRelief, Resolve, ResolveRelief };
    struct Case {
        Op op;
        std::string in, out;
    };
    // A path whose file is missing falls back to the same bare name in PROJECT, if that file is
    // large enough: other\COPY18.PLI becomes PROJECT\COPY18.PLI, but other\COPY17.PLI becomes
    // empty. A bare profile name is expanded without looking at the disk, whereas a bare relief
    // name must lead to a usable file, so R128.QRL becomes empty.
    const Case cases[] = {
        {Relative, Project() + "A.PLI", "A.PLI"},
        {Relative, lower + "A.PLI", lower + "A.PLI"},  // exact comparison: another folder
        {Relative, slashed + "A.PLI", "A.PLI"},
        {Relative, other + "B.PLI", other + "B.PLI"},
        {Relative, "", ".PLI"},
        {RelativeRelief, "", ".QRL"},
        {RelativeRelief, Project() + "R.QRL", "R.QRL"},
        {Resolve, "A.PLI", Project() + "A.PLI"},  // bare name, even when missing
        {Resolve, ".PLI", ""},
        {Resolve, "", ""},
        {Resolve, other + "COPY18.PLI", Project() + "COPY18.PLI"},  // the named file missing
        {Resolve, other + "COPY17.PLI", ""},
        {Resolve, other + "OWN.PLI", other + "OWN.PLI"},
        {Resolve, "C:\\OLD\\PROJECT\\COPY18.PLI", Project() + "COPY18.PLI"},  // an older project file
        {ResolveRelief, "R128.QRL", ""},
        {ResolveRelief, "R129.QRL", Project() + "R129.QRL"},
        {ResolveRelief, ".QRL", ""},
        {ResolveRelief, other + "R128.QRL", ""},
        {ResolveRelief, other + "R200.QRL", other + "R200.QRL"},
    };
    for (const Case& c : cases) {
        // The functions rewrite their argument in place, so each case works on a copy and keeps
        // its input for the failure message.
        std::string name = c.in;
        switch (c.op) {
        case Relative: ProjectRelativeName(name, 255); break;
        case RelativeRelief: ProjectRelativeReliefName(name, 255); break;
        case Resolve: ResolveProjectFile(name, 255); break;
        case ResolveRelief: ResolveProjectRelief(name, 255); break;
        }
        EXPECT_EQ(name, c.out) << int(c.op) << " " << c.in;
    }
}

// SPIE0001 and SPIE0002 are taken, so kind 0 gets SPIE0003, while kinds 1 and 3 share the LINE
// series, still at 0001. Kind 2 has no profile name and ends up empty. An ordinary .PLI name is
// kept, but the two other names in the table are replaced just like an empty one.
TEST_F(ProjectNames, NumberedProfileNames) {
    WriteAll(RunPath("PROJECT/SPIE0001.PLI"), std::string(18, 'x'));
    WriteAll(RunPath("PROJECT/SPIE0002.PLI"), std::string(18, 'x'));
    struct Case {
        std::string in;
        u8 kind;
        std::string out;
    };
    const Case cases[] = {
        {"B.PLI", 0, "B.PLI"},
        {"#Rad002.000", 0, Project() + "SPIE0003.PLI"},
        {"Standard.TM1", 0, Project() + "SPIE0003.PLI"},
        {"", 0, Project() + "SPIE0003.PLI"},
        {"", 1, Project() + "LINE0001.PLI"},
        {"", 3, Project() + "LINE0001.PLI"},
        {"", 2, ""},
    };
    // SPIE0003 is expected three times in a row, so the call must pick a name without using up its
    // number on the disk.
    for (const Case& c : cases) {
        std::string name = c.in;
        NewProjectProfileName(name, 255, c.kind);
        EXPECT_EQ(name, c.out) << c.in << " " << int(+(c.kind));
    }
    // Starts non-empty so that the empty result for 2 proves that the caption was cleared and not
    // just left alone.
    std::string text = "x";
    YesNoCaption(2, text);
    EXPECT_EQ(text, "");
    YesNoCaption(1, text);
    EXPECT_FALSE(text.empty());
    // Reading text[0] is defined even if the check above failed, as an empty std::string yields a
    // null character there.
    EXPECT_NE(text[0], ' ');
    EXPECT_FLOAT_EQ(DefaultReliefToolHeight(), 10.0f);
}

// A cancelled new object loses only the copy its own run made: a profile
// the user chose (which other objects use) stays, and so does the copy of
// an object that was applied.
TEST_F(ProjectNames, CancelErasesOnlyTheRunsOwnCopy) {
    const TScreenWindow panel{};
    WriteAll(RunPath("PROJECT/CHOSEN.PLI"), std::string(27, 'x'));
    // This file did not come from EnsureProfileFile. The call below uses the same flags that erase
    // the generated copy further down, so the file's origin decides and not the flags.
    std::string chosen = Project() + "CHOSEN.PLI";
    DeleteProjectCopy(1, 0, chosen);
    EXPECT_TRUE(Exists(RunPath("PROJECT/CHOSEN.PLI")));

    // An empty name makes EnsureProfileFile choose a numbered name and also write the file. The
    // name is asserted because the erasing checks below mean nothing on another path.
    std::string made;
    EnsureProfileFile(made, 255, panel, 0);
    ASSERT_EQ(made, Project() + "SPIE0001.PLI");
    EXPECT_TRUE(Exists(RunPath("PROJECT/SPIE0001.PLI")));
    // The length must be a whole multiple of 9 bytes, with no partial piece at the end.
    EXPECT_EQ(ReadAll(RunPath("PROJECT/SPIE0001.PLI")).size() % 9, 0u);
    // Each of these two calls differs in one flag from the combination 1, 0 that erases. They must
    // not forget the copy either, since the third call still has to remove it.
    DeleteProjectCopy(1, 1, made);  // the menu ended otherwise
    DeleteProjectCopy(0, 0, made);  // not a new object
    EXPECT_TRUE(Exists(RunPath("PROJECT/SPIE0001.PLI")));
    DeleteProjectCopy(1, 0, made);
    EXPECT_FALSE(Exists(RunPath("PROJECT/SPIE0001.PLI")));

    std::string applied;
    EnsureProfileFile(applied, 255, panel, 1);
    ASSERT_EQ(applied, Project() + "LINE0001.PLI");
    std::string stored = applied;
    // Turning the path into its stored form is the only step between making this copy and
    // cancelling, and it is what protects the file. It works on a second string, so the erase call
    // below still gets the full path.
    ProjectRelativeName(stored, 255);
    EXPECT_EQ(stored, "LINE0001.PLI");
    DeleteProjectCopy(1, 0, applied);
    EXPECT_TRUE(Exists(RunPath("PROJECT/LINE0001.PLI")));
}

// The source's first record, a kind 11, lands at index 3 and becomes kind 10 with kJoinMark; its
// other kind 11 lands at index 5 and becomes kind 10 with kPenUpMark. The cut must find the join
// mark, move everything from there on to the other file and turn both records back into kind 11.
TEST_F(ProjectNames, JoinAndCutOfTheSelectionFile) {
    const PnRecs target = {MakeRecord(11, 0, 0), MakeRecord(10, 5, 0), MakeRecord(10, 5, 5)};
    const PnRecs source = {MakeRecord(11, 1, 1), MakeRecord(10, 2, 1), MakeRecord(11, 3, 3), MakeRecord(10, 4, 3)};
    WriteAll(RunPath("VekAR1.TMP"), PnBytes(target));
    WriteAll(RunPath("VekAR2.TMP"), PnBytes(source));
    AppendToSelectionFile("VekAR1.TMP", "VekAR2.TMP");
    const std::string joined = ReadAll(RunPath("VekAR1.TMP"));
    // Must stop the test on a mismatch, because the memcpy below fills a vector of exactly seven
    // records.
    ASSERT_EQ(joined.size(), 7 * sizeof(TVectorRecord));
    PnRecs j(7);
    std::memcpy(j.data(), joined.data(), joined.size());
    EXPECT_EQ(+(j[3].kind), 10);
    EXPECT_EQ(+(j[3].value), kJoinMark);
    EXPECT_EQ(+(j[5].kind), 10);
    EXPECT_EQ(+(j[5].value), kPenUpMark);
    SplitSelectionFile("VekAR1.TMP", "VekAR3.TMP");
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), PnBytes(target));
    EXPECT_EQ(ReadAll(RunPath("VekAR3.TMP")), PnBytes(source));

    // The pen-up moves of the target are converted, whatever its name.
    WriteAll(RunPath("JOIN.TMP"), PnBytes(target));
    // VekAR1.TMP is given other content here and must come through unchanged, which shows that the
    // join edits the file it is told to. VekAR2.TMP still holds the source from the first join.
    WriteAll(RunPath("VekAR1.TMP"), PnBytes(source));
    AppendToSelectionFile("JOIN.TMP", "VekAR2.TMP");
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), PnBytes(source));
    const std::string converted = ReadAll(RunPath("JOIN.TMP"));
    ASSERT_EQ(converted.size(), 7 * sizeof(TVectorRecord));
    // Byte 0 of a record is its kind, and index 5 is again the source's second kind 11 after the
    // three target records.
    EXPECT_EQ(u8(converted[5 * sizeof(TVectorRecord)]), 10);

    // No mark: the source stays, the target is empty.
    WriteAll(RunPath("VekAR1.TMP"), PnBytes(source));
    // The old content makes sure that the output is really emptied and not just skipped.
    WriteAll(RunPath("VekAR3.TMP"), "old");
    SplitSelectionFile("VekAR1.TMP", "VekAR3.TMP");
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), PnBytes(source));
    EXPECT_EQ(ReadAll(RunPath("VekAR3.TMP")), "");

    // Nothing to read: nothing written.
    WriteAll(RunPath("VekAR1.TMP"), "");
    // Takes no file name: it works on VekAR1.TMP, and an empty file must stay empty.
    ClearSelectionTag();
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), "");
    WriteAll(RunPath("VekAR1.TMP"), PnBytes(target));
    WriteAll(RunPath("VekAR2.TMP"), "");
    // An empty source must not leave a lone join mark at the end of the target.
    AppendToSelectionFile("VekAR1.TMP", "VekAR2.TMP");
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), PnBytes(target));
    // The tag sits in the value of the first record. Clearing it must bring back the original
    // value and leave the other records alone.
    PnRecs tagged = target;
    tagged[0].value = -1005;
    WriteAll(RunPath("VekAR1.TMP"), PnBytes(tagged));
    ClearSelectionTag();
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), PnBytes(target));
}

}  // namespace
}  // namespace quor
