// Tool blocks (.WZB) and correction sets (.AKV): the layouts, the save and
// load commands through the file dialog, and the refusals of damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerColors.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "shell/PictureStore.h"
#include "toolpath/CorrectionSetCommands.h"
#include "toolpath/CorrectionSets.h"
#include "toolpath/CorrectionToolRecord.h"
#include "toolpath/ToolpathFixture.h"

namespace quor::test {
namespace {

// The file dialog's answer: the name chosen (empty = cancelled) and the
// note the user types into the save dialog.
std::string gSetsDialogName;
// The stub puts this into the shared file note only in save mode, as a user's typing would.
std::string gSetsDialogNote;
// Extension and kind of the last dialog call, recorded so that a test can check what a command
// asked the dialog for.
std::string gSetsDialogExtension;
u8 gSetsDialogKind = 0;

// Mode 1 is the save dialog. The typed note overwrites the document's own note in TextBlockHeader
// even when the name is empty, so a save command has to put the old note back after a cancel as
// well as after a save.
void SetsDialogStub(const std::string&, const std::string& extension, u8 kind, u8 mode, std::string& name) {
    gSetsDialogExtension = extension;
    gSetsDialogKind = kind;
    if (mode == 1) TextBlockHeader.FileNote[0] = gSetsDialogNote;
    name = gSetsDialogName;
}

// Builds a tool that can be told from its neighbours by name and values. Tool 60, for example, is
// initialised with 60 % 14 + 1 = 5 and gets FrS 0.05 * 21 = 1.05, FWi 0 and WSt 0. FrS never
// becomes 0, so no tool here lacks a tip width.
TToolRecord SetsTool(int i) {
    TToolRecord t;
    // Zeroed first because the tests compare whole records byte by byte, and a byte no later
    // assignment reaches would otherwise differ at random.
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    InitToolRecord(t, i16(i % 14 + 1));
    t.Nam = "Tool " + std::to_string(i);
    t.FrS = 0.05f * f32(i % 40 + 1);
    t.FWi = f32(i % 60);
    t.WSt = u16(i % 30);
    return t;
}

// Slot i holds tool i + shift, so two tables with different shifts differ in each slot: slot 2 is
// "Tool 2" without a shift and "Tool 7" with shift 5. That shows whether a slot was loaded or left
// alone.
std::unique_ptr<TToolTable> SetsTable(int shift = 0) {
    auto t = std::make_unique<TToolTable>();
    for (int i = 0; i < kToolSlots; ++i) t->slots[i] = SetsTool(i + shift);
    return t;
}

// The explicit length keeps the zero bytes inside a record; building from the pointer alone would
// stop at the first one.
std::string SetsBytes(const void* p, std::size_t n) { return std::string(static_cast<const char*>(p), n); }

class CorrectionSets : public fake::ToolpathTest {
protected:
    // Gives each test a known start: the dialog answers "cancelled" until a test sets a name, the
    // document's note differs from the typed one, and the stored table and record 7 hold sample
    // values.
    void SetUp() override {
        fake::ToolpathTest::SetUp();
        keptHook_ = SelectFileHook;
        SelectFileHook = SetsDialogStub;
        gSetsDialogName.clear();
        gSetsDialogNote = "typed note";
        for (auto& line : TextBlockHeader.FileNote) line = "";
        TextBlockHeader.FileNote[0] = "document note";
        WriteParamRecord(kToolTableRecord, SetsTable().get(), kToolTableSize);
        const TPathParams p = fake::PathParamsSample();
        WriteParamRecord(kPathParamsRecord, &p, i32(sizeof p));
    }
    // The hook is a global, so it is put back here; otherwise later tests would still get the
    // stub's answers.
    void TearDown() override {
        SelectFileHook = keptHook_;
        fake::ToolpathTest::TearDown();
    }
    // Reads the table back from the parameter store, so a test sees what a command really stored
    // and not just its working copy.
    static std::unique_ptr<TToolTable> StoredTable() {
        auto t = std::make_unique<TToolTable>();
        ReadParamRecord(kToolTableRecord, t.get(), kToolTableSize);
        return t;
    }
    // A work state with two rows (slots 1 and 2) over the stored table.
    static std::unique_ptr<TCorrectionWork> TwoRowWork() {
        // The two rows replace the defaults of rows 1 and 2; rows 3 to 10 keep slot -1, which
        // marks an empty row. The tools are copied from the store at the time of the call, so a
        // test that wants other tools has to change them afterwards.
        auto w = std::make_unique<TCorrectionWork>();
        w->settings = DefaultCorrectionSettings();
        w->settings.rows[0] = {1, '3'};
        w->settings.rows[1] = {2, 'E'};
        w->settings.clearingAngle = 45.0f;
        w->settings.clearingWidth = 0.5f;
        w->settings.tipOffset = -0.025f;
        w->settings.method = 'B';
        w->settings.groundMode = 'G';
        w->settings.direction = 'V';
        w->tools = *StoredTable();
        return w;
    }

