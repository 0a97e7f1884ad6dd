// The dental project: .QPR files packed by the python packer read into the
// table and the two work files and written back byte for byte; damaged
// files (short, counts out of range, parts past the meshes, numbers that
// are not finite, names too long) refused by name with the project left as
// it was; the table's work file checked the same way at entry; the table
// operations (numbers, deleting, connectors) and the header's job values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "DentalProjectSupport.h"
#include "DentalTestSupport.h"
#include "dental/DentalJobFile.h"
#include "dental/DentalProject.h"
#include "dental/DentalWorkLog.h"
#include "dental/DentalWorkspace.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "platform/FileReplace.h"
#include "support/Fixture.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

using R = TDentalProjectResult;

// Gives each test a fresh run directory, default parameters and an empty or newly loaded project.
// The project lives in three places that have to agree: the global DentalProjectTable, the table
// work file and the mesh work file. Tests pack a file with python, read it through WorkDir and
// then compare all three with the packed bytes, whose parts lie in order: 261 bytes of header, 263
// per object, 13 per mesh record.
class DentalProject : public test::RunDirTest {
protected:
    // The base SetUp comes first because InitDentalProject works with files in the run directory.
    // CamError is global and is zeroed on both sides of the call, so neither an earlier test nor
    // the setup itself leaves a code for the checks to trip over.
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        QuietMode = true;
        CamError = 0;
        job_ = test::FactoryDentalJob();
        InitDentalProject(job_);
        CamError = 0;
    }
    // DentalProjectTable is global and would outlive the fixture, so it is dropped here and the
    // next SetUp starts without this test's objects.
    void TearDown() override {
        DentalProjectTable.reset();
        RunDirTest::TearDown();
    }

    // Packs the spec and returns the file's bytes as the reference for comparisons. The check is
    // EXPECT because gtest's ASSERT macros return without a value and cannot be used in a function
    // that returns a string.
    std::string Packed(const test::QprSpec& s, const std::string& name = "three.QPR") {
        EXPECT_TRUE(test::PackQpr(RunDir(), s, name));
        return ReadAll(RunPath(name));
    }
    // The raw bytes of the header and the object records as they stand in memory, so a change in
    // any field shows. The table must exist, since the pointer is dereferenced unchecked.
    std::string TableImage() const {
        const TDentalProjectTable& t = *DentalProjectTable;
        return std::string(reinterpret_cast<const char*>(&t.header), sizeof t.header) +
               std::string(reinterpret_cast<const char*>(t.objects.data()), t.objects.size() * sizeof(TDentalObject));
    }
    // Both work files and the table in memory as one string, so a single comparison proves that a
    // refused read changed none of them.
    std::string State() const {
        return ReadAll(RunPath(kProjectMeshFile)) + "|" + ReadAll(RunPath(kProjectTableFile)) + "|" + TableImage();
    }

    TDentalJobParams job_{};
};

