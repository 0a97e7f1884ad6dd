// The NCI reader and the point lists: the edge cases of the code table as
// one table, tool blocks, damaged lines, and round trips of exported jobs
// (3D with their tools, 2D as plain contours) judged by shapely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../nc/Record14.h"
#include "NciSupport.h"
#include "nc/DinIsoWriter.h"
#include "support/Recorders.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"

namespace quor {
namespace {

using test::NciLines;
using test::SorRec;

// One expected record; z is compared with the record's value field, not with the z of the file.
struct NciPoint {
    u8 kind;
    f32 x, y, z;
};

// Mode 1 reads in 3D with kinds 27 (travel) and 12 (feed), mode 2 in 2D with kinds 11 and 10. The
// notices must come in the listed order.
struct NciReadCase {
    const char* name;
    std::string text;
    int mode;
    std::vector<NciPoint> want;  // the path records (headers left out)
    std::vector<i16> notices;
};

// Keeps only moves and feeds, so that a case need not spell out headers or other records.
std::vector<TVectorRecord> NciPathRecords(const std::vector<TVectorRecord>& recs) {
    std::vector<TVectorRecord> out;
    for (const TVectorRecord& r : recs)
        if (r.kind == 10 || r.kind == 11 || r.kind == 12 || r.kind == 27) out.push_back(r);
    return out;
}

TEST(NciReader, CodeTableEdgeCases) {
    // Heights change their sign: "0 3 4 -2 -1." becomes x 3, y 4, value 2, and a rapid at z 5 gets
    // -5. The position starts at 0, 0, which is why a 2D rapid to that point writes nothing. An
    // unknown code such as "1 " still uses up its parameter line, so it gives one notice and not
    // two. A line that cannot be read gives a notice and no record, and reading goes on.
    const std::vector<NciReadCase> cases = {
        {"2D rapid to the same x, y writes nothing", NciLines({"0", "0 0 0 5 0"}), 2, {}, {}},
        {"3D rapid to the same x, y is a travel point", NciLines({"0", "0 0 0 5 0"}), 1, {{27, 0, 0, -5}}, {}},
        {"2D feed and rapid", NciLines({"0", "0 1 2 5 0", "1", "0 3 4 -2 -1."}), 2, {{11, 1, 2, 0}, {10, 3, 4, 2}}, {}},
        {"a blank before the code", NciLines({" 1", "0 3 4 2 -1."}), 1, {{12, 3, 4, -2}}, {}},
        {"a blank after the code", NciLines({"1 ", "0 3 4 2 -1."}), 1, {}, {kMsgNciUnknownCode}},
        {"empty code lines have no parameter line", "\r\n   \r\n1\r\n0 3 4 2 -1.\r\n", 1, {{12, 3, 4, -2}}, {}},
        {"a move short of numbers", NciLines({"1", "0 3 4"}), 1, {}, {kMsgNciReadError}},
        {"a number beyond 32 bits", NciLines({"1", ("0 -" + std::string(40, '8') + " 4 0 0").c_str()}) + NciLines({"1", ("0 " + std::string(45, '9') + " 1 0 0").c_str()}),
         1, {}, {kMsgNciReadError, kMsgNciReadError}},
        {"a code at the end without its parameter line", NciLines({"1", "0 1 1 0 0", "0"}), 1, {{12, 1, 1, 0}},
         {kMsgNciReadError}},
        {"an arc about its own end point is a feed", NciLines({"2", "0 0 5 5 5 5 1 0"}), 1, {{12, 5, 5, -1}}, {}},
        {"an arc line that does not read", NciLines({"3", "0 0 5 5 0"}), 1, {}, {kMsgNciReadError}},
        {"tool geometry warnings", NciLines({"1013", "1 10 0 2 0 0 0 0 2"}), 1, {},
         {kMsgNciRadiusOffset, kMsgNciToolTrack, kMsgNciToolPlane}},
        {"a file of another version", NciLines({"1050", "7"}), 1, {}, {kMsgNciVersion}},
        {"the version read", NciLines({"1050", "8", "1003", "0 0 0", "20007", "x"}), 1, {}, {}},
    };
    for (const NciReadCase& c : cases) {
        TNciReadResult r;
        ReadNciText(c.text, c.mode, r);
        const auto path = NciPathRecords(r.records);
        // Stops here on a wrong count, since the loop below indexes both lists by the same k.
        ASSERT_EQ(path.size(), c.want.size()) << c.name;
        for (std::size_t k = 0; k < path.size(); ++k) {
            EXPECT_EQ(path[k].kind, c.want[k].kind) << c.name << " " << k;
            EXPECT_FLOAT_EQ(f32(path[k].x), c.want[k].x) << c.name << " " << k;
            EXPECT_FLOAT_EQ(f32(path[k].y), c.want[k].y) << c.name << " " << k;
            EXPECT_FLOAT_EQ(f32(path[k].value), c.want[k].z) << c.name << " " << k;
        }
        std::vector<i16> got;
        for (const TNciNotice& n : r.notices) got.push_back(n.message);
        EXPECT_EQ(got, c.notices) << c.name;
        EXPECT_EQ(r.headers, 0) << c.name;  // no "1001"/"1002": no path header
    }
}

TEST(NciReader, AnUnknownCodeIsShownWithItsParameterLine) {
    TNciReadResult r;
    ReadNciText(NciLines({"ABCDEFGHIJKLMN", "1 2\x01"}), 1, r);
    ASSERT_EQ(r.notices.size(), 1u);
    // The code is cut to ten characters, and the control byte in the parameter line is shown as a
    // question mark.
    EXPECT_EQ(r.notices[0].line0, "ABCDEFGHIJ : 1 2?");
}

TEST(NciReader, ArcsSweepByTheirCode) {
    // From (10, 0) about the origin back to (10, 0): a full turn either way.
    for (const char* code : {"3", "2"}) {
        TNciReadResult r;
        ReadNciText(NciLines({"1", "0 10 0 0 0", code, "0 0 10 0 0 0 1 0"}), 1, r);
        const auto& p = r.records;
        ASSERT_GT(p.size(), 10u) << code;
        f32 minX = 1e9f;
        // Record 0 is the feed to (10, 0) at z 0. The arc's points follow, all at the arc's own z
        // of 1 and so with value -1: the height changes at once, not along the turn.
        for (std::size_t k = 1; k < p.size(); ++k) {
            EXPECT_NEAR(std::hypot(p[k].x, p[k].y), 10.0, 1e-3) << code;
            EXPECT_FLOAT_EQ(f32(p[k].value), -1.0f);
            minX = std::min(minX, f32(p[k].x));
        }
        // The chords need not hit (-10, 0) exactly, but only a turn past the far side comes this
        // near.
        EXPECT_NEAR(minX, -10.0, 0.05) << code;
        // Counter-clockwise goes up first, clockwise down.
        EXPECT_EQ(p[1].y > 0, std::string(code) == "3") << code;
        EXPECT_FLOAT_EQ(f32(p.back().x), 10.0f);
        EXPECT_FLOAT_EQ(f32(p.back().y), 0.0f);
    }
    // A quarter from (0, 10) to (10, 0) clockwise stays in the first quadrant.
    TNciReadResult q;
    // The wrong direction would sweep 270 degrees instead of 90 and run through negative x and y.
    // In 2D the feed to the start is a kind 10 as well, so the loop can take all records alike.
    ReadNciText(NciLines({"1", "0 0 10 0 0", "2", "0 0 10 0 0 0 0 0"}), 2, q);
    ASSERT_GT(q.records.size(), 3u);
    for (const TVectorRecord& p : q.records) {
        EXPECT_EQ(p.kind, 10);
        EXPECT_GE(f32(p.x), -1e-3f);
        EXPECT_GE(f32(p.y), -1e-3f);
    }
    // A current point off the circle takes the angle 0 or pi.
    TNciReadResult off;
    // The start lies 20 from the centre and the end 10, so 20 / 10 = 2 would be the cosine of the
    // start angle, which no angle has. The points must stay finite and the arc still has to end
    // exactly on (0, 10).
    ReadNciText(NciLines({"1", "0 20 0 0 0", "3", "0 0 0 10 0 0 0 0"}), 1, off);
    for (const TVectorRecord& p : off.records) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    EXPECT_FLOAT_EQ(f32(off.records.back().x), 0.0f);
    EXPECT_FLOAT_EQ(f32(off.records.back().y), 10.0f);
}

TEST(NciReader, EachToolOpensABlockAtItsNextRecord) {
    const std::string tool = "0 1 1 4 4 4 0 8000 0.3 0 0 0 0 0 0 0 0 1";
    // The tool name and its sizes come before the "1001" that uses them. The second and third tool
    // come by "1002" with shorter lines, and the third has a negative station.
    const std::string text = NciLines({"20001", "Engraver 60", "20004", "4 12 0 0 3 0.25 0 30", "1013",
                                       "0 0.4 0.1 1 1 0 0 0 2", "1001", tool.c_str(), "0", "0 1 1 -5 -2.", "1",
                                       "0 1 1 2 -1.", "1002", "0 1 1 5000 0 0 0 9000 0.6 0", "1",
                                       "0 2 2 2 -1.", "1002", "0 1 1 -3 0 0 0 1 1", "1", "0 3 3 2 -1."});
    TNciReadResult r;
    ReadNciText(text, 1, r);
    ASSERT_EQ(r.headers, 3);
    const auto& p = r.records;
    // Block 1: 12 header records, two points, the end record.
    ASSERT_EQ(p.size(), 3u * 13 + 4);
    EXPECT_TRUE(RecordsHaveToolHeader(p.data(), 12));
    EXPECT_EQ(p[12].kind, 27);
    EXPECT_EQ(p[13].kind, 12);
    EXPECT_EQ(p[14].kind, kKindBlockEnd);
    // The count covers the header, the points and the end record: 12 + 2 + 1.
    EXPECT_EQ(RecordInt(p[0]), 15);  // the block's record count
    // Both points of the block lie at (1, 1), so the smallest and largest x are the same.
    EXPECT_FLOAT_EQ(f32(p[0].x), 1.0f);   // its extent
    EXPECT_FLOAT_EQ(f32(p[1].x), 1.0f);
    // Searches the header by kind, so the checks do not depend on the order of the records in it.
    // A kind that is not there gives a default record.
    auto kindAt = [&](std::size_t from, u8 kind) {
        for (std::size_t k = from; k < from + 12; ++k)
            if (p[k].kind == kind) return p[k];
        return TVectorRecord{};
    };
    const TVectorRecord t1 = kindAt(0, kKindToolLast), f1 = kindAt(0, kKindToolFeed), s1 = kindAt(0, kKindToolShape);
    EXPECT_FLOAT_EQ(f32(t1.x), 8000.0f);
    EXPECT_FLOAT_EQ(f32(t1.value), 4.0f);
    EXPECT_FLOAT_EQ(f32(f1.x), 0.3f);
    // Tool type 12: its second half-width, the 1013 tip half-width.
    EXPECT_FLOAT_EQ(f32(s1.x), 1.5f);
    EXPECT_FLOAT_EQ(f32(s1.y), 0.2f);
    EXPECT_FLOAT_EQ(f32(s1.value), 30.0f);
    // The name has eleven characters and a piece holds ten, so the final 0 is not in this one.
    EXPECT_EQ(RecordNamePiece(kindAt(0, kKindToolName1)), "Engraver 6");
    // Stations 5000 and -3 keep 16 bits; their colour is a layer's.
    EXPECT_FLOAT_EQ(f32(kindAt(15, kKindToolLast).value), 5000.0f);
    EXPECT_FLOAT_EQ(f32(kindAt(15, kKindToolLast).x), 9000.0f);
    EXPECT_FLOAT_EQ(f32(kindAt(30, kKindToolLast).value), 0.0f);
    // A station outside the layers takes the nearest layer's colour: 5000 the last one, -3 the
    // first.
    EXPECT_EQ(RecordColor(kindAt(15, kKindToolColour)), LayerColor(kMaxLayers - 1));
    EXPECT_EQ(RecordColor(kindAt(30, kKindToolColour)), LayerColor(0));
    EXPECT_EQ(p.back().kind, kKindBlockEnd);
    // 2D: no headers.
    TNciReadResult flat;
    // The same text in 2D drops the tools and keeps only the contours.
    ReadNciText(text, 2, flat);
    EXPECT_EQ(flat.headers, 0);
    for (const TVectorRecord& q : flat.records) EXPECT_TRUE(q.kind == 10 || q.kind == 11);
}

TEST(NciReader, TenThousandToolChangesAndLongLines) {
    std::string text;
    // Each change opens a block of 12 header records, one feed and the end record, hence 14 per
    // tool. The tool line stops after the station, and that alone gives no notice.
    for (int k = 0; k < 10000; ++k) text += "1001\r\n0 1 1 " + std::to_string(k) + "\r\n1\r\n0 1 1 1 0\r\n";
    // What remains after the cut is one endless x without a y, so the line counts as a move short
    // of numbers.
    text += "1\r\n0 " + std::string(100000, '7') + "\r\n";
    TNciReadResult r;
    ReadNciText(text, 1, r);
    EXPECT_EQ(r.headers, 10000);
    EXPECT_EQ(r.records.size(), 10000u * 14);
    EXPECT_EQ(r.noticeCount, 1);  // the long line is cut to 255 characters and reads short
}

class NciRoundTrip : public test::NciTest {
protected:
    // Takes a job through the writer and back through the reader. The arc tolerance is set before
    // the export, as it decides whether arcs are fitted; 0 writes lines only. VekAR1.TMP and
    // JOB.NCI stay in the run directory, and tests below read them again. The write is checked by
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    TNciReadResult ExportAndRead(const std::vector<TVectorRecord>& job, int mode, f32 arcTolerance) {
        test::SetDxfArcTolerance(arcTolerance);
        PutJob(job);
        EXPECT_TRUE(WriteNciJob(RunPath("VekAR1.TMP"), RunPath("JOB.NCI"), {0, 0, 50}));
        TNciReadResult r;
        ReadNciText(ReadAll(RunPath("JOB.NCI")), mode, r);
        return r;
    }
};

TEST_F(NciRoundTrip, ThreeToolsComeBackAsThreeBlocksWithTheirPoints) {
    const auto job = test::NciThreeToolJob();
    // Without arc fitting each point of the job comes out as one line, so the points can be
    // matched one to one.
    const TNciReadResult r = ExportAndRead(job, 1, 0);
    EXPECT_EQ(r.headers, 3);
    // The line-tos of the job, in order, against the feed points read back.
    std::vector<TVectorRecord> want, got;
    // Contour starts (11) belong to the list too: the writer rapids above the start and then
    // plunges, and the plunge reads back as a feed point at the same x, y.
    for (const TVectorRecord& q : job)
        if (q.kind == 11 || q.kind == 10) want.push_back(q);
    for (const TVectorRecord& q : r.records)
        if (q.kind == 12) got.push_back(q);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        // The file holds three decimals, so rounding moves a coordinate by up to 0.0005.
        EXPECT_NEAR(got[k].x, want[k].x, 0.001) << k;
        EXPECT_NEAR(got[k].y, want[k].y, 0.001) << k;
    }
    // Each block carries its tool's station, feed, speed; its points the tool's depth.
    const f32 depths[] = {2.0f, 1.5f, 0.5f}, feeds[] = {0.5f, 0.8f, 1.2f}, speeds[] = {12000, 18000, 24000};
    // Starts before the first block; the extent record at the head of each header moves it on
    // before the arrays are indexed.
    int block = -1;
    for (const TVectorRecord& q : r.records) {
        if (q.kind == kKindExtentMin) ++block;
        if (q.kind == kKindToolLast) {
            EXPECT_FLOAT_EQ(f32(q.value), f32(block + 1));
            EXPECT_FLOAT_EQ(f32(q.x), speeds[block]);
        }
        if (q.kind == kKindToolFeed) {
            EXPECT_FLOAT_EQ(f32(q.x), feeds[block]);
        }
        if (q.kind == 12) {
            EXPECT_FLOAT_EQ(f32(q.value), depths[block]);  // depths come back positive down
        }
        if (q.kind == 27) {
            // Travel runs at the clearance of 5 above the work, and heights above it are negative
            // in the records.
            EXPECT_FLOAT_EQ(f32(q.value), -5.0f);
        }
    }
    EXPECT_EQ(block, 2);
}

TEST_F(NciRoundTrip, CirclesWithAndWithoutArcFittingAndTheContoursIn2D) {
    const auto job = test::NciThreeToolJob();
    for (const f32 tolerance : {0.0f, 0.01f}) {
        const TNciReadResult r = ExportAndRead(job, 1, tolerance);
        EXPECT_EQ(r.headers, 3);
        const std::string text = ReadAll(RunPath("JOB.NCI"));
        // The line ends on both sides make sure a whole code line is found and not a digit inside
        // a parameter line. Arc codes must show up exactly when there is a tolerance.
        EXPECT_EQ(text.find("\r\n3\r\n") != std::string::npos || text.find("\r\n2\r\n") != std::string::npos,
                  tolerance > 0)
            << tolerance;
        // Only feed points are compared; travel points would add the ways between the contours.
        const double d = test::SorHausdorff(RunDir(), test::NciAsContours(job), test::NciAsContours(
                                                [&] {
                                                    std::vector<TVectorRecord> feeds;
                                                    for (const TVectorRecord& q : r.records)
                                                        if (q.kind == 12) feeds.push_back(q);
                                                    return feeds;
                                                }()));
        // The upper bound alone would also pass a negative result.
        EXPECT_GE(d, 0);
        EXPECT_LE(d, 0.01) << tolerance;
    }
    const TNciReadResult flat = ExportAndRead(job, 2, 0);
    EXPECT_EQ(flat.headers, 0);
    std::vector<TVectorRecord> lines;
    for (const TVectorRecord& q : flat.records) {
        EXPECT_TRUE(q.kind == 10 || q.kind == 11);
        // Moves are left out here, so the comparison is of line-tos against the job's contours.
        // Without fitting only the rounding to three decimals remains, hence the tighter bound
        // below.
        if (q.kind == 10) lines.push_back(q);
    }
    const double d = test::SorHausdorff(RunDir(), test::NciAsContours(job), lines);
    EXPECT_GE(d, 0);
    EXPECT_LE(d, 0.001);
}

TEST_F(NciRoundTrip, TheToolpathIsTheOneRs274ReadsFromTheDinIsoProgramOfTheJob) {
    // A missing interpreter fails the test instead of skipping it, so the comparison cannot drop
    // out unnoticed.
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    // Also leaves the job in VekAR1.TMP and the arc tolerance at 0.01 for the DIN/ISO program
    // written below, so it has to come first.
    const TNciReadResult r = ExportAndRead(test::NciThreeToolJob(), 1, 0.01f);
    TDinIsoSettings s = test::StoredRecord14();
    s.CurrentDialect = 0;
    s.NumberingMode = 1;
    // WriteDinIsoProgram gets no settings as an argument, so the changed ones must be stored
    // before the call.
    test::StoreRecord14(s);
    WriteDinIsoProgram("VekAR1.TMP", "PROG.NC", "PROG", true, 0);
    std::string calls;
    // The interpreter needs a table entry for each of the job's three tools.
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), ReadAll(RunPath("PROG.NC")),
                                         "T1 P1 D1.0 Z0 ;a\nT2 P2 D1.0 Z0 ;b\nT3 P3 D1.0 Z0 ;c\n", calls))
        << ReadAll(RunPath("rs274.log"));
    const auto cuts = test::CutTrace(test::CanonMoves(calls));
    ASSERT_FALSE(cuts.empty()) << calls;
    // The NCI read back: each travel point starts a run of feed points.
    std::vector<std::vector<test::TCanonPoint>> nci;
    for (const TVectorRecord& q : r.records) {
        // A retract and the rapid after it are two travel points in a row; a new run is opened
        // only when the last one has points, so no empty run comes between.
        if (q.kind == 27 && (nci.empty() || !nci.back().empty())) nci.emplace_back();
        // z is set to 0, so the traces are compared in the plane only.
        if (q.kind == 12 && !nci.empty()) nci.back().push_back({q.x, q.y, 0});
    }
    // Both fitted at 0.01 mm; the reader's chords on the 10 mm circle.
    EXPECT_LE(test::TraceHausdorff(cuts, nci), 0.01);
}