    SelectFileProc keptHook_ = nullptr;
};

// The settings go into the set file as raw bytes, so their layout is part of the file format: 16
// bytes of floats, ten rows of 3 bytes and 3 letters make 49. A reordered or padded field would
// make saved sets unreadable.
TEST(CorrectionSettingsLayout, DefaultRecordBytes) {
    const TCorrectionSettings s = DefaultCorrectionSettings();
    // Four zero floats, row 1 slot 0 '3', rows 2-10 slot -1 '3', 'Z' 'S' 'E'.
    std::string want(16, '\0');
    // The length is passed because slot 0 is two zero bytes, at which a plain literal would end
    // and add nothing.
    want += std::string("\x00\x00\x33", 3);
    // Slot -1 is ff ff as a 16-bit value. There is no zero byte here, so the literal can be
    // appended directly.
    for (int r = 1; r < 10; ++r) want += "\xff\xff\x33";
    want += "ZSE";
    ASSERT_EQ(want.size(), 49u);
    EXPECT_EQ(SetsBytes(&s, sizeof s), want);
    ExpectGolden(SetsBytes(&s, sizeof s), "toolpath/correction-settings-default.bin");
}

// Checks the width rule: in ground mode 'S' it is the tip width plus the depth times the tangent
// of the flank angle, here 0.1 + 1 * 0.577 = 0.677, held to SnR where that is smaller. In mode 'G'
// it is the tip width alone.
TEST(CorrectionToolRows, RowsFromTools) {
    TToolRecord v = SetsTool(0);
    v.FEt = 1.0f;
    v.Off = 2.5f;
    v.FrS = 0.1f;
    v.FWi = 30.0f;
    v.FrK = 0.0f;
    v.SnR = 3.0f;
    v.colour = 5;
    // Starts as true so that the first call has to clear it; a function that only ever set the
    // flag would fail below.
    bool limited = true;
    // Ground mode 'S': the width at depth 1 of a 30 degree V-cutter.
    TCorrectionToolRow r = MakeCorrectionToolRow(v, 7, 'E', 'S', limited);
    EXPECT_EQ(+r.slot, 7);
    EXPECT_EQ(+r.colour, 5);
    EXPECT_FLOAT_EQ(+r.value46, 2.5f);
    EXPECT_NEAR(+r.effectiveWidth, 0.1 + std::tan(30.0 * 3.14159265358979 / 180.0), 1e-5);
    EXPECT_EQ(r.strategy, 'E');
    EXPECT_FALSE(limited);
    r = MakeCorrectionToolRow(v, 7, '3', 'G', limited);
    EXPECT_FLOAT_EQ(+r.effectiveWidth, 0.1f);
    // A shaft narrower than the flanks at depth limits the width.
    v.SnR = 0.3f;
    r = MakeCorrectionToolRow(v, 7, '3', 'S', limited);
    EXPECT_FLOAT_EQ(+r.effectiveWidth, 0.3f);
    EXPECT_TRUE(limited);

    // Each case breaks one condition for a usable tool and leaves the others met. Slots run from 0
    // to 199, so 200 is the first one past the table.
    struct Unusable {
        const char* what;
        int slot;
        f32 FEt, FrS, FrK;
    } cases[] = {{"empty slot", -1, 1, 0.1f, 0}, {"slot past the table", 200, 1, 0.1f, 0},
                 {"no depth", 3, 0, 0.1f, 0}, {"neither tip nor radius", 3, 1, 0, 0}};
    const TCorrectionToolRow empty = EmptyCorrectionToolRow();
    for (const Unusable& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that one case's change does not carry over into the next.
        TToolRecord t = v;
        t.FEt = c.FEt;
        t.FrS = c.FrS;
        t.FrK = c.FrK;
        // Strategy 'A' is passed although the empty row has '3': equal bytes below prove that an
        // unusable tool yields the complete empty row, without the caller's letter.
        r = MakeCorrectionToolRow(t, c.slot, 'A', 'S', limited);
        EXPECT_EQ(SetsBytes(&r, sizeof r), SetsBytes(&empty, sizeof empty));
    }
    EXPECT_EQ(+empty.slot, -1);
    EXPECT_EQ(empty.strategy, '3');
    // A ball cutter without a tip width is usable.
    v.FrS = 0;
    v.FrK = 0.5f;
    EXPECT_EQ(+MakeCorrectionToolRow(v, 4, '2', 'S', limited).slot, 4);
}

// Page 60 means slots 60 to 69, taken from the stored table. The file is a 204-byte note followed
// by ten records of 140 bytes, 1604 in all; the note starts with its length byte, 0x0a for the ten
// letters of "typed note".
TEST_F(CorrectionSets, ToolBlockGoldenAndRoundTrip) {
    gSetsDialogName = RunPath("PAGE.WZB");
    ASSERT_TRUE(SaveToolBlock(60));
    EXPECT_EQ(gSetsDialogKind, kToolBlockFileKind);
    EXPECT_EQ(gSetsDialogExtension, ".WZB");
    // The document's note came back; the file carries the typed one.
    EXPECT_EQ(TextBlockHeader.FileNote[0].View(), "document note");
    const std::string bytes = ReadAll(RunPath("PAGE.WZB"));
    ASSERT_EQ(bytes.size(), 1604u);
    EXPECT_EQ(bytes.substr(0, 11), std::string("\x0a") + "typed note");
    auto table = SetsTable();
    EXPECT_EQ(bytes.substr(204, 1400), SetsBytes(&table->slots[60], 1400));
    EXPECT_FALSE(Exists(RunPath("PAGE.WZB.part")));
    ExpectGolden(bytes, "toolpath/tool-block-60.wzb");
    // The library folder follows the chosen file.
    ShortString<255> folder;
    ReadParamRecord(kToolLibraryRecord, &folder, i32(sizeof folder));
    EXPECT_NE(std::string(folder.View()), "");

    // Loading the page into 190 puts the ten tools into 190..199.
    gSetsDialogName = RunPath("PAGE.WZB");
    ASSERT_TRUE(LoadToolBlock(190));
    auto stored = StoredTable();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(SetsBytes(&stored->slots[190 + i], 140), SetsBytes(&table->slots[60 + i], 140)) << i;
    // The slot just below the page must stay as it was.
    EXPECT_EQ(SetsBytes(&stored->slots[189], 140), SetsBytes(&table->slots[189], 140));
}

// A page is ten slots, so 190 is the last start that fits (190 to 199), while 191 would reach slot
// 200. The file name is set beforehand, so the refusals cannot come from a cancelled dialog.
TEST_F(CorrectionSets, ToolBlockPagesOutsideTheRangeDoNothing) {
    gSetsDialogName = RunPath("X.WZB");
    for (i16 n : {i16(-32768), i16(49), i16(191), i16(200), i16(32767)}) {
        EXPECT_FALSE(SaveToolBlock(n)) << n;
        EXPECT_FALSE(LoadToolBlock(n)) << n;
    }
    EXPECT_FALSE(Exists(RunPath("X.WZB")));
    gSetsDialogName = RunPath("LAST.WZB");
    ASSERT_TRUE(SaveToolBlock(190));
    auto table = SetsTable();
    EXPECT_EQ(ReadAll(RunPath("LAST.WZB")).substr(204), SetsBytes(&table->slots[190], 1400));
}

// A whole library also starts with the note and then the tools from slot 0, so it can be read as a
// block. With shift 7, slot 100 receives "Tool 7"; slot 110 keeps its own tool, which shows that
// reading stops after ten.
TEST_F(CorrectionSets, WholeLibraryLoadsItsFirstTenAsBlock) {
    auto lib = SetsTable(7);
    TToolLibraryNote note{};
    ASSERT_TRUE(WriteToolLibraryFile(RunPath("ALL.WZB"), note, *lib));
    gSetsDialogName = RunPath("ALL.WZB");
    ASSERT_TRUE(LoadToolBlock(100));
    auto stored = StoredTable();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(SetsBytes(&stored->slots[100 + i], 140), SetsBytes(&lib->slots[i], 140));
    EXPECT_EQ(SetsBytes(&stored->slots[110], 140), SetsBytes(&SetsTable()->slots[110], 140));
}

TEST_F(CorrectionSets, ImplausibleBlockToolsLeaveTheirSlots) {
    auto lib = SetsTable(3);
    lib->slots[51].FrS = std::numeric_limits<f32>::quiet_NaN();
    // A name length of 200 is longer than the whole 140-byte record.
    lib->slots[54].Nam.len = 200;
    std::memset(static_cast<void*>(&lib->slots[57]), 0, sizeof(TToolRecord));
    TToolLibraryNote note{};
    ASSERT_TRUE(WriteToolBlockFile(RunPath("BAD.WZB"), note, *lib, 50));
    gSetsDialogName = RunPath("BAD.WZB");
    ASSERT_TRUE(LoadToolBlock(70));
    auto before = SetsTable();
    auto stored = StoredTable();
    for (int i = 0; i < 10; ++i) {
        // Slots 51, 54 and 57 of the source are records 1, 4 and 7 of the block, so slots 71, 74
        // and 77 keep their former tools while the other seven are replaced.
        const bool bad = i == 1 || i == 4 || i == 7;
        EXPECT_EQ(SetsBytes(&stored->slots[70 + i], 140), SetsBytes(bad ? &before->slots[70 + i] : &lib->slots[50 + i], 140))
            << i;
    }
    // The three skipped tools are reported together in one message that gives their number, and
    // the load still counts as done.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find(" 3"), std::string::npos);
}

// The stub has already overwritten the document's note when it returns the empty name, so this
// covers the cancel path's duty to restore it. The library folder must not change either, as no
// file was chosen.
TEST_F(CorrectionSets, CancelledSaveWritesNothingAndKeepsTheNote) {
    gSetsDialogName.clear();
    EXPECT_FALSE(SaveToolBlock(50));
    auto work = TwoRowWork();
    EXPECT_FALSE(SaveCorrectionSet(*work));
    EXPECT_EQ(TextBlockHeader.FileNote[0].View(), "document note");
    ShortString<255> folder;
    ReadParamRecord(kToolLibraryRecord, &folder, i32(sizeof folder));
    EXPECT_EQ(std::string(folder.View()), "");
}

// The file is note, settings, record 7 and one tool per row: 204 + 49 = 253, + 107 = 360, + 10 *
// 140 = 1760 bytes. The tools lie in row order, not slot order, so row 1's tool is at 360 and row
// 2's at 500.
TEST_F(CorrectionSets, CorrectionSetGoldenAndRoundTrip) {
    auto work = TwoRowWork();
    gSetsDialogName = RunPath("SET.AKV");
    ASSERT_TRUE(SaveCorrectionSet(*work));
    EXPECT_EQ(gSetsDialogKind, kCorrectionSetFileKind);
    const std::string bytes = ReadAll(RunPath("SET.AKV"));
    ASSERT_EQ(bytes.size(), 1760u);
    EXPECT_EQ(bytes.substr(204, 49), SetsBytes(&work->settings, 49));
    EXPECT_EQ(bytes[252], 'V');
    const TPathParams p = fake::PathParamsSample();
    EXPECT_EQ(bytes.substr(253, 107), SetsBytes(&p, 107));
    EXPECT_EQ(bytes.substr(360, 140), SetsBytes(&work->tools.slots[1], 140));
    EXPECT_EQ(bytes.substr(500, 140), SetsBytes(&work->tools.slots[2], 140));
    // Empty rows carry the default tool of colour 12.
    TToolRecord empty;
    // Offset 640 is 360 + 2 * 140, the tool of row 3, the first empty row.
    std::memcpy(static_cast<void*>(&empty), bytes.data() + 640, 140);
    EXPECT_EQ(+empty.colour, 12);
    EXPECT_FALSE(ToolRecordImplausible(empty));
    ExpectGolden(bytes, "toolpath/correction-set.akv");

    // Change the table, record 7 and the working settings; load restores
    // the rows, their tools and record 7.
    WriteParamRecord(kToolTableRecord, SetsTable(11).get(), kToolTableSize);
    TPathParams other = p;
    other.A2 = 90;
    WriteParamRecord(kPathParamsRecord, &other, i32(sizeof other));
    auto loaded = std::make_unique<TCorrectionWork>();
    loaded->settings = DefaultCorrectionSettings();
    ReadParamRecord(kToolTableRecord, &loaded->tools, kToolTableSize);
    ASSERT_TRUE(LoadCorrectionSet(*loaded));
    EXPECT_EQ(SetsBytes(&loaded->settings, 49), SetsBytes(&work->settings, 49));
    EXPECT_EQ(SetsBytes(&loaded->tools.slots[1], 140), SetsBytes(&work->tools.slots[1], 140));
    EXPECT_EQ(SetsBytes(&loaded->tools.slots[2], 140), SetsBytes(&work->tools.slots[2], 140));
    // No row names slot 3, so it keeps the tool of the changed table; a load replaces only the
    // slots its rows use.
    EXPECT_EQ(SetsBytes(&loaded->tools.slots[3], 140), SetsBytes(&SetsTable(11)->slots[3], 140));
    // The load writes the row tools to the stored table as well as to the working copy.
    EXPECT_EQ(SetsBytes(&StoredTable()->slots[2], 140), SetsBytes(&work->tools.slots[2], 140));
    const TPathParams back = ReadPathParams();
    EXPECT_EQ(SetsBytes(&back, 107), SetsBytes(&p, 107));
}

// A saved set, changed at one place, and what loading it does.
struct SetsDamage {
    const char* what;
    // Counted from the start of the file, so a settings field lies at 204 plus its place in the 49
    // bytes.
    std::size_t offset;
    std::string bytes;
    // True when the whole set is turned down with a message; false when the value is brought back
    // into range and the rest loads.
    bool refused;
};

std::string F32Bytes(f32 v) { return SetsBytes(&v, 4); }
std::string I16Bytes(i16 v) { return SetsBytes(&v, 2); }

TEST_F(CorrectionSets, DamagedCorrectionSetsAreRefusedOrMended) {
    auto work = TwoRowWork();
    gSetsDialogName = RunPath("SET.AKV");
    ASSERT_TRUE(SaveCorrectionSet(*work));
    const std::string good = ReadAll(RunPath("SET.AKV"));
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // The four floats lie at 204, 208, 212 and 216. Row r, counted from 0, starts at 220 + 3 * r
    // with its slot and has its strategy 2 bytes later, the method letter is at 250 and record 7
    // begins at 253. Bad numbers refuse the set; bad slots and letters are mended.
    const SetsDamage cases[] = {
        {"NaN clearing angle", 208, F32Bytes(nan), true},
        {"angle above 360", 208, F32Bytes(400), true},
        {"infinite width", 212, F32Bytes(std::numeric_limits<f32>::infinity()), true},
        {"tip offset above 10", 216, F32Bytes(11), true},
        {"rounding angle 0", 253, F32Bytes(0), true},
        {"thinning choice 0", 253 + 21, std::string(1, '\0'), true},
        {"NaN in record 7", 253 + 30, F32Bytes(nan), true},
        {"slot 32767", 220, I16Bytes(32767), false},
        {"slot -32768", 220, I16Bytes(-32768), false},
        {"slot 200", 220, I16Bytes(200), false},
        {"unknown strategy", 222, "x", false},
        {"unknown method", 250, "Q", false},
    };
    for (const SetsDamage& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        // Replaces as many bytes as it inserts, so the file stays 1760 bytes long and cannot be
        // refused for its length.
        bad.replace(c.offset, c.bytes.size(), c.bytes);
        WriteAll(RunPath("BAD.AKV"), bad);
        WriteParamRecord(kToolTableRecord, SetsTable(5).get(), kToolTableSize);
        auto into = std::make_unique<TCorrectionWork>();
        into->settings = DefaultCorrectionSettings();
        into->tools = *SetsTable(5);
        gSetsDialogName = RunPath("BAD.AKV");
        // Needed in each round so that the message count below covers this load alone.
        Restart();
        const bool loaded = LoadCorrectionSet(*into);
        EXPECT_EQ(loaded, !c.refused);
        if (c.refused) {
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_NE(Boxes()[0].text.find("out of limits"), std::string::npos);
            const TCorrectionSettings d = DefaultCorrectionSettings();
            EXPECT_EQ(SetsBytes(&into->settings, 49), SetsBytes(&d, 49));
            // A refusal has to come before the first write: neither the working settings nor the
            // stored table may be half changed.
            EXPECT_EQ(SetsBytes(StoredTable().get(), kToolTableSize), SetsBytes(SetsTable(5).get(), kToolTableSize));
            continue;
        }
        // Mended: the row or letter is back in range; the table stays
        // within its 200 slots and row 2's tool still loads.
        for (const auto& r : into->settings.rows) {
            // Copied out because the EXPECT macros take references, and the rows are packed to 3
            // bytes: the second slot is at offset 19 of the settings, an odd address for a 16-bit
            // value.
            const int slot = r.slot;
            EXPECT_GE(slot, -1);
            EXPECT_LT(slot, kToolSlots);
            EXPECT_TRUE(CorrectionStrategyValid(r.strategy));
        }
        EXPECT_TRUE(CorrectionMethodValid(into->settings.method));
        // Damage to row 1 or to the method must not cost row 2 its tool.
        EXPECT_EQ(SetsBytes(&into->tools.slots[2], 140), SetsBytes(&work->tools.slots[2], 140));
    }
}

// The cuts fall at nothing at all, inside the note, right after the settings, right after record 7
// and one byte before the end. Even where complete sections are present, nothing of them may be
// taken over.
TEST_F(CorrectionSets, ShortCorrectionSetChangesNothing) {
    auto work = TwoRowWork();
    gSetsDialogName = RunPath("SET.AKV");
    ASSERT_TRUE(SaveCorrectionSet(*work));
    const std::string good = ReadAll(RunPath("SET.AKV"));
    // Stored before each load as a marker; the check at the end of the round fails if a short
    // file's record 7 was written over it.
    const TPathParams other = [] {
        TPathParams q = fake::PathParamsSample();
        q.A2 = 120;
        return q;
    }();
    for (std::size_t len : {std::size_t(0), std::size_t(100), std::size_t(253), std::size_t(360), std::size_t(1759)}) {
        SCOPED_TRACE(len);
        WriteAll(RunPath("CUT.AKV"), good.substr(0, len));
        WriteParamRecord(kPathParamsRecord, &other, i32(sizeof other));
        auto into = std::make_unique<TCorrectionWork>();
        into->settings = DefaultCorrectionSettings();
        into->tools = *SetsTable(5);
        gSetsDialogName = RunPath("CUT.AKV");
        Restart();
        EXPECT_FALSE(LoadCorrectionSet(*into));
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_NE(Boxes()[0].text.find("Too short"), std::string::npos);
        const TCorrectionSettings d = DefaultCorrectionSettings();
        EXPECT_EQ(SetsBytes(&into->settings, 49), SetsBytes(&d, 49));
        EXPECT_EQ(ReadPathParams().A2, 120.0f);
    }
}

// The set is written straight to the file, bypassing the save command. On loading, row 2 still
// points to slot 2, but the slot keeps the tool it had ("Tool 7" from the shifted table), while
// row 1's good tool is loaded.
TEST_F(CorrectionSets, ImplausibleRowToolsKeepTheirSlots) {
    auto work = TwoRowWork();
    work->tools.slots[2].FWi = 400;  // no plausible flank angle
    TToolLibraryNote note{};
    ASSERT_TRUE(WriteCorrectionSetFile(RunPath("ROW.AKV"), note, *work, fake::PathParamsSample()));
    auto into = std::make_unique<TCorrectionWork>();
    into->settings = DefaultCorrectionSettings();
    into->tools = *SetsTable(5);
    gSetsDialogName = RunPath("ROW.AKV");
    ASSERT_TRUE(LoadCorrectionSet(*into));
    EXPECT_EQ(+into->settings.rows[1].slot, 2);
    EXPECT_EQ(SetsBytes(&into->tools.slots[2], 140), SetsBytes(&SetsTable(5)->slots[2], 140));
    EXPECT_EQ(SetsBytes(&into->tools.slots[1], 140), SetsBytes(&work->tools.slots[1], 140));
}

// Every length from 0 to 2000 bytes (a saved file cut or grown with zeros):
// sets shorter than 1760 bytes are refused, blocks take their whole tools.
TEST_F(CorrectionSets, EveryFileLengthReadsOrIsRefused) {
    auto work = TwoRowWork();
    TToolLibraryNote note{};
    ASSERT_TRUE(WriteCorrectionSetFile(RunPath("SEED.AKV"), note, *work, fake::PathParamsSample()));
    ASSERT_TRUE(WriteToolBlockFile(RunPath("SEED.WZB"), note, work->tools, 80));
    std::string set = ReadAll(RunPath("SEED.AKV"));
    std::string block = ReadAll(RunPath("SEED.WZB"));
    set.resize(2000, '\0');
    block.resize(2000, '\0');
    for (std::size_t len = 0; len <= 2000; ++len) {
        SCOPED_TRACE(len);
        WriteAll(RunPath("LEN.AKV"), set.substr(0, len));
        auto file = std::make_unique<TCorrectionSetFile>();
        // A longer file is accepted too; the bytes after 1760 are ignored.
        EXPECT_EQ(ReadCorrectionSetFile(RunPath("LEN.AKV"), *file),
                  len < 1760 ? TCorrectionSetRead::Short : TCorrectionSetRead::Read);
        WriteAll(RunPath("LEN.WZB"), block.substr(0, len));
        auto table = SetsTable(9);
        const TToolBlockLoad b = ReadToolBlockFile(RunPath("LEN.WZB"), *table, 190);
        // Counts the complete records after the note: 623 bytes give 419 / 140 = 2 tools, 624 give
        // 3, and 2000 would give 12 but are held to 10. Lengths below 204 are handled first
        // because the unsigned subtraction would wrap around.
        const int whole = len < 204 ? 0 : std::min<int>(10, int(len - 204) / 140);
        EXPECT_EQ(b.loaded, whole);
        // Zeros past the block's 1604 bytes are never read as an eleventh tool.
        EXPECT_EQ(b.skipped, 0);
    }
}

// Mutated seed files of both kinds: every read ends in a refusal or in
// values within their limits, and never writes outside the table.
TEST_F(CorrectionSets, FuzzedFilesNeverBreakTheReaders) {
    auto work = TwoRowWork();
    TToolLibraryNote note{};
    ASSERT_TRUE(WriteCorrectionSetFile(RunPath("SEED.AKV"), note, *work, fake::PathParamsSample()));
    ASSERT_TRUE(WriteToolBlockFile(RunPath("SEED.WZB"), note, work->tools, 80));
    const std::string seeds[] = {ReadAll(RunPath("SEED.AKV")), ReadAll(RunPath("SEED.WZB"))};
    const char* runs = std::getenv("QUOR_FUZZ_RUNS");
    // QUOR_FUZZ_RUNS sets the number of rounds for a longer run; without it there are 400.
    const int count = runs != nullptr ? std::atoi(runs) : 400;
    // The fixed seed makes each run produce the same files, so a failing round can be repeated.
    std::mt19937 rng(1160);
    for (int k = 0; k < count; ++k) {
        // Even rounds start from the correction set, odd ones from the tool block. Either way the
        // result goes to both readers, so each also meets files of the other kind.
        std::string bytes = seeds[k % 2];
        switch (rng() % 4) {
        case 0:  // bit flips
            for (int f = 0, n = int(rng() % 8) + 1; f < n; ++f) bytes[rng() % bytes.size()] ^= char(1 << (rng() % 8));
            break;
        case 1:  // cut
            // The + 1 lets the length be anything from 0 to the full size.
            bytes.resize(rng() % (bytes.size() + 1));
            break;
        case 2: {  // a non-finite or huge float at a float-aligned place
            const f32 v[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), -1e30f};
            const f32 x = v[rng() % 3];
            // The place can be any byte up to size - 5, so the four bytes always fit and may
            // straddle two fields.
            std::memcpy(bytes.data() + (rng() % (bytes.size() - 4)), &x, 4);
            break;
        }
        default:  // grown with junk
            for (int f = 0, n = int(rng() % 400); f < n; ++f) bytes += char(rng());
        }
        WriteAll(RunPath("FUZZ.BIN"), bytes);
        auto table = SetsTable();
        const TToolBlockLoad b = ReadToolBlockFile(RunPath("FUZZ.BIN"), *table, 190);
        // Even a file cut to nothing counts as opened; it merely yields no tools.
        EXPECT_TRUE(b.opened);
        EXPECT_LE(b.loaded + b.skipped, 10);
        // Page 190 ends at the table's last slot. Each of its slots must hold either a plausible
        // tool from the file or the sample tool it had before.
        for (int s = 190; s < 200; ++s) EXPECT_FALSE(ToolRecordImplausible(table->slots[s]));
        auto file = std::make_unique<TCorrectionSetFile>();
        if (ReadCorrectionSetFile(RunPath("FUZZ.BIN"), *file) == TCorrectionSetRead::Read) {
            EXPECT_TRUE(PathParamsWithinLimits(file->path));
            auto into = std::make_unique<TCorrectionWork>();
            into->tools = *SetsTable();
            // Reading checks the numeric limits, but a slot in the file may still be out of range;
            // applying the set is what brings it back to -1 to 199 before it can index the table.
            ApplyCorrectionSet(*file, *into);
            for (const auto& r : into->settings.rows) EXPECT_TRUE(r.slot >= -1 && r.slot < kToolSlots);
        }
    }
}

}  // namespace
}  // namespace quor::test
