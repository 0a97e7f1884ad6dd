// The shell's work files for the toolpath workspaces: P-layer files, layer
// header files and the CAM-sort data file with its labels.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/ColorConversion.h"
#include "foundation/settings/ToolDefaults.h"
#include "shell/CamSortData.h"
#include "shell/PLayerFiles.h"
#include "support/Fixture.h"
#include "toolpath/PathBlocks.h"

namespace quor {
namespace {

using test::RunDirTest;

class ShellToolFiles : public RunDirTest {};

std::string Bytes(const void* p, std::size_t n) { return std::string(static_cast<const char*>(p), n); }

TEST_F(ShellToolFiles, DeletePLayerFilesErasesFromNOnAndTwelveErasesNothing) {
    for (int n : {0, 2, 3, 5, 11}) WriteAll(RunPath("PLayer" + std::to_string(n) + ".TMP"), "x");
    DeletePLayerFiles(12);
    for (int n : {0, 2, 3, 5, 11}) EXPECT_TRUE(Exists(RunPath("PLayer" + std::to_string(n) + ".TMP"))) << n;
    DeletePLayerFiles(3);
    EXPECT_TRUE(Exists(RunPath("PLayer0.TMP")));
    EXPECT_TRUE(Exists(RunPath("PLayer2.TMP")));
    for (int n : {3, 5, 11}) EXPECT_FALSE(Exists(RunPath("PLayer" + std::to_string(n) + ".TMP"))) << n;
    EXPECT_EQ(PLayerFileName(7).substr(PLayerFileName(7).size() - 11), "PLayer7.TMP");
}

TToolRecord SampleTool() {
    TToolRecord t{};
    t.version = 53;
    t.Nam = "V-Cutter 60 deg 0.2mm tip";
    t.FEt = 0.25f;
    t.Off = 2.5f;
    t.FrS = 0.1f;
    t.FWi = 30.0f;
    t.FrK = 0.05f;
    t.SnR = 3.0f;
    t.VXY = 1.2f;
    t.EVZ = 0.4f;
    t.Spd = 18000.0f;
    t.StZ = 5000.0f;
    t.WSt = 4;
    t.colour = 12;
    return t;
}

TVectorRecord Rec(u8 kind, f32 x, f32 y, f32 value) { return MakeRecord(kind, x, y, value); }
TVectorRecord RecInt(u8 kind, f32 x, f32 y, i32 value) {
    TVectorRecord r = MakeRecord(kind, x, y);
    SetRecordInt(r, value);
    return r;
}

// The file a layer header writes, record by record from the tool's fields;
// the name records are the path header's (its name characters hold).
TEST_F(ShellToolFiles, LayerHeaderFileHoldsTheTwelvePathHeaderRecordsOfTheTool) {
    const TToolRecord t = SampleTool();
    WriteLayerHeader(t, 7, "HEAD.TMP");
    const std::string file = ReadAll(RunPath("HEAD.TMP"));
    ASSERT_EQ(file.size(), 12u * 13u);

    TPathHeader path;
    BuildPathHeader(7, t, path, 40.0f);
    const std::vector<TVectorRecord> want = {
        RecInt(1, 0, 0, 1),
        Rec(5, 0, 0, 0),
        Rec(6, 1.0f, 0, 0),
        RecInt(7, 1.0f, 0, 7),
        Rec(150, t.SnR, t.FrS, t.FWi),
        RecInt(151, t.FrK, 0, DosColorToRgb(t.colour)),
        path[6],
        path[7],
        Rec(154, 0, 0, 0),
        Rec(155, 40.0f, 0, t.EVZ),
        Rec(156, t.VXY, t.FEt, t.Off),
        Rec(157, t.Spd, t.StZ, 4.0f),
    };
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(Bytes(file.data() + 13 * k, 13), Bytes(&want[std::size_t(k)], 13)) << "record " << k + 1;
        EXPECT_EQ(Bytes(file.data() + 13 * k, 13), Bytes(&path[k], 13)) << "record " << k + 1;
    }
    EXPECT_EQ(path[6].kind, 152);
    EXPECT_EQ(path[7].kind, 153);
}

std::array<TVectorRecord, 3> Encoded(const std::string& name) {
    std::array<TVectorRecord, 3> r;
    EncodeCamSortName(name, r);
    return r;
}

TEST_F(ShellToolFiles, CamSortNamesKeepTheLast36AndEndAtAZeroByte) {
    const std::string forty = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";
    EXPECT_EQ(DecodeCamSortName(Encoded(forty)), forty.substr(4));
    EXPECT_EQ(DecodeCamSortName(Encoded("Plate 1")), "Plate 1");
    const std::array<TVectorRecord, 3> r = Encoded("Plate 1");
    EXPECT_EQ(r[0].kind, 95);
    EXPECT_EQ(r[1].kind, 94);
    EXPECT_EQ(r[2].kind, 93);
    // The zero byte, then blanks up to 36 characters.
    const char* bytes = reinterpret_cast<const char*>(&r[0]) + 1;
    EXPECT_EQ(std::string(bytes, 9), std::string("Plate 1\0 ", 9));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[2]) + 1, 12), std::string(12, ' '));
    // A zero byte inside ends the name; wrong kinds give nothing.
    std::array<TVectorRecord, 3> cut = Encoded(std::string(36, 'Q'));
    reinterpret_cast<char*>(&cut[1])[1 + 3] = '\0';
    EXPECT_EQ(DecodeCamSortName(cut), std::string(15, 'Q'));
    cut[2].kind = 92;
    EXPECT_EQ(DecodeCamSortName(cut), "");
}