TEST_F(DentalProject, APackedFileIsReadWholeAndWrittenBackByteForByte) {
    const test::QprSpec spec = test::ThreeObjects();
    const std::string packed = Packed(spec);
    // The 33 records are 11 + 14 + 8: each object's crown, connectors and margin plus the 5
    // records of its outline. The whole file is 261 + 789 + 429 = 1479 bytes.
    ASSERT_EQ(packed.size(), 261u + 3 * 263 + 33 * 13);
    EXPECT_EQ(ReadDentalProjectFile(WorkDir + "three.QPR"), R::Taken);
    ASSERT_EQ(DentalProjectTable->Count(), 3);
    EXPECT_TRUE(ProjectPresent());
    const TDentalObject& b = DentalProjectTable->objects[1];
    // Object 1 starts after the 11 records of object 0 and has 6 + 0 + 3 + 5 = 14. The unary plus
    // hands gtest a copied value; gtest takes references, and in records of 263 bytes the fields
    // are not all aligned. Floats are copied to locals for the same reason.
    EXPECT_EQ(+b.firstRecord, 11);
    EXPECT_EQ(+b.recordCount, 14);
    EXPECT_EQ(b.marginName.Str(), "Rand.STL");
    EXPECT_EQ(+DentalProjectTable->objects[2].number, -3);
    // The work files: the meshes, then the header and the records.
    EXPECT_EQ(ReadAll(RunPath(kProjectMeshFile)), packed.substr(261 + 3 * 263));
    EXPECT_EQ(ReadAll(RunPath(kProjectTableFile)), packed.substr(0, 261 + 3 * 263));
    // Parts read back from the mesh file.
    TRecordBuffer crown, connectors, margin, outline;
    ReadObjectParts(b, crown, connectors, margin, outline);
    EXPECT_EQ(crown.count, 6);
    EXPECT_EQ(connectors.count, 0);
    ASSERT_EQ(margin.count, 3);
    const f32 marginY = margin.records[0].y;
    // QprMeshes stores a running record index in y, so the first margin record after 6 crown
    // records has y = 6. A wrong start offset for the part would show here.
    EXPECT_EQ(marginY, 6.0f);
    ASSERT_EQ(outline.count, 5);
    EXPECT_EQ(+outline.records[0].kind, 11);
    // ReadObjectParts fills buffers that the caller has to free.
    for (TRecordBuffer* p : {&crown, &connectors, &margin, &outline}) FreeRecordBuffer(*p);
    // Written back: the same bytes.
    ASSERT_TRUE(WriteDentalProjectFile(WorkDir + "out.QPR"));
    EXPECT_EQ(ReadAll(RunPath("out.QPR")), packed);
    // A mesh part that does not end on a whole record loses the rest.
    test::QprSpec cut = spec;
    // Seven bytes are less than one 13-byte record, so the reader still takes the file but keeps
    // only the 33 whole records. Writing it back therefore gives the packed file without its last
    // 7 bytes.
    cut.tail = 7;
    const std::string withTail = Packed(cut, "tail.QPR");
    EXPECT_EQ(ReadDentalProjectFile(WorkDir + "tail.QPR"), R::Taken);
    EXPECT_EQ(ReadAll(RunPath(kProjectMeshFile)).size(), 33u * 13);
    ASSERT_TRUE(WriteDentalProjectFile(WorkDir + "out2.QPR"));
    EXPECT_EQ(ReadAll(RunPath("out2.QPR")), withTail.substr(0, withTail.size() - 7));
}

// At namespace scope because the signal handlers below are lambdas without captures, which can
// only reach variables of static storage.
std::vector<i32> QprProgressTotals, QprProgressShown;

// A project larger than one read block is read under the progress bar: the
// file's size as the total, then every block's end up to that size.
TEST_F(DentalProject, ALargeFileIsReadUnderTheProgressBar) {
    test::QprSpec spec = test::ThreeObjects();
    spec.objects[0].crown = 6000;  // 78,000 bytes of crown alone
    const std::string packed = Packed(spec, "large.QPR");
    QprProgressTotals.clear();
    QprProgressShown.clear();
    KernelSignals.progressBeginPart = [](i32 total) { QprProgressTotals.push_back(total); };
    KernelSignals.progressShow = [](i32 position) { QprProgressShown.push_back(position); };
    const R r = ReadDentalProjectFile(WorkDir + "large.QPR");
    // The handlers are removed before the checks, because a failing ASSERT leaves the test at once
    // and would leave them installed for later tests.
    KernelSignals = TKernelSignals{};
    EXPECT_EQ(r, R::Taken);
    EXPECT_EQ(DentalProjectTable->Count(), 3);
    ASSERT_EQ(QprProgressTotals, std::vector<i32>{i32(packed.size())});
    ASSERT_EQ(QprProgressShown.size(), 2u);
    EXPECT_EQ(QprProgressShown[0], 65000);
    // The file has 6030 mesh records, so 1050 + 78,390 = 79,440 bytes. The second position is that
    // size and not 130,000, the end of a full second block.
    EXPECT_EQ(QprProgressShown[1], i32(packed.size()));
}