TEST_F(NciRoundTrip, AFileThatCannotBeReadAppendsNothing) {
    const std::vector<TVectorRecord> layer = {SorRec(11, 1, 1), SorRec(10, 2, 2)};
    PutJob(layer, "Layer0.TMP");
    // Old records lie in the scratch file beforehand. A failed read must empty it, or they would
    // pass for the points of the new import.
    PutJob({SorRec(11, 9, 9), SorRec(10, 8, 8)}, kNciImportScratch);
    EXPECT_FALSE(ReadNciFile(RunPath("MISSING.NCI"), RunPath(kNciImportScratch), 1));
    EXPECT_EQ(ReadAll(RunPath(kNciImportScratch)), "");
    EXPECT_EQ(ReadAll(RunPath("Layer0.TMP")), test::SorRecordBytes(layer));
    WriteAll(RunPath("OK.NCI"), NciLines({"1", "0 1 2 3 0"}));
    EXPECT_TRUE(ReadNciFile(RunPath("OK.NCI"), RunPath(kNciImportScratch), 2));
    // One feed in the file gives one record, again without anything left from before.
    EXPECT_EQ(test::SorReadRecords(RunPath(kNciImportScratch)).size(), 1u);
}

// One point list with its expected records; these readers have no mode and give no notices, so
// neither is listed.
struct NciPointsCase {
    const char* name;
    std::string text;
    std::vector<NciPoint> want;
};

