// The relief insert tool's arithmetic and files: the placement steps by the
// mouse and by typed values (a single number in move mode puts y at 0, "10"
// moves in x but not in y, "0 10" moves up, a point on P keeps a scale of
// 0.01), the parameter dialog's size-versus-percent rule, the Z reference,
// the stored line's golden text and its damaged forms, a name with a double
// quote refused, the picture relief names and a PIL picture normalised to
// 100 mm and 1 mm, the form's contour from a reduced copy above 250000
// points with the user's scan raster kept, and a stored form that is
// damaged: nothing merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "pictures/scan/ScanPictures.h"
#include "relief/PicturesToRelief.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefTestFiles.h"
#include "relief_tools/ReliefInsert.h"
#include "relief_tools/ReliefInsertMenu.h"
#include "relief_tools/ReliefObjectTable.h"
#include "foundation/files/LayerFiles.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "support/Headless.h"
#include "support/OraclePython.h"
#include "support/Recorders.h"
#include "toolpath/PropertyStore.h"

namespace quor {
namespace {

// Exercises placing a relief form, from the arithmetic up to a scripted run of the tool. The
// placement, dialog and Z reference tests change a state struct directly and check position, scale
// and angle. The others work on files in the run directory: the stored line is written and read
// back, a picture becomes a relief, an outline is traced, and reapplying or cancelling must leave
// the relief as it was. Several calls take no file name, so the tests first put their input under
// the fixed working names.
constexpr f64 kRitPi = 3.14159265358979323846;

class ReliefInsert : public test::HeadlessTest {
protected:
    void TearDown() override {
        CamError = 0;
        test::HeadlessTest::TearDown();
    }
    // The form measures 10 by 5 by 2 mm with its corner at the origin, and the point P is at (3,
    // 4). The expected scales in the tests follow from these sizes.
    static TReliefInsertState State() {
        TReliefInsertState st;
        st.extent.min = MakeRecord(10, 0, 0, 0);
        // The first argument is the record's kind; x, y and value follow, so the upper corner is
        // (10, 5, 2).
        st.extent.max = MakeRecord(5, 10, 5, 2);
        st.p = MakeRecord(0, 3, 4, 0);
        return st;
    }
};

TEST_F(ReliefInsert, PlacementStepsFollowTheMouseAndTypedValues) {
    // Moves take a mouse point as the new position and typed numbers in the x and y modes as an
    // offset: x typed 10 gives 3 + 10 = 13. Free size divides the mouse's distance from P by the
    // form's size, (23 - 3) / 10 = 2, while typed numbers are percentages of the starting scale, 2
    // * 50 % = 1. A single typed percentage changes nothing.
    const struct {
        const char* name;
        i32 mode;
        f32 x, y, third;
        // The count of numbers typed, with 0 for a mouse point. It separates a 0 that was typed
        // from one that was left out.
        i32 typed;
        TVectorRecord startScale;
        // In proportional mode one factor serves all three axes: the mouse at (8, 14) has an x
        // ratio of 5 / 10 and a y ratio of 10 / 5, and 0.5 is expected. Two typed numbers count as
        // a point there, (43 - 3) / 10 = 4, whatever the starting scale.
        f32 px, py, sx, sy, sz;
    } cases[] = {
        {"move typed one number", kPlaceMove, 10, 0, 0, 1, MakeRecord(0, 1, 1, 1), 10, 0, 1, 1, 1},
        {"move by the mouse", kPlaceMove, 7.5f, -2, 0, 0, MakeRecord(0, 1, 1, 1), 7.5f, -2, 1, 1, 1},
        {"x typed 10", kPlaceMoveX, 10, 0, 0, 1, MakeRecord(0, 1, 1, 1), 13, 4, 1, 1, 1},
        {"x by the mouse", kPlaceMoveX, 6, 9, 0, 0, MakeRecord(0, 1, 1, 1), 6, 4, 1, 1, 1},
        {"y typed 10 alone", kPlaceMoveY, 10, 0, 0, 1, MakeRecord(0, 1, 1, 1), 3, 4, 1, 1, 1},
        {"y typed 0 10", kPlaceMoveY, 0, 10, 0, 2, MakeRecord(0, 1, 1, 1), 3, 14, 1, 1, 1},
        {"free size by the mouse", kPlaceFreeSize, 23, 9, 0, 0, MakeRecord(0, 1, 1, 1), 3, 4, 2, 1, 1},
        {"free size on P", kPlaceFreeSize, 3, 4, 0, 0, MakeRecord(0, 1, 1, 1), 3, 4, 0.01f, 0.01f, 1},
        {"free size typed two", kPlaceFreeSize, 50, 200, 0, 2, MakeRecord(0, 2, 1, 1), 3, 4, 1, 2, 1},
        {"free size typed three", kPlaceFreeSize, 50, 200, 300, 3, MakeRecord(0, 2, 1, 1), 3, 4, 1, 2, 3},
        {"free size typed one", kPlaceFreeSize, 50, 0, 0, 1, MakeRecord(0, 2, 1, 1), 3, 4, 2, 1, 1},
        {"free size typed 0", kPlaceFreeSize, 0, 0, 0, 2, MakeRecord(0, 2, 1, 1), 3, 4, 0.01f, 0.01f, 1},
        {"proportional by the mouse", kPlaceProportional, 8, 14, 0, 0, MakeRecord(0, 1, 1, 1), 3, 4, 0.5f, 0.5f,
         0.5f},
        {"proportional on P", kPlaceProportional, 3, 4, 0, 0, MakeRecord(0, 1, 1, 1), 3, 4, 0.01f, 0.01f, 0.01f},
        {"proportional typed one", kPlaceProportional, 99, 0, 0, 1, MakeRecord(0, 2, 2, 2), 3, 4, 2, 2, 2},
        {"proportional typed two", kPlaceProportional, 43, 24, 0, 2, MakeRecord(0, 2, 2, 2), 3, 4, 4, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TReliefInsertState st = State();
        st.s = c.startScale;
        // Copied after the scale is set: the call changes st while reading the starting values
        // from this copy.
        const TReliefInsertState start = st;
        PlacementFromPoint(st, start, c.mode, c.x, c.y, c.third, c.typed);
        EXPECT_FLOAT_EQ(st.p.x, c.px);
        EXPECT_FLOAT_EQ(st.p.y, c.py);
        EXPECT_FLOAT_EQ(st.s.x, c.sx);
        EXPECT_FLOAT_EQ(st.s.y, c.sy);
        // A scale record keeps its Z factor in the value field.
        EXPECT_FLOAT_EQ(st.s.value, c.sz);
    }
}

TEST_F(ReliefInsert, DialogTakesTheSizeOnlyWhereThePercentWasLeftAlone) {
    TReliefInsertState st = State();
    // The dialog starts from the state's own numbers, 100 percent and the size in mm. Applying it
    // has to tell a field that was edited from one still at its starting value.
    TPlacementDialogValues v = PlacementDialogStart(st);
    EXPECT_FLOAT_EQ(v.percent[0], 100);
    EXPECT_FLOAT_EQ(v.size[0], 10);
    EXPECT_FLOAT_EQ(v.size[2], 2);
    v.size[0] = 20;       // x: only the size changed
    v.percent[1] = 300;   // y: both changed, the percent wins
    v.size[1] = 50;
    v.degrees = 30;
    v.px = -7;
    ApplyPlacementDialog(st, v);
    // 20 mm on a 10 mm form is a scale of 2. In y the 300 percent gives 3, where the typed 50 mm
    // would have given 10.
    EXPECT_FLOAT_EQ(st.s.x, 2);
    EXPECT_FLOAT_EQ(st.s.y, 3);
    EXPECT_FLOAT_EQ(st.s.value, 1);
    EXPECT_FLOAT_EQ(st.p.x, -7);
    // The dialog works in degrees and the state in radians, so 30 becomes pi / 6.
    EXPECT_NEAR(st.angle, kRitPi / 6, 1e-6);
}

TEST_F(ReliefInsert, ZReferenceSetsTheBaseHeightFromTheForm) {
    test::ReliefSpec s;
    s.rows = 3;
    s.columns = 4;
    s.zmin = 50;
    s.zmax = 250;
    // ApplyZReference gets no file name, so the form has to be under its working name before the
    // call.
    WriteAll(RunPath("RELAR2.TMR"), test::ReliefFileBytes(s, std::vector<i16>(12, 100)));
    TReliefInsertState st;
    const f32 want[] = {0.0f, 0.5f, 2.0f};
    for (i16 ref = 1; ref <= 3; ++ref) {
        st.zReference = ref;
        // Set to 9 before each reference, so a reference that left the height alone would show,
        // also for reference 1, whose result is 0.
        st.p.value = 9;
        ApplyZReference(st);
        EXPECT_FLOAT_EQ(st.p.value, want[ref - 1]) << ref;
    }
    // The menu entry of each reference.
    EXPECT_NE(ZReferenceCaption(1), ZReferenceCaption(3));
    EXPECT_FALSE(ZReferenceCaption(2).empty());
    // References run from 1 to 3. Beyond them the caption is empty, while the icon of 0 falls back
    // to that of reference 2.
    EXPECT_TRUE(ZReferenceCaption(4).empty());
    EXPECT_STREQ(ZReferenceIcon(3), "1_VTRRELZMAX32");
    EXPECT_STREQ(ZReferenceIcon(0), ZReferenceIcon(2));
}

TEST_F(ReliefInsert, StoredLineIsWrittenAsTheGoldenTextAndDamagedLinesReadSafely) {
    CreatePropertyStore();
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(test::Square(1, 1, 4)));
    TReliefInsertState st;
    st.formName = "C:\\FORMS\\ROSE.QRL";
    st.p = MakeRecord(0, 1.5f, -2.25f, 0.3f);
    st.s = MakeRecord(0, 1.2f, 0.8f, 2.0f);
    // Held in radians here but stored in degrees, which is why the golden line shows 30.
    st.angle = f32(kRitPi / 6);
    st.mode = 1;
    st.mirror = 6;
    ASSERT_TRUE(WriteRELIEFObject("VekAR1.TMP", st));
    const std::string store = ReadAll(RunPath("EIGENSCH.TMP"));
    // After the name come position, scale, angle, mode and mirror. Existing jobs hold lines in
    // this order, and the numbers appear in short form, 1.2 and not the float's longer decimal
    // value.
    EXPECT_NE(store.find("RELIEF \"C:\\FORMS\\ROSE.QRL\" 1.5 -2.25 0.3 1.2 0.8 2 30 1 6"),
              std::string::npos)
        << store;
    TReliefInsertState back;
    ReadRELIEFObject(1, back);
    EXPECT_EQ(back.formName, st.formName);
    EXPECT_FLOAT_EQ(back.s.value, 2.0f);
    // The tolerance covers the way through degrees, decimal text and back.
    EXPECT_NEAR(back.angle, kRitPi / 6, 1e-5);
    EXPECT_EQ(back.mirror, 6);
    // A name holding a double quote is refused: nothing stored.
    st.formName = "C:\\FORMS\\A\"B.QRL";
    EXPECT_FALSE(WriteRELIEFObject("VekAR1.TMP", st));
    // Compares the whole store, so even a partly written block would show.
    EXPECT_EQ(ReadAll(RunPath("EIGENSCH.TMP")), store);

    // (Letters are no number: the reader takes the next run of digits, so
    // the last two lines are checked for safe values only.)
    const struct {
        const char* line;
        TCombineMode mode;
        u8 mirror;
        bool exact;
    } lines[] = {
        {"RELIEF", 4, 0, true},
        {"RELIEF \"A.QRL\" 1 2", 4, 0, true},
        {"RELIEF \"A.QRL\" 1 2 3 4 5 6 7 300 9", 4, 0, true},
        {"RELIEF \"unterminated 1 2 3", 4, 0, true},
        {"RELIEF \"A.QRL\" nan nan inf 0 -0 nan nan 2 3 extra fields", 0, 0, false},
        {"RELIEF x y z", 4, 0, false},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l.line);
        TPropertyLines block;
        block[0] = l.line;
        ASSERT_TRUE(WritePropertyBlock(7, block));
        TReliefInsertState r;
        ReadRELIEFObject(7, r);
        if (l.exact) {
            EXPECT_EQ(r.mode, l.mode);
            EXPECT_EQ(r.mirror, l.mirror);
        }
        EXPECT_LE(r.mirror, 7);
        for (const f32 x : {r.p.x, r.p.y, r.p.value, r.angle}) EXPECT_TRUE(std::isfinite(x));
        // The lower bound keeps a damaged line from giving a zero or negative scale. A NaN fails
        // this comparison too.
        for (const f32 x : {r.s.x, r.s.y, r.s.value}) EXPECT_GE(x, kInsertMinScale);
    }
}

TEST_F(ReliefInsert, PictureReliefsGetTheNextFreeNameAndAreNormalised) {
    const std::string folder = RunPath("PROJECT/");
    std::filesystem::create_directories(folder);
    EXPECT_EQ(NextPixRelName(folder), folder + "PixRel0001.QRL");
    // The content is no relief at all; the search for a free number goes by the file's existence.
    WriteAll(folder + "PixRel0001.QRL", "x");
    WriteAll(folder + "PixRel0002.QRL", "x");
    EXPECT_EQ(NextPixRelName(folder), folder + "PixRel0003.QRL");
    // A picture from PIL: 120 x 80 pixels of grey steps.
    const std::string jpeg = RunPath("photo.jpg");
    const std::string cmd = test::OraclePython() +
                            " -c \"from PIL import Image; im = Image.new('L', (120, 80)); "
                            "im.putdata([(x * 2 + y) % 256 for y in range(80) for x in range(120)]); "
                            "im.save('" + jpeg + "', quality=95)\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string form = NextPixRelName(folder);
    ASSERT_EQ(PictureToRelief(jpeg, form), TPictureRelief::Done);
    ASSERT_TRUE(NormalisePictureRelief(form));
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile(form, h));
    TExtent3D e{};
    ReliefHeaderExtent(h, e, false);
    // The longer side is brought to 100 mm, so a picture of 120 by 80 pixels should come out about
    // 66.7 mm on the other side.
    EXPECT_NEAR(std::max(e.max.x - e.min.x, e.max.y - e.min.y), 100.0, 1e-3);
    EXPECT_NEAR(e.max.value - e.min.value, 1.0, 1e-4);
    // Past PixRel9999 there is no name.
    for (int k = 3; k <= kPixRelLast; ++k) {
        char b[32];
        std::snprintf(b, sizeof b, "PixRel%04d.QRL", k);
        std::FILE* f = std::fopen((folder + b).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    EXPECT_EQ(NextPixRelName(folder), "");
}

TEST_F(ReliefInsert, OutlineOfALargeFormComesFromAReducedCopyAndKeepsTheScanRaster) {
    // 600 x 500 points (300000): a raised disc.
    test::ReliefSpec s;
    s.rows = 500;
    s.columns = 600;
    s.dx = s.dy = 0.1f;
    s.zmax = 100;
    std::vector<i16> h(std::size_t(s.rows * s.columns), 0);
    for (i32 r = 0; r < s.rows; ++r)
        for (i32 c = 0; c < s.columns; ++c)
            if ((r - 250) * (r - 250) + (c - 300) * (c - 300) < 150 * 150) h[std::size_t(r * s.columns + c)] = 100;
    WriteAll(RunPath("RELAR2.TMR"), test::ReliefFileBytes(s, h));
    const std::string scan = "a scan raster the user loaded";
    // Stands for the user's own raster under the path the scan code uses. The text is no valid
    // raster, so the comparison after the trace is purely byte for byte.
    WriteAll(ScanRasterPath(), scan);
    TraceReliefOutline("RELAR2.TMR");
    EXPECT_EQ(ReadAll(ScanRasterPath()), scan);
    EXPECT_FALSE(std::filesystem::exists(RunPath(kOutlineReducedCopy)));
    const std::vector<TVectorRecord> outline = test::RecordsOf(ReadAll(RunPath("VekAR2.TMP")));
    // An empty outline would pass the loop below without a single check.
    ASSERT_GT(outline.size(), 8u);
    // The traced disc lies about 15 mm around (30, 25).
    for (const TVectorRecord& r : outline) {
        const f64 d = std::hypot(r.x - 30.0, r.y - 25.0);
        // The wide tolerance allows for the coarser points of the reduced copy; a contour lost or
        // traced at the wrong scale would still fall outside it.
        EXPECT_NEAR(d, 15.0, 1.5) << r.x << " " << r.y;
    }
}

TEST_F(ReliefInsert, AStoredFormThatIsDamagedMergesNothing) {
    test::ReliefSpec w = test::ObjectReliefSpec();
    const std::string relief = test::ReliefFileBytes(w, std::vector<i16>(40 * 40, 3));
    WriteAll(RunPath("RELAR0.TMR"), relief);
    WriteAll(RunPath("BROKEN.QRL"), std::string(300, '\x07'));
    TPropertyLines block;
    // The line itself is valid, with scale 1, angle 0 and mode 4, so the form file is the one
    // thing that can stop the merge.
    block[0] = "RELIEF \"" + RunPath("BROKEN.QRL") + "\" 1 1 0 1 1 1 0 4 0";
    ASSERT_TRUE(WritePropertyBlock(3, block));
    // The tag -1003 belongs to object 3, the number under which the block was stored.
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(test::Square(1, 1, 4, -1003)));
    // The replacement's file dialog is left with Esc.
    Script("wait 300\nkey Esc\nwait 300\nkey Esc\n");
    // Set up before the call, so that message boxes raised during it meet the recorder.
    test::BoxRecorder boxes;
    ReapplyRELIEFObject(3);
    // The relief must be unchanged to the byte, and neither a cached layer of object 3 nor a
    // working copy of the form may be left behind.
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief);
    EXPECT_FALSE(std::filesystem::exists(RunPath("RO000003.TMR")));
    EXPECT_FALSE(std::filesystem::exists(RunPath("RELAR2.TMR")));
}

