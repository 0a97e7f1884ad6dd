#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/view/ViewFurniture.h"
#include "toolpath/CamFiles.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolpathFixture.h"

using namespace quor;

namespace {

TToolRecord SampleTool() {
    TToolRecord t{};
    t.version = 53;
    t.Nam = "V-Stichel 30 Grad 0.2mm";
    t.SnR = 3.0f;
    t.FrS = 0.2f;
    t.FWi = 30.0f;
    t.FrK = 0.5f;
    t.colour = 12;
    t.EVZ = 0.5f;
    t.VXY = 1.5f;
    t.FEt = 0.25f;
    t.Off = 2.0f;
    t.Spd = 18000.0f;
    t.StZ = 1000.0f;
    t.WSt = 7;
    return t;
}

std::string Hex(const void* p, std::size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        const u8 b = static_cast<const u8*>(p)[i];
        s += d[b >> 4];
        s += d[b & 15];
    }
    return s;
}

// Reads a tool back from header records the way the tool readers do.
TToolRecord DecodeTool(const TVectorRecord* recs) {
    TToolRecord t{};
    std::string name;
    for (int i = 0; i < kPathBlockRecords; ++i) {
        const TVectorRecord& r = recs[i];
        const u8* raw = reinterpret_cast<const u8*>(&r);
        switch (r.kind) {
        case 150: t.SnR = r.x; t.FrS = r.y; t.FWi = r.value; break;
        case 151: t.FrK = r.x; t.colour = RgbToDosColor(RecordInt(r)); break;
        case 152:
        case 153: name += std::string(reinterpret_cast<const char*>(raw + 2), 10); break;
        case 155:
            t.pathKind = (r.x >= 0 && r.x < 256) ? u8(std::lround(r.x)) : 0;
            t.EVZ = r.value;
            break;
        case 156: t.VXY = r.x; t.FEt = r.y; t.Off = r.value; break;
        case 157: t.Spd = r.x; t.StZ = r.y; t.WSt = u16(std::lround(r.value)); i = kPathBlockRecords; break;
        default: break;
        }
    }
    const auto nul = name.find('\0');
    if (nul != std::string::npos) name.resize(nul);
    t.Nam = name;
    return t;
}

class PathBlocks : public fake::ToolpathTest {
protected:
    std::vector<TVectorRecord> FileRecords(const std::string& name) {
        const std::string b = ReadAll(RunPath(name));
        std::vector<TVectorRecord> r(b.size() / 13);
        if (!r.empty()) std::memcpy(r.data(), b.data(), r.size() * 13);
        return r;
    }
    // Writes one block of the given points through an open channel.
    void WriteBlock(i32 ch, u16 number, const TToolRecord& tool, const std::vector<TVectorRecord>& pts) {
        TPathHeader h;
        i32 start = -1, start2 = -1;
        TExtent2D ext = EmptyPathExtent();
        BeginPathBlock(number, ch, tool, kPathKindMilling, h, start, start2);
        EXPECT_EQ(start, start2);
        for (const TVectorRecord& p : pts) {
            EXPECT_EQ(ChannelBlockWrite(ch, &p, 1), 1);
            WidenExtent(ext, p.x, p.y);
        }
        EndPathBlock(ch, ext, h, start, ChannelFilePos(ch));
    }
};

TEST_F(PathBlocks, HeaderGoldenBytes) {
    TPathHeader h;
    BuildPathHeader(3, SampleTool(), h, kPathKindMilling);
    const char* golden[12] = {
        "01000000000000000001000000", "05000000000000000000000000", "060000803f0000000000000000",
        "070000803f0000000003000000", "9600004040cdcc4c3e0000f041", "970000003f00000000ff000000",
        "980b562d5374696368656c2000", "990b3330204772616420302e00", "9a000000000000000000000000",
        "9b00004842000000000000003f", "9c0000c03f0000803e00000040", "9d00a08c4600007a440000e040",
    };
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Hex(&h[i], 13), golden[i]) << "record " << i;
    EXPECT_EQ(Hex(&h[12], 13), "09000000000000000000000000");
}

