// The document commands with the file selection answered by the test: the
// recent list and its captions, save and save as (a failed write keeps the
// old document and opens nothing after it), opening a part or inserting it,
// an open aborted in the font chooser, the question that names a working
// relief, and the file note dialog.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drawing/ClearWorkData.h"
#include "drawing/DocumentCommands.h"
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingFixture.h"
#include "drawing/DrawingServices.h"
#include "drawing/FontCatalogue.h"
#include "drawing/SelectionState.h"
#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "shell/MainLoop.h"
#include "shell/PictureStore.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::Contour;
using test::Msg;
using test::Pack;
using test::ReadRecords;
using test::Records;
using test::WriteRecords;

// Runs the document commands without a real file dialog. A hook stands in for the selection: it
// logs each request and hands back the next name from a queue the test has filled. The fixture
// starts each test with default parameters, empty layer files and an empty queue. The tests then
// call a command and judge it by the requests logged, the document name, the recent list and the
// bytes of the files on disk. Answers have to be queued before the command runs, as the hook is
// called from inside it.
struct DocAsked {
    std::string folder, extension, start;
    u8 kind, mode;
};
std::vector<DocAsked> gDocAsked;
std::vector<std::string> gDocAnswers;  // the names chosen, in order ("" cancels)

// The name comes in as the dialog's proposal and leaves as the choice, so the proposal is logged
// before it is overwritten. With the queue empty the result is an empty name, so a test that
// queues nothing exercises the cancel path.
void AnswerDocFile(const std::string& folder, const std::string& extension, u8 kind, u8 mode, std::string& name) {
    gDocAsked.push_back({folder, extension, name, kind, mode});
    name = gDocAnswers.empty() ? std::string() : gDocAnswers.front();
    if (!gDocAnswers.empty()) gDocAnswers.erase(gDocAnswers.begin());
}

class DocumentCommandsTest : public test::HeadlessTest {
protected:
    // The parameter block is created and given its defaults before the globals are set from it.
    // The layer files are written empty before they are counted, so the counts start from no data.
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        ApplyParamsToGlobals();
        for (int n = 0; n <= LayerCount; ++n) WriteRecords(RunPath("Layer" + std::to_string(n) + ".TMP"), {});
        CountAllLayerRecords();
        ResetTextStore();
        CurrentLayer = 0;
        gDocAsked.clear();
        gDocAnswers.clear();
        SelectFileHook = AnswerDocFile;
        // The closing backslash lets Path() append a bare file name.
        dir_ = sys::FromOsPath(std::filesystem::current_path().string()) + "\\";
    }
    // A full system-form path in the run directory.
    std::string Path(const std::string& name) const { return dir_ + name; }
    // Puts the name straight into the parameter store, with no open or save involved. The 256
    // bytes are a string of up to 255 characters with its length byte.
    void SetName(const std::string& path) {
        ShortString<255> s(path);
        WriteParamRecord(kDocumentNameRecord, &s, 256);
    }
    // Counts again after writing, because the earlier counts describe the previous contents of the
    // layer.
    void Drawing(const Records& r) {
        WriteRecords(RunPath("Layer0.TMP"), r);
        CountAllLayerRecords();
    }
    std::string dir_;
};

TEST_F(DocumentCommandsTest, RecentCaptionsByPathLength) {
    // The fixed parts "C:\" and ".SLD" take 7 characters, so n - 7 letters make a path of exactly
    // n.
    auto path = [](std::size_t n) { return "C:\\" + std::string(n - 7, 'a') + ".SLD"; };
    struct Case {
        std::size_t length;
        std::string caption;
    };
    // A caption holds at most 49 characters. At 48 there is still room for the leading mark; from
    // 49 on the mark goes and the path loses its front, at least the drive and colon. A path of 60
    // loses 11, which leaves 49 and keeps the file name at the end.
    const Case cases[] = {
        {48, std::string(1, char(136)) + path(48)},
        {49, path(49).substr(2)},
        {50, path(50).substr(2)},
        {52, path(52).substr(3)},
        {60, path(60).substr(11)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecentCaption(path(c.length)), c.caption) << c.length;
        EXPECT_LE(RecentCaption(path(c.length)).size(), 49u) << c.length;
    }
}