// Returns void so that ASSERT can be used. A wrong count leaves only this helper, and the caller
// goes on with the next case.
void NciExpectPoints(const std::vector<TVectorRecord>& got, const NciPointsCase& c) {
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].kind, c.want[k].kind) << c.name << " " << k;
        EXPECT_FLOAT_EQ(f32(got[k].x), c.want[k].x) << c.name << " " << k;
        EXPECT_FLOAT_EQ(f32(got[k].y), c.want[k].y) << c.name << " " << k;
        EXPECT_FLOAT_EQ(f32(got[k].value), c.want[k].z) << c.name << " " << k;
    }
}

TEST(PointLists, DocFiles) {
    // The first point is a move (11) and the others are feeds (12), with z kept as written. A
    // point is dropped when x and y both lie within the tolerance, the limit itself included, even
    // if z went from 1 to 5. A comma separates numbers: "1,5 2" is x 1, y 5, z 2. A text line at
    // the top ends the list before it begins.
    const std::vector<NciPointsCase> cases = {
        {"a text header line", "POINTS X Y Z\n1 2 3\n", {}},
        {"z only and within 0.005 dropped", "0 0 1\n0 0 5\n0.004 -0.005 1\n1 0 -2\n",
         {{11, 0, 0, 1}, {12, 1, 0, -2}}},
        {"1E2 and 1,5", "1E2,0,0\n1,5 2\n", {{11, 100, 0, 0}, {12, 1, 5, 2}}},
        {"the first line that is no point ends the list", "1 1 1\n\n2 2 2\n", {{11, 1, 1, 1}}},
    };
    for (const NciPointsCase& c : cases) {
        std::vector<TVectorRecord> got;
        ReadPointsDocText(c.text, 0.005, got);
        NciExpectPoints(got, c);
    }
}

