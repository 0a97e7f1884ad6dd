// The store of the last probe-and-mill projection (MaschPro.TMP): its bytes,
// the note rewritten alone, the note's texts and offset, the restore into
// the ".BAK" copy with every kind of damage refused, a fuzz of the restore,
// and the projection saved as a drawing read back by the document reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "drawing/DrawingDocument.h"
#include "drawing/FontCatalogue.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "machine/MachineOps.h"
#include "machine/ProjectionStore.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"

namespace quor::test {
namespace {

constexpr const char* kPamStamp = "15.12.2026 10:00:00";

std::string PamRecords(const std::vector<TVectorRecord>& records) {
    std::string bytes(records.size() * 13, '\0');
    if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    return bytes;
}

// A small projected job: a move, a line and a 3D point.
std::vector<TVectorRecord> PamJob() {
    return {MakeRecord(11, 10.5f, 20.25f), MakeRecord(10, 30, 20.25f), MakeRecord(12, 30, 25, 2.375f)};
}

class ProjectionStoreTest : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        CamError = 0;
        MachineErrorState = 0;
    }
    // The job of a probe run: the original JOB.TMP, the projection PROJ.TMP.
    TMachineJob ProjectedJob(const std::vector<TVectorRecord>& records) {
        WriteAll(RunPath("JOB.TMP"), PamRecords({MakeRecord(11, 0, 0), MakeRecord(10, 1, 1)}));
        WriteAll(RunPath("PROJ.TMP"), PamRecords(records));
        TMachineJob job;
        job.jobFile = "PROJ.TMP";
        job.secondFile = "JOB.TMP";
        return job;
    }
    static TProbeAndMillState Probed(f32 offset = 0) {
        TProbeAndMillState s;
        s.RunFlag = 1;
        s.ProbedOk = true;
        s.ImmersionOffset = offset;
        return s;
    }
    std::string Store() { return ReadAll(RunPath(kProjectionStoreName)); }
};

TEST_F(ProjectionStoreTest, StoredBytesAndTheNoteRewrittenAlone) {
    const TMachineJob job = ProjectedJob({MakeRecord(11, 10.5f, 20.25f), MakeRecord(10, 30, 20.25f)});
    ASSERT_EQ(StoreProjection(Probed(), job, kPamStamp), TProjectionStoreEnd::Stored);
    std::string note = "TARM ZRK tasten & fr\xE4sen\r\nProjektion erstellt 15.12.2026 10:00:00\r\n*   0.000";
    note.resize(104, ' ');
    const std::string records = PamRecords({MakeRecord(11, 10.5f, 20.25f), MakeRecord(10, 30, 20.25f)});
    EXPECT_EQ(Store(), note + records);
    EXPECT_EQ(ReadProjectionNote(), note);
    EXPECT_FALSE(Exists(RunPath(std::string(kProjectionStoreName) + ".part")));

    ASSERT_TRUE(UpdateProjectionNote(-1.5f, "16.12.2026 08:30:00"));
    const std::string after = Store();
    ASSERT_EQ(after.size(), 104u + 26u);
    EXPECT_EQ(after.substr(104), records);
    EXPECT_EQ(after.substr(0, 104).find("16.12.2026 08:30:00\r\n*  -1.500"), 46u) << after.substr(0, 104);

    // Nothing is stored without a sound probe run of this visit or without
    // a projection; the store stays as it was.
    struct Case {
        const char* what;
        u8 runFlag;
        bool probedOk;
        bool sameFile;
    };
    for (const Case& c : {Case{"no run", 0, true, false}, Case{"probing failed", 1, false, false},
                          Case{"no projection", 1, true, true}}) {
        SCOPED_TRACE(c.what);
        TProbeAndMillState s = Probed();
        s.RunFlag = c.runFlag;
        s.ProbedOk = c.probedOk;
        TMachineJob j = job;
        if (c.sameFile) j.jobFile = j.secondFile;
        EXPECT_EQ(StoreProjection(s, j, kPamStamp), TProjectionStoreEnd::NothingToStore);
        EXPECT_EQ(Store(), after);
    }
    // A projection that cannot be read keeps the previous store.
    TMachineJob gone = job;
    gone.jobFile = "GONE.TMP";
    EXPECT_EQ(StoreProjection(Probed(), gone, kPamStamp), TProjectionStoreEnd::Failed);
    EXPECT_EQ(Store(), after);
    std::remove(RunPath(kProjectionStoreName).c_str());
    EXPECT_FALSE(UpdateProjectionNote(1, kPamStamp));
    EXPECT_FALSE(Exists(RunPath(kProjectionStoreName)));
}