TEST_F(DocumentCommandsTest, RecentListKeepsOneEntryPerPathMostRecentFirst) {
    // Eleven paths go into a list of ten, so F1 drops out. None of these files needs to exist, as
    // the second argument is false.
    for (int i = 1; i <= 11; ++i) AddRecentDocument("C:\\D\\F" + std::to_string(i) + ".SLD", false);
    // Already listed, so F5 moves to the front instead of appearing twice, and no other entry is
    // pushed out.
    AddRecentDocument("C:\\D\\F5.SLD", false);
    AddRecentDocument("C:\\D\\NOTE.TXT", false);        // not a document
    AddRecentDocument(Path("MISSING.TM1"), true);       // must exist and does not
    const TRecentList list = RecentDocuments();
    std::vector<std::string> names;
    for (const auto& e : list) names.push_back(e.Str());
    EXPECT_EQ(names, (std::vector<std::string>{"C:\\D\\F5.SLD", "C:\\D\\F11.SLD", "C:\\D\\F10.SLD", "C:\\D\\F9.SLD",
                                               "C:\\D\\F8.SLD", "C:\\D\\F7.SLD", "C:\\D\\F6.SLD", "C:\\D\\F4.SLD",
                                               "C:\\D\\F3.SLD", "C:\\D\\F2.SLD"}));
}

TEST_F(DocumentCommandsTest, SaveAsksForANameOnlyWhenItHasNoDocumentPath) {
    // No data: nothing is asked or written.
    EXPECT_FALSE(SaveDocument(0));
    EXPECT_TRUE(gDocAsked.empty());

    Drawing(Contour(3, 0));
    SetName(Path("A.SLD"));
    EXPECT_TRUE(SaveDocument(0));
    EXPECT_TRUE(gDocAsked.empty());
    EXPECT_TRUE(Exists(RunPath("A.SLD")));

    // A part's name: the dialog proposes the same path as .SLD.
    SetName(Path("P.TM1"));
    gDocAnswers = {Path("P.SLD")};
    EXPECT_TRUE(SaveDocument(0));
    ASSERT_EQ(gDocAsked.size(), 1u);
    EXPECT_EQ(gDocAsked[0].start, Path("P.SLD"));
    EXPECT_EQ(gDocAsked[0].mode, 1);
    EXPECT_EQ(DocumentName(), Path("P.SLD"));
    EXPECT_EQ(RecentDocuments()[0].Str(), Path("P.SLD"));

    // Save as with the dialog cancelled writes nothing.
    EXPECT_FALSE(SaveDocument(1));
    // The single queued answer was used by the save before, so the hook returned an empty name,
    // which counts as cancelling.
    EXPECT_EQ(DocumentName(), Path("P.SLD"));
}

TEST_F(DocumentCommandsTest, FailedSaveKeepsTheOldDocumentAndOpensNothing) {
    Drawing(Contour(3, 0));
    SetName(Path("KEEP.SLD"));
    ASSERT_TRUE(SaveDocument(0));
    const std::string before = ReadAll(RunPath("KEEP.SLD"));
    // Differs from the drawing already saved, so a write that got through would show up as changed
    // bytes in KEEP.SLD.
    const Records drawing = Contour(5, 10);
    Drawing(drawing);
    test::BoxRecorder boxes(kIdYes);
    // Each round lets a later write fail, the first, second and then third. The data goes to a
    // ".part" file, so the document itself must keep its old bytes wherever the failure falls.
    for (int k = 1; k <= 3; ++k) {
        faults::ClearFaults();
        faults::FailOperation("KEEP.SLD.part", k, ENOSPC, faults::Op::Write);
        EXPECT_FALSE(SaveDocument(0)) << k;
        EXPECT_EQ(ReadAll(RunPath("KEEP.SLD")), before) << k;
    }
    // Open: the save question answered yes, the save as fails: the open
    // dialog never comes and the drawing stays.
    faults::ClearFaults();
    faults::FailOperation("OTHER.SLD.part", 1, ENOSPC, faults::Op::Write);
    // The second name is there for an open dialog that must not come. One logged request, of mode
    // 1, proves that only the save dialog was shown.
    gDocAnswers = {Path("OTHER.SLD"), Path("KEEP.SLD")};
    OpenDocumentCommand();
    ASSERT_EQ(gDocAsked.size(), 1u);
    EXPECT_EQ(gDocAsked[0].mode, 1);
    EXPECT_EQ(Pack(ReadRecords(RunPath("Layer0.TMP"))), Pack(drawing));
    EXPECT_EQ(DocumentName(), Path("KEEP.SLD"));
    EXPECT_FALSE(Exists(RunPath("OTHER.SLD")));
    faults::ClearFaults();
}