// Overwrites four bytes in the host's byte order. memcpy is needed since the offsets are often
// unaligned; the caller must keep at + 4 within the string.
void PutI32(std::string& b, std::size_t at, i32 v) { std::memcpy(&b[at], &v, 4); }
void PutF32(std::string& b, std::size_t at, f32 v) { std::memcpy(&b[at], &v, 4); }
// Byte offset of object k's record in a packed file: 261, 524 and 787 for the three objects.
// Within a record the tests use first record at 0, record count at 4, number at 8, position at 12,
// orientation at 25, extent at 38 and the four part counts from 64 to 76.
constexpr std::size_t Obj(int k) { return 261 + 263 * std::size_t(k); }

TEST_F(DentalProject, DamagedFilesAreRefusedByNameAndLeaveTheProjectAsItWas) {
    const std::string good = Packed(test::ThreeObjects());
    ASSERT_EQ(ReadDentalProjectFile(WorkDir + "three.QPR"), R::Taken);
    const std::string before = State();
    struct Case {
        const char* what;
        std::string bytes;
        R result;
    };
    std::vector<Case> cases = {
        {"empty", "", R::TooShort},
        {"260 bytes", good.substr(0, 260), R::TooShort},
        {"261 bytes, one object", good.substr(0, 261), R::BadCount},
        {"262 bytes, one object", good.substr(0, 262), R::BadCount},
    };
    // The count at byte 8 becomes 1, so the header is whole but the 263 bytes of its one object
    // are missing or cut off. The indices 2 and 3 depend on the order of the list above.
    PutI32(cases[2].bytes, 8, 1);
    PutI32(cases[3].bytes, 8, 1);
    // Adds a case that differs from the good file only in the patched bytes. The size stays the
    // same, so the refusal must come from the changed value.
    const auto patched = [&](const char* what, R result, auto change) {
        std::string b = good;
        change(b);
        cases.push_back({what, b, result});
    };
    patched("count -1", R::BadCount, [](std::string& b) { PutI32(b, 8, -1); });
    patched("count 202", R::BadCount, [](std::string& b) { PutI32(b, 8, 202); });
    // This count times 263 does not fit in 32 bits, so a size check done in i32 would overflow
    // instead of refusing the file.
    patched("count 2^31-1", R::BadCount, [](std::string& b) { PutI32(b, 8, std::numeric_limits<i32>::max()); });
    // Object 2 has 8 records, so starting at 30 it would end at 38 of 33. Its proper start is 25,
    // which ends exactly at 33.
    patched("first record past the meshes", R::BadObject, [](std::string& b) { PutI32(b, Obj(2), 30); });
    patched("negative first record", R::BadObject, [](std::string& b) { PutI32(b, Obj(0), -1); });
    // The outline is raised to 6 along with the count of 9, so the parts still add up (3 + 6).
    // Only the end, 25 + 9 = 34, is beyond the 33 records.
    patched("record count past the meshes", R::BadObject, [](std::string& b) {
        PutI32(b, Obj(2) + 4, 9);
        PutI32(b, Obj(2) + 76, 6);
    });
    // Without its margin object 1 adds up to 6 + 5 = 11 while its record count still says 14.
    patched("parts not summing to the count", R::BadObject, [](std::string& b) { PutI32(b, Obj(1) + 72, 0); });
    // The parts still add up to 14 (6 + 0 - 3 + 11), so the sum alone would not catch this; each
    // part's sign has to be checked.
    patched("negative part", R::BadObject, [](std::string& b) {
        PutI32(b, Obj(1) + 72, -3);
        PutI32(b, Obj(1) + 76, 11);
    });
    // Again the sum is kept, 4 + 2 + 5 = 11, and what is wrong is that a crown of 4 records cannot
    // be split into triangles of 3.
    patched("crown not of whole triangles", R::BadObject, [](std::string& b) {
        PutI32(b, Obj(0) + 64, 4);
        PutI32(b, Obj(0) + 68, 2);
    });
    // The two ends of the i32 range: one more than the largest number, or the negation of the
    // smallest, does not fit in an i32.
    patched("object number 2^31-1", R::BadObject,
            [](std::string& b) { PutI32(b, Obj(0) + 8, std::numeric_limits<i32>::max()); });
    patched("object number -2^31", R::BadObject,
            [](std::string& b) { PutI32(b, Obj(0) + 8, std::numeric_limits<i32>::min()); });
    // Byte 25 is the kind of the orientation record, so its x, one of the angles, starts at 26.
    // The position's x at 13 follows the same pattern.
    patched("angle not a number", R::BadObject,
            [](std::string& b) { PutF32(b, Obj(1) + 26, std::numeric_limits<f32>::quiet_NaN()); });
    patched("infinite position", R::BadObject,
            [](std::string& b) { PutF32(b, Obj(0) + 13, std::numeric_limits<f32>::infinity()); });
    // The extent's second corner begins 13 bytes after the first, and its z lies 9 bytes in, after
    // the kind byte and two floats.
    patched("infinite extent", R::BadObject,
            [](std::string& b) { PutF32(b, Obj(0) + 38 + 13 + 9, std::numeric_limits<f32>::infinity()); });
    // Byte 141 is the length byte of a name. Only 121 bytes of the record follow it, so 255
    // characters would run out of the object.
    patched("name length 255", R::BadObject, [](std::string& b) { b[Obj(2) + 141] = char(255); });
    // The cases run one after another on the same project without reloading it, so each refusal
    // must leave the state ready for the next comparison. The last check makes sure no half-made
    // mesh file stays beside the real one.
    for (const Case& c : cases) {
        WriteAll(RunPath("bad.QPR"), c.bytes);
        EXPECT_EQ(ReadDentalProjectFile(WorkDir + "bad.QPR"), c.result) << c.what;
        EXPECT_EQ(State(), before) << c.what;
        EXPECT_FALSE(Exists(RunPath(sys::BesideName(kProjectMeshFile)))) << c.what;
    }
}