TEST_F(ProjectionStoreTest, NoteTexts) {
    struct Case {
        std::string note, line, question;
    };
    const Case cases[] = {
        {"TARM\r\nProj 1\r\n*   0.500   ", "TARM / Proj 1 / EintOffs=   0.500", "TARM\r\nProj 1\r\nEintOffs=   0.500"},
        {"a*b*  ", "aEintOffs=bEintOffs=", "aEintOffs=bEintOffs="},
        {"only\nLF", "onlyLF", "only\nLF"},
        {"      ", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProjectionNoteText(c.note), c.line) << c.note;
        EXPECT_EQ(ProjectionQuestionNote(c.note), c.question) << c.note;
    }
    // The note is always 104 characters, its offset 8 wide with 3 decimals.
    EXPECT_EQ(ProjectionNote(kPamStamp, 10).size(), 104u);
    EXPECT_NE(ProjectionNote(kPamStamp, 10).find("*  10.000 "), std::string::npos);
    EXPECT_EQ(ProjectionNote(std::string(200, 'x'), 0).size(), 104u);
}

TEST_F(ProjectionStoreTest, ImmersionOffsetOfTheNote) {
    struct Case {
        std::string note;
        bool usable;
        f32 offset;
    };
    const Case cases[] = {
        {"no star at all", true, 0},         {"x\r\n*   0.500", true, 0.5f}, {"*  -10.000", true, -10},
        {"*  10.000  rest", true, 10},      {"*0.25", true, 0.25f},        {"*  999.000", false, 0},
        {"*  10.001", false, 0},            {"*nan", false, 0},            {"*     inf", false, 0},
        {"*    -nan", false, 0},            {"*1e1", false, 0},            {"*", false, 0},
        {"*        ", false, 0},            {"*  1.2.3", false, 0},        {"*   abc", false, 0},
    };
    for (const Case& c : cases) {
        f32 v = 7;
        EXPECT_EQ(ImmersionOffsetOfNote(c.note, v), c.usable) << c.note;
        EXPECT_FLOAT_EQ(v, c.offset) << c.note;
    }
}