TEST_F(DocumentCommandsTest, OpeningAPartNamesItInsertingKeepsTheName) {
    WriteRecords("PART.TM1", {MakeRecord(11, 20, 20), MakeRecord(10, 30, 20)});
    SetName(Path("DOC.SLD"));
    Drawing(Contour(2, 0));
    gDocAnswers = {Path("PART.TM1")};
    OpenDocumentDialog(kOpenInsert);
    EXPECT_EQ(DocumentName(), Path("DOC.SLD"));
    // The two records of the contour plus the two of the part; the plain open further down
    // replaces them, leaving the part's two alone.
    EXPECT_EQ(ReadRecords(RunPath("Layer0.TMP")).size(), 4u);

    gDocAnswers = {Path("PART.TM1")};
    OpenDocumentDialog(0);
    EXPECT_EQ(DocumentName(), Path("PART.TM1"));
    EXPECT_EQ(Pack(ReadRecords(RunPath("Layer0.TMP"))), Pack({MakeRecord(11, 20, 20), MakeRecord(10, 30, 20)}));
    EXPECT_EQ(RecentDocuments()[0].Str(), Path("PART.TM1"));
    EXPECT_EQ(gDocAsked[0].kind, 4);
}

TEST_F(DocumentCommandsTest, SelectionSavedAsAPartKeepsTheSelection) {
    // A path block: the part's headers take the layout limits and the
    // block's length, the selection keeps its own.
    const Records selection = {MakeRecord(1, 0, 0), MakeRecord(5, 9, 9), MakeRecord(11, 2, 3), MakeRecord(10, 7, 3),
                               MakeRecord(9, 0, 0)};
    WriteRecords(RunPath("VekAR1.TMP"), selection);
    SelectionPresent = 1;
    // These limits must turn up in the part's first two records in place of the selection's own
    // (0, 0) and (9, 9).
    LayoutLimits.min = TQ2RRecord{1, -1, -2};
    LayoutLimits.max = TQ2RRecord{5, 50, 40};
    const u8 noOptionDialog = 0;
    // Clears a single byte inside parameter record 71, which keeps the option dialog from
    // interrupting the command.
    std::memcpy(ParamBlock + ParamRecordOffset(71) + 5, &noOptionDialog, 1);
    gDocAnswers = {Path("SEL.TM1")};
    CommandHandlerOf(7809)();
    ASSERT_EQ(gDocAsked.size(), 1u);
    EXPECT_EQ(gDocAsked[0].extension, ".TM1");
    EXPECT_EQ(Pack(ReadRecords(RunPath("VekAR1.TMP"))), Pack(selection));
    // The extent's value counts the block's records as a whole number.
    TVectorRecord extent = MakeRecord(1, -1, -2);
    const i32 blockLength = 5;
    // Copied as the raw bytes of an integer, so that the count of 5 isn't converted to the field's
    // own type.
    std::memcpy(&extent.value, &blockLength, 4);
    EXPECT_EQ(Pack(ReadRecords(RunPath("SEL.TM1"))),
              Pack({extent, MakeRecord(5, 50, 40), MakeRecord(11, 2, 3), MakeRecord(10, 7, 3), MakeRecord(9, 0, 0)}));
    EXPECT_FALSE(Exists(RunPath("VekAR10.TMP")));
    // Nothing selected: nothing asked.
    SelectionPresent = 0;
    CommandHandlerOf(7809)();
    EXPECT_EQ(gDocAsked.size(), 1u);
}