TEST_F(DentalProject, ADamagedTableAtEntryIsKeptAsideAndAnEmptyProjectStarted) {
    Packed(test::ThreeObjects());
    ASSERT_EQ(ReadDentalProjectFile(WorkDir + "three.QPR"), R::Taken);
    const std::string meshes = ReadAll(RunPath(kProjectMeshFile));
    const std::string table = ReadAll(RunPath(kProjectTableFile));
    // A sound pair is kept by the next entry.
    DentalProjectTable.reset();
    // Dropping the table and initialising again stands for a new entry: the objects can now come
    // only from the work files.
    InitDentalProject(job_);
    EXPECT_EQ(DentalProjectTable->Count(), 3);
    EXPECT_EQ(+DentalProjectTable->objects[2].number, -3);
    // A table whose count is beyond its file: refused by the loader (the
    // table as it was), kept aside at entry, the project empty.
    std::string damaged = table;
    // Five objects need 261 + 5 * 263 = 1576 bytes, but the table file has the 1050 bytes of
    // three.
    PutI32(damaged, 8, 5);
    WriteAll(RunPath(kProjectTableFile), damaged);
    const std::string image = TableImage();
    EXPECT_EQ(LoadProjectTable(), R::BadCount);
    EXPECT_EQ(TableImage(), image);
    test::DentalBoxRecorder boxes;
    // Quiet mode is switched off around the call so that the message reaches the recorder.
    QuietMode = false;
    DentalProjectTable.reset();
    InitDentalProject(job_);
    QuietMode = true;
    EXPECT_EQ(DentalProjectTable->Count(), 0);
    EXPECT_FALSE(ProjectPresent());
    // Both files are kept under their other names with their bytes unchanged, the damaged one
    // included, so nothing of the old project is lost when the empty one starts.
    EXPECT_EQ(ReadAll(RunPath(kProjectMeshKept)), meshes);
    EXPECT_EQ(ReadAll(RunPath(kProjectTableKept)), damaged);
    EXPECT_EQ(ReadAll(RunPath(kProjectMeshFile)), "");
    bool told = false;
    for (const std::string& box : boxes.boxes) told = told || box.find(MessageText(kMsgProjectKept, -39)) != std::string::npos;
    EXPECT_TRUE(told);
    // A table whose object points past a shorter mesh file: the same.
    ASSERT_EQ(ReadDentalProjectFile(WorkDir + "three.QPR"), R::Taken);
    // With only 20 records left, object 1 (records 11 to 24) no longer fits. The table file by
    // itself is sound, so the loader has to compare it with the mesh file's length.
    WriteAll(RunPath(kProjectMeshFile), meshes.substr(0, 20 * 13));
    EXPECT_EQ(LoadProjectTable(), R::BadObject);
}