TEST_F(PathBlocks, BlockIsCompletedAndReadsBackItsTool) {
    i32 ch = 0;
    OpenChannel("PATH.TMP", 2, ch, 2);
    ASSERT_NE(ch, 0);
    WriteBlock(ch, 4, SampleTool(), {MakeRecord(11, 1, 2), MakeRecord(10, 5, -3, 0.25f), MakeRecord(10, 2, 7)});
    WriteBlock(ch, 5, SampleTool(), {});
    EXPECT_EQ(ChannelFilePos(ch), 16 + 13);
    CloseChannel(ch);
    ASSERT_EQ(CamError, 0);

    const std::vector<TVectorRecord> r = FileRecords("PATH.TMP");
    ASSERT_EQ(r.size(), 29u);
    // First block: 12 header records, 3 points, the end record.
    EXPECT_EQ(RecordInt(r[0]), 16);
    EXPECT_EQ(+r[0].x, 1.0f);
    EXPECT_EQ(+r[0].y, -3.0f);
    EXPECT_EQ(+r[1].x, 5.0f);
    EXPECT_EQ(+r[1].y, 7.0f);
    EXPECT_EQ(+r[1].value, 1.0f);
    EXPECT_EQ(+r[3].y, -3.0f);
    EXPECT_EQ(RecordInt(r[3]), 4);
    EXPECT_EQ(r[15].kind, kKindBlockEnd);
    // Second block right after it: count 13, the empty extent kept.
    EXPECT_EQ(r[16].kind, kKindExtentMin);
    EXPECT_EQ(RecordInt(r[16]), 13);
    EXPECT_EQ(+r[16].x, kEmptyExtentMin);
    EXPECT_EQ(+r[17].x, kEmptyExtentMax);
    EXPECT_EQ(RecordInt(r[19]), 5);
    EXPECT_EQ(r[28].kind, kKindBlockEnd);

    const TToolRecord want = SampleTool();
    const TToolRecord got = DecodeTool(&r[0]);
    EXPECT_EQ(got.Nam.Str(), "V-Stichel 30 Grad 0.");
    EXPECT_EQ(+got.SnR, +want.SnR);
    EXPECT_EQ(+got.FrS, +want.FrS);
    EXPECT_EQ(+got.FWi, +want.FWi);
    EXPECT_EQ(+got.FrK, +want.FrK);
    EXPECT_EQ(+got.colour, +want.colour);
    EXPECT_EQ(+got.EVZ, +want.EVZ);
    EXPECT_EQ(+got.VXY, +want.VXY);
    EXPECT_EQ(+got.FEt, +want.FEt);
    EXPECT_EQ(+got.Off, +want.Off);
    EXPECT_EQ(+got.Spd, +want.Spd);
    EXPECT_EQ(+got.StZ, +want.StZ);
    EXPECT_EQ(+got.WSt, +want.WSt);
    EXPECT_EQ(got.pathKind, 50);
}

TEST_F(PathBlocks, NameStationAndKindEdges) {
    struct Case {
        std::string name;
        u16 station;
        f32 kind;
        std::string readName;
        u8 readKind;
    };
    const Case cases[] = {
        {"ABCDEFGHIJ", 1, 10.0f, "ABCDEFGHIJ          ", 10},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", 65535, 300.0f, "ABCDEFGHIJKLMNOPQRST", 0},
        {"", 0, 80.0f, std::string(20, ' '), 80},
    };
    for (const Case& c : cases) {
        TToolRecord t = SampleTool();
        t.Nam = c.name;
        t.WSt = c.station;
        TPathHeader h;
        BuildPathHeader(0, t, h, c.kind);
        EXPECT_EQ(+h[11].value, f32(c.station));
        const TToolRecord got = DecodeTool(&h[0]);
        EXPECT_EQ(got.Nam.Str(), c.readName);
        EXPECT_EQ(+got.WSt, c.station);
        EXPECT_EQ(got.pathKind, c.readKind);
        // The eleventh character of each half is 0.
        EXPECT_EQ(reinterpret_cast<const u8*>(&h[6])[12], 0);
        EXPECT_EQ(reinterpret_cast<const u8*>(&h[7])[12], 0);
    }
}

TEST_F(PathBlocks, HasToolHeaderFindsHeaderNearTheStart) {
    TPathHeader h;
    BuildPathHeader(1, SampleTool(), h, 0.0f);
    auto write = [&](const std::string& name, int leading, u8 leadKind, int headerRecords) {
        std::string bytes;
        for (int i = 0; i < leading; ++i) {
            TVectorRecord r = MakeRecord(i == 0 ? leadKind : 11, 0, 0);
            bytes.append(reinterpret_cast<const char*>(&r), 13);
        }
        bytes.append(reinterpret_cast<const char*>(&h), std::size_t(headerRecords) * 13);
        WriteAll(RunPath(name), bytes);
    };
    write("A.TMP", 1, 132, 12);  // kind 132 first, then the header
    write("B.TMP", 5, 11, 12);   // header at record 5 without kind 132
    write("C.TMP", 4, 11, 12);   // header at record 4
    write("D.TMP", 0, 0, 6);     // cut before kind 152
    write("E.TMP", 5, 132, 12);  // kind 132 then header at base + 4
    EXPECT_TRUE(HasToolHeader("A.TMP"));
    EXPECT_FALSE(HasToolHeader("B.TMP"));
    EXPECT_TRUE(HasToolHeader("C.TMP"));
    EXPECT_FALSE(HasToolHeader("D.TMP"));
    EXPECT_TRUE(HasToolHeader("E.TMP"));
    EXPECT_FALSE(HasToolHeader("MISSING.TMP"));
}

}  // namespace

namespace quor {
namespace {

// Every tool colour code travels through a path header and back unchanged
// (code 4 used to come back as 6).
TEST(PathHeaderColours, EveryCodeComesBackAsItself) {
    for (i16 code = 0; code <= 14; ++code) {
        TToolRecord t = SampleTool();
        t.colour = code;
        TPathHeader h;
        BuildPathHeader(0, t, h, kPathKindMilling);
        EXPECT_EQ(+DecodeTool(&h[0]).colour, code);
    }
}

}  // namespace
}  // namespace quor