// A CAM-sort block: the seven header records and n object records.
std::string Block(i32 n, const std::string& name, f32 x1 = 0, f32 y1 = 0, f32 x2 = 10, f32 y2 = 5,
                  f32 angle = 0, i32 objectRecords = -1) {
    std::vector<TVectorRecord> r;
    r.push_back(Rec(97, x1, y1, 0));
    r.push_back(Rec(96, x2, y2, 0));
    TVectorRecord third = RecInt(98, 0, 0, 0);
    std::memcpy(reinterpret_cast<char*>(&third) + 1, &n, 4);
    third.value = angle;
    r.push_back(third);
    for (const TVectorRecord& k : Encoded(name)) r.push_back(k);
    r.push_back(Rec(27, (x1 + x2) / 2, y1, 0));
    for (i32 k = 0; k < (objectRecords < 0 ? n : objectRecords); ++k) r.push_back(Rec(11, f32(k), 0, 0));
    return Bytes(r.data(), r.size() * 13);
}

std::vector<TCamSortObject> ReadFile(const std::string& bytes) {
    std::ofstream("CAMSortDat.TM1", std::ios::binary) << bytes;
    std::vector<TCamSortObject> table;
    ReadCamSortObjects("CAMSortDat.TM1", table);
    return table;
}

TEST_F(ShellToolFiles, ReadCamSortObjectsStopsAtBadBlocksAndNeverLoops) {
    const std::string two = Block(3, "A") + Block(0, "B");
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> names;
    } cases[] = {
        {"whole blocks", two, {"A", "B"}},
        {"incomplete last header", two + Block(2, "C").substr(0, 6 * 13), {"A", "B"}},
        {"count -7", Block(1, "A") + Block(-7, "B", 0, 0, 10, 5, 0, 0) + Block(1, "C"), {"A"}},
        {"negative count", Block(1, "A") + Block(-20, "B", 0, 0, 10, 5, 0, 0), {"A"}},
        {"count past the end", Block(2, "A") + Block(50, "B", 0, 0, 10, 5, 0, 3), {"A"}},
        {"first record not of kind 97", std::string(8 * 13, '\x0b') + Block(1, "A"), {"A"}},
        {"empty file", std::string(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TCamSortObject> t = ReadFile(c.bytes);
        std::vector<std::string> names;
        for (const TCamSortObject& e : t) names.push_back(e.name);
        EXPECT_EQ(names, c.names);
    }
    const std::vector<TCamSortObject> t = ReadFile(two);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].start, 0);
    EXPECT_EQ(t[0].count, 10);
    EXPECT_EQ(t[1].start, 10);
    EXPECT_EQ(t[1].count, 7);
    EXPECT_EQ(t[1].reference.kind, 27);
    EXPECT_EQ(RecordIntValue(t[0].third), 3);
}

