// Taking a layer's path header off and putting it back: the header's values
// and every other record come back, the extent follows the edited records;
// layers with no or several headers stay as they were; damaged files do not
// crash the strip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/PathHeaderStrip.h"
#include "support/Fixture.h"
#include "toolpath/PathBlocks.h"

namespace quor {
namespace {

using test::Pack;
using test::ReadRecords;
using test::Records;
using test::WriteRecords;
using test::operator+;

class PathHeaderStrip : public test::RunDirTest {};

// Lays out a layer as the header records, the body, then the end record, which sits in the header
// array right behind the header, at index kPathHeaderRecords. The extent grows over kinds 10 to
// 12; other kinds are carried along without counting.
Records HeaderedLayer(const Records& body) {
    TToolRecord tool{};
    TPathHeader h{};
    BuildPathHeader(3, tool, h, kPathKindMilling);
    h[6].x = 12.5f;  // a value of the tool name records that must come back
    TExtent2D e = EmptyPathExtent();
    for (const TVectorRecord& r : body)
        if (r.kind >= 10 && r.kind <= 12) WidenExtent(e, r.x, r.y);
    // This count covers header and body but not the end record pushed last.
    CompletePathHeader(h, e, 0, kPathHeaderRecords + i32(body.size()));
    Records out(&h[0], &h[0] + kPathHeaderRecords);
    out.insert(out.end(), body.begin(), body.end());
    out.push_back(h[kPathHeaderRecords]);
    return out;
}

TEST_F(PathHeaderStrip, RoundTripKeepsEveryRecordAndRecomputesTheExtent) {
    // Kinds 13, 27, 128 and 255 add nothing to the helper's extent, yet must survive the strip.
    // The points of kinds 10 to 12 span 0 to 10 in x and y.
    const Records body = {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0), MakeRecord(13, 5, 5, 1),
                          MakeRecord(27, 3, 3), MakeRecord(128, 2, 0),  MakeRecord(255, 0, 0, 200),
                          MakeRecord(12, 10, 10, -1)};
    const Records layer = HeaderedLayer(body);
    WriteRecords("L.TMP", layer);
    TStrippedHeader kept;
    i32 headers = -1;
    ASSERT_TRUE(StripPathHeader("L.TMP", kept, headers));
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(Pack(ReadRecords("L.TMP")), Pack(body)) << "only the header is taken off";
    ASSERT_TRUE(RestorePathHeader("L.TMP", kept));
    EXPECT_EQ(Pack(ReadRecords("L.TMP")), Pack(layer)) << "unedited, the layer comes back byte for byte";
    // An edit that moves a point out widens the restored extent.
    ASSERT_TRUE(StripPathHeader("L.TMP", kept, headers));
    Records edited = body;
    // The new point (-20, 40) lowers min x from 0 to -20 and raises max y from 10 to 40; min y
    // stays 0 and max x stays 10.
    edited.push_back(MakeRecord(10, -20, 40));
    WriteRecords("L.TMP", edited);
    ASSERT_TRUE(RestorePathHeader("L.TMP", kept));
    const Records back = ReadRecords("L.TMP");
    ASSERT_EQ(back.size(), edited.size() + kPathBlockRecords);
    EXPECT_EQ(f32(back[0].x), -20.0f);
    EXPECT_EQ(f32(back[0].y), 0.0f);
    EXPECT_EQ(f32(back[1].x), 10.0f);
    EXPECT_EQ(f32(back[1].y), 40.0f);
    // The first record's integer is the length of the whole layer: 8 edited records plus
    // kPathBlockRecords.
    EXPECT_EQ(RecordInt(back[0]), i32(back.size()));
    EXPECT_EQ(f32(back[6].x), 12.5f);
    EXPECT_EQ(back.back().kind, kKindBlockEnd);
}

TEST_F(PathHeaderStrip, NoneOrSeveralHeadersLeaveTheFile) {
    const Records plain = {MakeRecord(11, 0, 0), MakeRecord(10, 1, 1)};
    const Records twice = HeaderedLayer(plain) + HeaderedLayer(plain);
    for (const Records& layer : {plain, twice}) {
        WriteRecords("L.TMP", layer);
        TStrippedHeader kept;
        i32 headers = -1;
        // The strip returns true even when it takes nothing off, so a caller has to look at the
        // header count before restoring.
        ASSERT_TRUE(StripPathHeader("L.TMP", kept, headers));
        EXPECT_EQ(headers, layer.size() == plain.size() ? 0 : 2);
        EXPECT_EQ(Pack(ReadRecords("L.TMP")), Pack(layer));
    }
}

TEST_F(PathHeaderStrip, MutatedFilesNeverCrash) {
    const Records seed = HeaderedLayer({MakeRecord(11, 0, 0), MakeRecord(10, 1, 1), MakeRecord(13, 2, 2)});
    std::mt19937 rng(1234);
    int runs = 300;
    // The environment can raise the number of runs but not push it below 300. The fixed seed keeps
    // a failing run repeatable.
    if (const char* e = std::getenv("QUOR_FUZZ_RUNS")) runs = std::max(runs, std::atoi(e));
    for (int k = 0; k < runs; ++k) {
        std::string bytes = Pack(seed);
        const int flips = 1 + int(rng() % 8);
        for (int f = 0; f < flips; ++f) bytes[rng() % bytes.size()] ^= char(1 << (rng() % 8));
        // Every fourth run is also cut to a random length, from 0 to one byte short of the whole,
        // so a file may be empty or end inside a record.
        if (k % 4 == 0) bytes.resize(rng() % bytes.size());
        WriteAll("L.TMP", bytes);
        TStrippedHeader kept;
        i32 headers = 0;
        // A damaged file may be refused or show another header count. Just when exactly one header
        // was taken off does the restore have to succeed.
        if (StripPathHeader("L.TMP", kept, headers) && headers == 1) {
            EXPECT_TRUE(RestorePathHeader("L.TMP", kept));
        }
    }
}

}  // namespace
}  // namespace quor