TEST(PointLists, FiaFiles) {
    // A contour opens with two records at the same x, y: a move at 0 and a feed at the given z.
    // Words that a line leaves out keep their values, so "X10" after "X5 Y5 Z-1" is (10, 5, -1).
    // "M02" at the line start opens a new contour, while the indented "M03" does not, and its X9
    // goes on from (5, 5). Unlike in the other list, "Y1,5" gives y 1 and the rest is passed over.
    const std::vector<NciPointsCase> cases = {
        {"coordinates keep their values", "X5 Y5 Z-1\r\nX10\r\n", {{11, 5, 5, 0}, {12, 5, 5, -1}, {12, 10, 5, -1}}},
        {"a feed word after the coordinates", "X1 Y2 Z3 F100\nX4 F 200 Y6\n",
         {{11, 1, 2, 0}, {12, 1, 2, 3}, {12, 4, 6, 3}}},
        {"M words start contours at the line start only", "M01\nX1 Y1\nM02 X5 Y5\n M03 X9\n",
         {{11, 1, 1, 0}, {12, 1, 1, 0}, {11, 5, 5, 0}, {12, 5, 5, 0}, {12, 9, 5, 0}}},
        {"words of other letters and blank lines", "N10 G1 X2 Y3\n   \n;comment\nX2.004 Y3\n",
         {{11, 2, 3, 0}, {12, 2, 3, 0}}},
        {"1E2 and 1,5", "X1E2 Y1,5\n", {{11, 100, 1, 0}, {12, 100, 1, 0}}},
    };
    for (const NciPointsCase& c : cases) {
        std::vector<TVectorRecord> got;
        ReadPointsFiaText(c.text, 0.005, got);
        NciExpectPoints(got, c);
    }
}