TEST_F(DentalProject, TableOperations) {
    TRecordBuffer crown, none, outline;
    AllocRecordBufferN(crown, 3);
    for (int k = 0; k < 3; ++k) crown.records[k] = MakeRecord(u8(k ? 10 : 11), f32(k), 1, 2);
    const std::vector<TVectorRecord> square = test::QprSquare(2);
    AllocRecordBufferN(outline, 5);
    std::memcpy(outline.records, square.data(), sizeof(TVectorRecord) * 5);
    const TVectorRecord at = MakeRecord(88, 1, 2), turn = MakeRecord(87, 0, 0, 0.5f);
    // An empty table numbers from 1; after 1, -2 and 3 comes 4.
    EXPECT_EQ(NextObjectNumber(), 1);
    // Each object has 3 crown and 5 outline records, 8 in all, so the three start at 0, 8 and 16.
    // The empty buffer stands for the connectors and margin they lack.
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(AddProjectObject(crown, none, none, outline, "K.STL", "", "", at, turn));
    DentalProjectTable->objects[1].number = -2;
    EXPECT_EQ(NextObjectNumber(), 4);
    const TDentalObject& first = DentalProjectTable->objects[0];
    EXPECT_EQ(+first.recordCount, 8);
    EXPECT_EQ(+DentalProjectTable->objects[2].firstRecord, 16);
    const f32 minX = first.extent.min.x, maxY = first.extent.max.y;
    EXPECT_EQ(minX, -2.0f);
    EXPECT_EQ(maxY, 2.0f);
    EXPECT_EQ(ReadAll(RunPath(kProjectMeshFile)).size(), 24u * 13);
    // The connectors of object 1 replaced: the others move, their parts stay.
    TRecordBuffer six;
    AllocRecordBufferN(six, 6);
    for (int k = 0; k < 6; ++k) six.records[k] = MakeRecord(10, 9, f32(k), 0);
    // Six connectors take object 1 from 8 to 14 records and push object 2 from 16 to 22. Object
    // 2's outline is read back below to show that its new start matches the moved records in the
    // file.
    ASSERT_TRUE(ReplaceObjectConnectors(1, six));
    EXPECT_EQ(+DentalProjectTable->objects[1].connectorCount, 6);
    EXPECT_EQ(+DentalProjectTable->objects[1].recordCount, 14);
    EXPECT_EQ(+DentalProjectTable->objects[2].firstRecord, 22);
    TRecordBuffer got;
    ReadObjectConnectors(DentalProjectTable->objects[1], got);
    ASSERT_EQ(got.count, 6);
    const f32 y5 = got.records[5].y;
    EXPECT_EQ(y5, 5.0f);
    FreeRecordBuffer(got);
    ReadObjectOutline(DentalProjectTable->objects[2], got);
    ASSERT_EQ(got.count, 5);
    EXPECT_EQ(+got.records[0].kind, 11);
    FreeRecordBuffer(got);
    // Deleting object 0 of three keeps 1 and 2, from record 0 on.
    const std::string meshes = ReadAll(RunPath(kProjectMeshFile));
    // Exactly the first 8 * 13 bytes leave the mesh file, and the starts 8 and 22 become 0 and 14.
    // Object numbers stay as they were, so -2 is now at index 0.
    ASSERT_TRUE(DeleteProjectObject(0));
    ASSERT_EQ(DentalProjectTable->Count(), 2);
    EXPECT_EQ(+DentalProjectTable->objects[0].firstRecord, 0);
    EXPECT_EQ(+DentalProjectTable->objects[0].number, -2);
    EXPECT_EQ(+DentalProjectTable->objects[1].firstRecord, 14);
    EXPECT_EQ(ReadAll(RunPath(kProjectMeshFile)), meshes.substr(8 * 13));
    EXPECT_EQ(ReadAll(RunPath(kProjectTableFile)).size(), 261u + 2 * 263);
    EXPECT_FALSE(Exists(RunPath(sys::BesideName(kProjectMeshFile))));
    // Two objects remain, so index 2 is just past the end and is refused.
    EXPECT_FALSE(DeleteProjectObject(2));
    // Deleting the only object empties both files.
    ASSERT_TRUE(DeleteProjectObject(1));
    ASSERT_TRUE(DeleteProjectObject(0));
    EXPECT_EQ(DentalProjectTable->Count(), 0);
    EXPECT_EQ(ReadAll(RunPath(kProjectMeshFile)), "");
    // With no objects left the table file is empty too; it does not keep a header with a count of
    // 0.
    EXPECT_EQ(ReadAll(RunPath(kProjectTableFile)), "");
    EXPECT_FALSE(ProjectPresent());
    for (TRecordBuffer* p : {&crown, &outline, &six}) FreeRecordBuffer(*p);
}