TEST_F(ShellToolFiles, ReadCamSortObjectsTakesMoreThan4000Objects) {
    std::string bytes;
    const std::string one = Block(1, "P");
    for (int k = 0; k < 4001; ++k) bytes += one;
    const std::vector<TCamSortObject> t = ReadFile(bytes);
    ASSERT_EQ(t.size(), 4001u);
    EXPECT_EQ(t.back().start, 4000 * 8);
}

TEST_F(ShellToolFiles, LabelsNumberFromOneAndSitAtTheRotatedFramesTopLeft) {
    std::vector<TCamSortObject> table(12);
    table[11].name = "Twelfth";
    EXPECT_EQ(CamSortLabelText(table, 11, 0), "012");
    EXPECT_EQ(CamSortLabelText(table, 0, 0), "001");
    EXPECT_EQ(CamSortLabelText(table, 11, 1), "Twelfth");

    // A 10 x 4 frame centred on (5, 2), turned by 90 degrees: it becomes
    // 4 wide and 10 high about the same centre.
    TCamSortObject e;
    e.corner1 = Rec(97, 0, 0, 0);
    e.corner2 = Rec(96, 10, 4, 0);
    e.third.value = f32(M_PI / 2);
    f32 x, y;
    CamSortFrameCorner(e, x, y);
    EXPECT_NEAR(x, 3.0f, 1e-4);
    EXPECT_NEAR(y, 7.0f, 1e-4);
    const std::array<TVectorRecord, 5> frame = CamSortFrame(e);
    EXPECT_NEAR(f32(frame[0].x), 7.0f, 1e-4);  // (0, 0) -> (7, -3)
    EXPECT_NEAR(f32(frame[0].y), -3.0f, 1e-4);
    EXPECT_NEAR(f32(frame[4].x), f32(frame[0].x), 1e-6);
    // 30 degrees: corner (0, 0) lies at centre + R(30)(-5, -2).
    e.third.value = f32(M_PI / 6);
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const std::array<TVectorRecord, 5> f30 = CamSortFrame(e);
    EXPECT_NEAR(f32(f30[0].x), 5 + (-5 * c + 2 * s), 1e-4);
    EXPECT_NEAR(f32(f30[0].y), 2 + (-5 * s - 2 * c), 1e-4);
    CamSortFrameCorner(e, x, y);
    f32 minX = f30[0].x, maxY = f30[0].y;
    for (const TVectorRecord& r : f30) {
        minX = std::min(minX, f32(r.x));
        maxY = std::max(maxY, f32(r.y));
    }
    EXPECT_FLOAT_EQ(x, minX);
    EXPECT_FLOAT_EQ(y, maxY);
    EXPECT_NEAR(minX, 5 - (5 * c + 2 * s), 1e-4);
    EXPECT_NEAR(maxY, 2 + (5 * s + 2 * c), 1e-4);
}

TEST_F(ShellToolFiles, RecordArrayHelpersRotateOnlyPointKinds) {
    std::vector<TVectorRecord> a;
    AppendRecordToArray(a, 10, 2, 0);
    AppendRecordToArray(a, 151, 2, 0);
    AppendRecordToArray(a, 27, 0, 0);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(f32(a[1].value), 0.0f);
    RotateRecordsAbout(a, Rec(97, 0, -1, 0), Rec(96, 2, 1, 0), M_PI);  // about (1, 0)
    EXPECT_NEAR(f32(a[0].x), 0.0f, 1e-5);
    EXPECT_NEAR(f32(a[2].x), 2.0f, 1e-5);
    EXPECT_EQ(f32(a[1].x), 2.0f);  // a colour record stays
}

}  // namespace
}  // namespace quor