class PointListFiles : public test::NciTest {};

TEST_F(PointListFiles, AppendToTheLayerAndTooSmallFilesShowMessage42) {
    // The two records already in the layer have to stay in front; each load adds its own behind
    // them.
    const std::vector<TVectorRecord> layer = {SorRec(11, 1, 1), SorRec(10, 2, 2)};
    PutJob(layer, "Layer0.TMP");
    WriteAll(RunPath("P.DOC"), "1 2 3\n4 5 6\n");
    LoadPointsDoc(RunPath("P.DOC"), RunPath("Layer0.TMP"), 0.005);
    const auto got = test::SorReadRecords(RunPath("Layer0.TMP"));
    ASSERT_EQ(got.size(), 4u);
    // The added points start a contour of their own instead of running on from the layer's last
    // line.
    EXPECT_EQ(got[2].kind, 11);
    EXPECT_FLOAT_EQ(f32(got[3].x), 4.0f);
    WriteAll(RunPath("P.FIA"), "X1 Y1\n");
    LoadPointsFia(RunPath("P.FIA"), RunPath("Layer0.TMP"), 0.005);
    // A single FIA point adds two records, the move and the feed, so 4 becomes 6.
    EXPECT_EQ(test::SorReadRecords(RunPath("Layer0.TMP")).size(), 6u);
    for (const char* name : {"E.DOC", "E.FIA", "N.FIA"}) {
        WriteAll(RunPath(name), std::string(name) == "N.FIA" ? "no points\n" : "1");
        // A fresh recorder for each file, so the count of one box belongs to that file alone.
        test::BoxRecorder boxes;
        if (std::string(name).find(".DOC") != std::string::npos) LoadPointsDoc(RunPath(name), RunPath("Layer0.TMP"), 0.005);
        else LoadPointsFia(RunPath(name), RunPath("Layer0.TMP"), 0.005);
        ASSERT_EQ(boxes.Boxes().size(), 1u) << name;
        EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgPointsUnusable, -39).substr(0, 40)) << name;
    }
    // Still six: none of the three unusable files added a record.
    EXPECT_EQ(test::SorReadRecords(RunPath("Layer0.TMP")).size(), 6u);
}

}  // namespace
}  // namespace quor