TEST_F(DentalProject, HeaderValuesGoIntoTheJobByVersionAndVariant) {
    struct Case {
        const char* what;
        int version, variant;
        bool warned;
    };
    const Case cases[] = {{"version 0", 0, 3, false}, {"version 2, variant 3", 2, 3, false},
                          {"version 2 of another variant", 2, 1, true}};
    for (const Case& c : cases) {
        test::QprSpec s = test::ThreeObjects();
        s.version = c.version;
        s.variant = c.variant;
        s.blank = 3;
        s.matskar = 2;
        s.matskaz = 1.25f;
        s.matz = 12;
        s.blform = 2;
        s.matx = 50;
        s.maty = 44;
        Packed(s, "h.QPR");
        ASSERT_EQ(ReadDentalProjectFile(WorkDir + "h.QPR"), R::Taken) << c.what;
        TDentalJobParams job = test::FactoryDentalJob();
        // Set to a value other than 1, so that the change to a rectangle under version 0 can be
        // seen.
        job.BLFORM[0] = 2;
        const TDentalJobParams before = job;
        test::DentalBoxRecorder boxes;
        QuietMode = false;
        TakeJobFromProjectHeader(job);
        QuietMode = true;
        // The warning does not stop the transfer: the version 2 case of another variant goes
        // through the same value checks below as variant 3.
        EXPECT_EQ(boxes.boxes.size(), c.warned ? 1u : 0u) << c.what;
        if (c.version == 0) {
            // Scaling and thickness unchanged, the form a rectangle.
            EXPECT_EQ(+job.BLANKNR, 3) << c.what;
            EXPECT_EQ(+job.MATSKAR, +before.MATSKAR) << c.what;
            const f32 z = job.MATZ, zb = before.MATZ;
            EXPECT_EQ(z, zb) << c.what;
            EXPECT_EQ(+job.BLFORM[0], 1) << c.what;
        } else {
            const f32 z = job.MATZ, x = job.MATX, sz = job.MATSKAZ, b6 = job.MBLANX[5];
            EXPECT_EQ(+job.BLANKNR, 1) << c.what;
            EXPECT_EQ(+job.MATSKAR, 2) << c.what;
            EXPECT_EQ(sz, 1.25f) << c.what;
            EXPECT_EQ(z, 12.0f) << c.what;
            EXPECT_EQ(x, 50.0f) << c.what;
            EXPECT_EQ(b6, 50.0f) << c.what;
            EXPECT_EQ(+job.BLFORM[5], 2) << c.what;
        }
    }
    // A thickness that is no number keeps the job's.
    DentalProjectTable->header.MATZ2 = std::numeric_limits<f32>::quiet_NaN();
    TDentalJobParams job = test::FactoryDentalJob();
    const f32 was = job.MATZ;
    TakeJobFromProjectHeader(job);
    const f32 now = job.MATZ;
    EXPECT_EQ(now, was);
}