TEST_F(ProjectionStoreTest, RestoreTakesOnlyAWholeSoundStore) {
    ASSERT_EQ(StoreProjection(Probed(0.5f), ProjectedJob(PamJob()), kPamStamp), TProjectionStoreEnd::Stored);
    const std::string whole = Store();
    // Cut at every byte: below the note and inside a record nothing is
    // restored, at every record boundary the whole records are.
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        SCOPED_TRACE(n);
        WriteAll(RunPath(kProjectionStoreName), whole.substr(0, n));
        std::remove(RunPath("JOB.BAK").c_str());
        TMachineJob job;
        job.jobFile = "JOB.TMP";
        TProbeAndMillState s;
        bool refused = true;
        const TProjectionRestore r = RestoreProjection(s, job, refused);
        EXPECT_EQ(job.secondFile, "JOB.TMP");
        if (n < 104) {
            EXPECT_EQ(r, TProjectionRestore::TooShort);
        } else if ((n - 104) % 13 != 0) {
            EXPECT_EQ(r, TProjectionRestore::PartialRecord);
        } else {
            ASSERT_EQ(r, TProjectionRestore::Restored);
            EXPECT_EQ(job.jobFile, "JOB.BAK");
            EXPECT_EQ(ReadAll(RunPath("JOB.BAK")), whole.substr(104, n - 104));
            EXPECT_FLOAT_EQ(s.ImmersionOffset, 0.5f);
            EXPECT_FALSE(refused);
            continue;
        }
        EXPECT_EQ(job.jobFile, "JOB.TMP");
        EXPECT_FALSE(Exists(RunPath("JOB.BAK")));
    }
    // Positions that are no number or lie far out: nothing restored.
    std::remove(RunPath("JOB.BAK").c_str());
    for (f32 bad : {std::numeric_limits<f32>::quiet_NaN(), 1e30f, -std::numeric_limits<f32>::infinity()}) {
        for (int field : {0, 1, 2}) {
            std::vector<TVectorRecord> job = PamJob();
            (field == 0 ? job[1].x : field == 1 ? job[1].y : job[2].value) = bad;
            if (field == 2) job[1].y = 1;  // the depth of the 3D point
            WriteAll(RunPath(kProjectionStoreName), whole.substr(0, 104) + PamRecords(job));
            TMachineJob j;
            j.jobFile = "JOB.TMP";
            TProbeAndMillState s;
            bool refused = false;
            EXPECT_EQ(RestoreProjection(s, j, refused), TProjectionRestore::BadPosition) << bad << " " << field;
            EXPECT_EQ(j.jobFile, "JOB.TMP");
            EXPECT_FALSE(Exists(RunPath("JOB.BAK")));
            EXPECT_FALSE(Exists(RunPath("JOB.BAK.part")));
        }
    }
    // A damaged offset is 0 with the projection restored; a job that is
    // itself a .BAK file is not overwritten.
    std::string note = whole.substr(0, 104);
    note.replace(note.find('*') + 1, 8, " 999.000");
    WriteAll(RunPath(kProjectionStoreName), note + whole.substr(104));
    WriteAll(RunPath("OLD.BAK"), "the job");
    TMachineJob j;
    j.jobFile = "OLD.BAK";
    TProbeAndMillState s;
    bool refused = false;
    ASSERT_EQ(RestoreProjection(s, j, refused), TProjectionRestore::Restored);
    EXPECT_TRUE(refused);
    EXPECT_EQ(s.ImmersionOffset, 0);
    EXPECT_EQ(j.jobFile, "OLD.BAQ");
    EXPECT_EQ(j.secondFile, "OLD.BAK");
    EXPECT_EQ(ReadAll(RunPath("OLD.BAK")), "the job");
    // No store: the job is the original.
    std::remove(RunPath(kProjectionStoreName).c_str());
    j.jobFile = "JOB.TMP";
    EXPECT_EQ(RestoreProjection(s, j, refused), TProjectionRestore::NoStore);
    EXPECT_EQ(j.jobFile, "JOB.TMP");
    EXPECT_EQ(j.secondFile, "JOB.TMP");
    EXPECT_EQ(ReadProjectionNote(), "");
}