TEST_F(DocumentCommandsTest, OpenAbortedInTheFontChooserLeavesNoName) {
    BuildFontCatalogue(true);
    TTextLine line;
    InitTextLine(line);
    // A font missing from the catalogue is what makes the later open call the font chooser.
    line.font = "NOSUCH.QZE";
    line.text = "Door";
    ASSERT_TRUE(WriteTextLine(1, line));
    LoadTextBlockHeader();
    Drawing(Contour(3, 0));
    ASSERT_TRUE(WriteDrawingDocument("", Path("FONT.SLD"), kDocumentAll));
    SetName(Path("OLD.SLD"));

    // An empty font name means that nothing was chosen; the question that follows is answered yes,
    // which abandons the open.
    DrawingServices.chooseMissingFont = [](const std::string&, const std::string&) { return std::string(); };
    test::BoxRecorder boxes(kIdYes);  // the abort question: yes
    EXPECT_FALSE(OpenDocumentByName(Path("FONT.SLD"), 0));
    // Neither OLD.SLD nor FONT.SLD may remain as the name, since the work no longer matches either
    // document.
    EXPECT_EQ(DocumentName(), "");
    // The next save of the work asks for a name instead of overwriting the
    // document.
    Drawing(Contour(3, 0));
    // The empty answer cancels the dialog; the logged request alone is the proof. The drawing is
    // written first because a save without data returns before asking.
    gDocAnswers = {""};
    EXPECT_FALSE(SaveDocument(0));
    ASSERT_EQ(gDocAsked.size(), 1u);
    EXPECT_EQ(gDocAsked[0].mode, 1);
}

TEST_F(DocumentCommandsTest, QuestionNamesTheReliefAndCancelKeepsIt) {
    const std::string relief(4000, 'r');
    WriteAll(RunPath("RELAR0.TMR"), relief);
    SetName(Path("DOC.SLD"));
    struct Case {
        i32 answer;
        bool opened;
    };
    // Cancel has to come first: it leaves the relief and the name in place for the second round,
    // while answering no discards both.
    for (const Case c : {Case{kIdCancel, false}, Case{kIdNo, true}}) {
        WriteRecords("PART.TM1", {MakeRecord(11, 1, 1), MakeRecord(10, 2, 2)});
        gDocAsked.clear();
        gDocAnswers = {Path("PART.TM1")};
        // Made anew in each round, so Boxes()[0] is the question of this round and not of the one
        // before.
        test::BoxRecorder boxes(c.answer);
        OpenDocumentCommand();
        ASSERT_FALSE(boxes.Boxes().empty());
        EXPECT_EQ(boxes.Boxes()[0].text, Msg(kMsgDataPresent) + "\r\n" + Msg(kMsgReliefPresent) + "\r\n" + Msg(40));
        // The low four bits of the message box flags select the set of buttons.
        EXPECT_EQ(boxes.Boxes()[0].flags & 0x0F, kMbYesNoCancel);
        EXPECT_EQ(gDocAsked.size(), c.opened ? 1u : 0u) << c.answer;
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")) == relief, !c.opened) << c.answer;
        EXPECT_EQ(DocumentName(), c.opened ? Path("PART.TM1") : Path("DOC.SLD"));
    }
    // Only the start window's yes/no question: no data, nothing asked.
    test::BoxRecorder boxes(kIdYes);
    // The round answered no left the part loaded, so the work data is emptied to reach the case
    // with nothing to save.
    ClearWorkFiles(0xFFFF);
    EXPECT_FALSE(AskSaveOnStart());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(DocumentCommandsTest, NoteDialogEditsOnOkAndRestoresOnCancel) {
    TextBlockHeader.FileNote[0] = "first";
    TextBlockHeader.FileNote[1] = "second";
    // Stores the header as well, so that the file and the copy in memory agree before the dialog
    // opens.
    WriteTextBlockHeader(TextBlockHeader, 0);
    // Down to line 2, typed, up again, typed, F1.
    Script("wait 50\nkey Down\nwait 20\nkey End\ntext +more\nwait 20\nkey Up\nwait 20\nkey End\ntext !\nwait 20\nkey F1\n");
    DocumentNoteDialog();
    TTextBlockHeader stored;
    ReadTextBlockHeader(stored);
    EXPECT_EQ(stored.FileNote[0].Str(), "first!");
    EXPECT_EQ(stored.FileNote[1].Str(), "second+more");
    EXPECT_EQ(TextBlockHeader.FileNote[1].Str(), "second+more");

    Script("wait 50\nkey End\ntext gone\nwait 20\nkey Esc\n");
    DocumentNoteDialog();
    ReadTextBlockHeader(stored);
    EXPECT_EQ(stored.FileNote[0].Str(), "first!");
    EXPECT_EQ(TextBlockHeader.FileNote[0].Str(), "first!");
}

}  // namespace
}  // namespace quor