TEST_F(ReliefInsert, AnApplyStoppedWithEscEndsAsACancel) {
    test::ReliefSpec w = test::ObjectReliefSpec();
    const std::string relief = test::ReliefFileBytes(w, std::vector<i16>(40 * 40, 3));
    WriteAll(RunPath("RELAR0.TMR"), relief);
    test::ReliefSpec f;
    f.rows = f.columns = 30;
    f.dx = f.dy = 0.5f;
    f.zmax = 50;
    WriteAll(RunPath("FORM.QRL"), test::ReliefFileBytes(f, std::vector<i16>(900, 50)));
    CreatePropertyStore();
    // Another tool's layer left behind must not become this object's.
    WriteAll(RunPath("ROSICH.TMR"), relief);
    TReliefInsertState st;
    st.formName = "FORM.QRL";
    // The preparation takes the name by reference and hands back the working copy's name, so it
    // gets its own string and formName keeps the original.
    std::string work = st.formName;
    ASSERT_TRUE(PrepareReliefWorkCopy(work, 255));
    st.workName = work;
    // The apply entry, then Esc while the form is rasterised (confirmed).
    std::string keys = "wait 3000\nmove 10 1000\nwait 50\n";
    // Twelve steps down lead to the apply entry, so the number has to follow when entries are
    // added to or removed from the menu above it.
    for (int k = 0; k < 12; ++k) keys += "key Down\nwait 20\n";
    // The wait between Enter and Esc is very short on purpose: Esc has to arrive while the form is
    // still being rasterised, or the apply would finish.
    Script(keys + "key Enter\nwait 1\nkey Esc\n");
    // Yes is the answer to the question whether to stop, which turns the Esc into a real cancel.
    test::BoxRecorder boxes(kIdYes);
    ReliefInsertTool(st, 0);
    // A cancel leaves 1 in CamError; the checks after it make sure that relief, property store,
    // layer files and object contours show no trace of the attempt.
    EXPECT_EQ(CamError, 1);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief);
    EXPECT_EQ(ReadAll(RunPath("EIGENSCH.TMP")).find("RELIEF"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(RunPath("ROSICH.TMR")));
    EXPECT_FALSE(std::filesystem::exists(RunPath("RO000001.TMR")));
    EXPECT_EQ(CountObjectContours(ReliefObjectLayerFile), 0);
}

}  // namespace
}  // namespace quor