TEST_F(DentalProject, AFailedSaveSaysSoAndKeepsTheOldFile) {
    Packed(test::ThreeObjects());
    ASSERT_EQ(ReadDentalProjectFile(WorkDir + "three.QPR"), R::Taken);
    WriteAll(RunPath("keep.QPR"), "the old project");
    // A directory under the name of the part file cannot be opened for writing as a file, so the
    // save fails before the old file is replaced.
    std::filesystem::create_directories(RunPath("keep.QPR.part"));
    test::DentalBoxRecorder boxes;
    QuietMode = false;
    EXPECT_FALSE(WriteDentalProjectFile(WorkDir + "keep.QPR"));
    QuietMode = true;
    EXPECT_EQ(ReadAll(RunPath("keep.QPR")), "the old project");
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_NE(boxes.boxes.back().find(MessageText(kMsgWriteError, -39)), std::string::npos);
    // The failed save is reported by the return value and the message box; CamError stays 0.
    EXPECT_EQ(CamError, 0);
    // No project: nothing written.
    ClearProject();
    EXPECT_FALSE(WriteDentalProjectFile(WorkDir + "none.QPR"));
    EXPECT_FALSE(Exists(RunPath("none.QPR")));
}

TEST_F(DentalProject, OutlineAllowanceFromTheRoughingTool) {
    TDentalJobParams job = test::FactoryDentalJob();
    job.VFRWZNR = 7;
    job.VRANDKO = 0.25f;
    job.RELVAUF = 0.1f;
    // An incomplete tool: -1004 and no allowance.
    TToolRecord empty{};
    PutTool(empty, 7);
    ProjectOutlineAllowance(job);
    EXPECT_EQ(CamError, kDentalToolIncomplete);
    const f32 none = DentalProjectTable->header.outlineAllowance;
    EXPECT_EQ(none, 0.0f);
    // Cleared so that the check after the second call sees only that call's result.
    CamError = 0;
    // A ball of radius 1 (shaft 1.5): 1.1 at the cut, its width at the
    // depth (1.1 from the axis) on each side, the allowance and two cells.
    SetDefaultDentalTool(7, "Kugel 2", 20000, 1.0f, 1.0f, 0.5f, 7);
    ProjectOutlineAllowance(job);
    EXPECT_EQ(CamError, 0);
    const f32 a = DentalProjectTable->header.outlineAllowance;
    // 2.2 + 0.25 + 0.2 = 2.65, with a tolerance for f32 rounding.
    EXPECT_NEAR(a, 2 * 1.1 + 0.25 + 2 * 0.1, 1e-4);
}

// The height warning compares the model's scaled height with the blank's
// thickness, wherever the model lies in z.
TEST_F(DentalProject, ModelHeightAgainstTheBlankThickness) {
    // The blank is 16 thick. A height of 10 fits even at z 30 to 40, and exactly 16 still fits.
    // The factor 1.25 counts only when scaled is 2: 12 becomes 15 and fits, 14 becomes 17.5 and
    // does not, while the unscaled 16 would be 20 if it were applied there.
    const struct {
        f32 minZ, maxZ;
        i16 scaled;
        bool fits;
    } cases[] = {{30, 40, 1, true}, {-9, 9, 1, false}, {-8, 8, 1, true}, {-6, 6, 2, true}, {-7, 7, 2, false}};
    for (const auto& c : cases) {
        TDentalJobParams job = test::FactoryDentalJob();
        job.MATZ = 16;
        job.MATSKAR = c.scaled;
        job.MATSKAZ = 1.25f;
        TExtent3D e{};
        e.min = MakeRecord(1, -5, -5, c.minZ);
        e.max = MakeRecord(5, 5, 5, c.maxZ);
        test::DentalBoxRecorder boxes;
        QuietMode = false;
        EXPECT_EQ(CheckModelHeight(job, e), c.fits) << c.minZ << ".." << c.maxZ;
        QuietMode = true;
        EXPECT_EQ(boxes.boxes.size(), c.fits ? 0u : 1u) << c.minZ << ".." << c.maxZ;
    }
}

}  // namespace
}  // namespace quor