// Mutated stores: the restore never crashes, and what it restores is the
// store's records exactly, every position finite within the limit, the
// offset within +-10 mm.
TEST_F(ProjectionStoreTest, FuzzedStores) {
    std::vector<TVectorRecord> records = PamJob();
    for (int k = 0; k < 40; ++k) records.push_back(MakeRecord(k % 2 ? 10 : 11, f32(k), f32(k * 0.5), 0));
    ASSERT_EQ(StoreProjection(Probed(-2.25f), ProjectedJob(records), kPamStamp), TProjectionStoreEnd::Stored);
    const std::string seed = Store();
    std::mt19937 rng(1451);
    const int cases = FuzzCases("QUOR_PROJECTION_FUZZ_CASES", 300);
    int restored = 0;
    for (int c = 0; c < cases; ++c) {
        std::string bytes = MutateOutsideBytes(seed, rng);
        // Some cases damage the note's offset instead.
        if (c % 5 == 0 && bytes.size() >= 104) bytes[std::size_t(95 + int(rng() % 9))] = char(rng());
        WriteAll(RunPath(kProjectionStoreName), bytes);
        std::remove(RunPath("JOB.BAK").c_str());
        TMachineJob job;
        job.jobFile = "JOB.TMP";
        TProbeAndMillState s;
        bool refused = false;
        const TProjectionRestore r = RestoreProjection(s, job, refused);
        const std::string note = ReadProjectionNote();
        EXPECT_TRUE(note.empty() || note.size() == 104u);
        (void)ProjectionNoteText(note);
        EXPECT_TRUE(std::isfinite(s.ImmersionOffset) && std::fabs(s.ImmersionOffset) <= 10) << c;
        if (r != TProjectionRestore::Restored) {
            EXPECT_EQ(job.jobFile, "JOB.TMP") << c;
            EXPECT_FALSE(Exists(RunPath("JOB.BAK"))) << c;
            continue;
        }
        ++restored;
        const std::string copy = ReadAll(RunPath("JOB.BAK"));
        ASSERT_EQ(copy, bytes.substr(104)) << c;
        for (std::size_t at = 0; at + 13 <= copy.size(); at += 13) {
            TVectorRecord rec;
            std::memcpy(&rec, copy.data() + at, 13);
            if (!RecordHoldsPoint(rec)) continue;
            EXPECT_TRUE(std::isfinite(rec.x) && std::fabs(rec.x) <= kProjectionCoordinateLimit) << c;
            EXPECT_TRUE(std::isfinite(rec.y) && std::fabs(rec.y) <= kProjectionCoordinateLimit) << c;
        }
    }
    EXPECT_GT(restored, 0);
}

class ProjectionDrawingTest : public ProjectionStoreTest {
protected:
    void SetUp() override {
        ProjectionStoreTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        ApplyParamsToGlobals();
        for (int n = 0; n <= LayerCount; ++n) WriteAll(RunPath("Layer" + std::to_string(n) + ".TMP"), "");
        ResetTextStore();
        BuildFontCatalogue(true);
    }
};

// The saved drawing: version 8, the vector section right after the header,
// every later section at the end; the document reader gives back the
// store's records in layer 0 and the note as file-note line 1.
TEST_F(ProjectionDrawingTest, SavedProjectionReadsBack) {
    ASSERT_EQ(StoreProjection(Probed(1), ProjectedJob(PamJob()), kPamStamp), TProjectionStoreEnd::Stored);
    const std::string note = ProjectionNoteText(ReadProjectionNote());
    CurrentTextLineNo = 5;
    ASSERT_TRUE(WriteProjectionDrawing(note, RunPath("PROJ.SLD")));
    EXPECT_EQ(CurrentTextLineNo, 5);
    const std::string doc = ReadAll(RunPath("PROJ.SLD"));
    ASSERT_EQ(doc.size(), 379u + 39u);
    auto word = [&](int at) {
        i32 v;
        std::memcpy(&v, doc.data() + at, 4);
        return v;
    };
    EXPECT_EQ(u8(doc[174]), 8);
    EXPECT_EQ(word(77), 379);
    for (int at : {81, 85, 89, 97, 101, 105, 165}) EXPECT_EQ(word(at), 418) << at;
    EXPECT_EQ(word(93), 1);
    EXPECT_EQ(doc.substr(379), Store().substr(104));

    ResetTextStore();
    ASSERT_TRUE(ReadDrawingDocument(RunPath("PROJ.SLD"), 0));
    EXPECT_EQ(ReadAll(RunPath("Layer0.TMP")), PamRecords(PamJob()));
    EXPECT_EQ(TextBlockHeader.FileNote[0].Str(), note.substr(0, 50));
    EXPECT_EQ(TextBlockHeader.FileNote[1].Str(), "");

    // No store or a damaged one: no drawing.
    WriteAll(RunPath(kProjectionStoreName), Store().substr(0, 110));
    EXPECT_FALSE(WriteProjectionDrawing(note, RunPath("CUT.SLD")));
    EXPECT_FALSE(Exists(RunPath("CUT.SLD")));
    std::remove(RunPath(kProjectionStoreName).c_str());
    EXPECT_FALSE(WriteProjectionDrawing(note, RunPath("NONE.SLD")));
}

}  // namespace
}  // namespace quor::test
