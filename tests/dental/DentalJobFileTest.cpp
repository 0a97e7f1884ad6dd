// The dental job record and its .PAT file: the writer against a hand-checked
// file, the reader's cases, the refusal of values that would make the
// milling fault, the tool block, saving and loading whole files, the
// default dental tools and the preparation at workspace entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "DentalTestSupport.h"
#include "dental/DentalJobFile.h"
#include "dental/DentalWorkLog.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerColors.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

using test::FactoryDentalJob;
using test::JobBytes;

// Checks the job's text form, its reader and whole-file saving and loading against the parameter
// block in a run directory of its own. Tests set up a job and tools, write or damage a file, load
// it, and then compare raw bytes, so a change in a field nobody thought of shows up too. The job
// travels as text lines up to an end marker, and the tools follow as binary records. State is
// shared through the parameter block, which SetUp renews with defaults before each test, so a test
// must store its own job or tools before it takes snapshots.
class DentalJobFile : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        std::filesystem::create_directories(RunPath("QDental"));
    }
    // The run directory's file in the system's own form.
    static std::string SysName(const std::string& name) { return WorkDir + name; }
    // Returns the whole tool table record as bytes, so that comparing two snapshots also catches
    // changes in slots beyond the six dental ones.
    static std::string Table() {
        std::string t(std::size_t(kToolTableSize), '\0');
        ReadParamRecord(kToolTableRecord, t.data(), kToolTableSize);
        return t;
    }
    // The stored job as bytes, apart from any working copy a test holds; a load has to change both
    // or neither.
    static std::string Record75() {
        std::string r(std::size_t(kDentalJobSize), '\0');
        ReadParamRecord(kDentalJobParamRecord, r.data(), kDentalJobSize);
        return r;
    }
    // Hands out a copy: changing it does nothing to the table until PutTool writes it back.
    static TToolRecord Tool(int slot) {
        TToolRecord t;
        GetTool(t, slot);
        return t;
    }
};

// Copies the four bytes instead of casting the pointer, so the offset from the key table need not
// be aligned for a float.
f32 F32At(const TDentalJobParams& job, int offset) {
    f32 v;
    std::memcpy(&v, reinterpret_cast<const u8*>(&job) + offset, 4);
    return v;
}

TEST_F(DentalJobFile, DefaultJobIsWrittenAsTheHandCheckedFile) {
    TDentalJobParams job = FactoryDentalJob();
    // The golden file was made with this path, so the factory job needs it before the texts can be
    // equal.
    job.AFRAESD = "\\QDental\\MorvelNC.plt";
    const std::string golden = ReadAll(test::GoldenPath("dental-default-job.txt"));
    const std::string text = DentalJobText(job);
    // Line by line, so that a difference names its key.
    std::size_t a = 0, b = 0;
    int line = 0;
    while (a < text.size() && b < golden.size()) {
        const std::size_t ea = text.find('\n', a), eb = golden.find('\n', b);
        EXPECT_EQ(text.substr(a, ea - a), golden.substr(b, eb - b)) << "line " << line;
        // A last line without LF ends the walk: find gives npos, substr takes the rest, and the
        // position moves to the end of the text.
        a = ea == std::string::npos ? text.size() : ea + 1;
        b = eb == std::string::npos ? golden.size() : eb + 1;
        ++line;
    }
    // The loop stops at the shorter text, so this comparison is what catches surplus lines in the
    // longer one.
    EXPECT_EQ(text, golden);
    // One line for each key and one for the end marker.
    EXPECT_EQ(line, kDentalJobKeyCount + 1);

    // In a saved file the tool block follows the end marker's LF at once.
    const std::string name = "JOB.PAT";
    ASSERT_TRUE(SaveDentalJobTo(SysName(name), job));
    const std::string file = ReadAll(RunPath(name));
    ASSERT_EQ(file.size(), golden.size() + std::size_t(kDentalToolBlockSize));
    EXPECT_EQ(file.substr(0, golden.size()), golden);
    EXPECT_EQ(file.substr(golden.size()), Table().substr(0, std::size_t(kDentalToolBlockSize)));
    // The file must stand under its final name alone, with no partial file left beside it.
    EXPECT_FALSE(Exists(RunPath(name + ".part")));
}

// Fills each field through the key table's offset and type, writes the text, reads it into a
// second job and compares field by field. A key added to the table is covered without a change
// here, provided the values below suit its range.
TEST_F(DentalJobFile, WrittenJobReadsBackEveryKeyedField) {
    // Every keyed field gets a value of its own that the range rules accept.
    TDentalJobParams job = FactoryDentalJob();
    int n = 0;
    for (const TDentalJobKey& k : kDentalJobKeys) {
        u8* p = reinterpret_cast<u8*>(&job) + k.offset;
        ++n;
        switch (k.type) {
            case TDentalFieldType::Str: {
                // Two blanks in front and two inside: the reader drops the leading ones and must
                // keep the inner ones. The number makes each text different, so swapped keys are
                // noticed.
                const ShortStr s("  keeps inner  blanks " + std::to_string(n));
                std::memcpy(p, &s, sizeof s);
                break;
            }
            case TDentalFieldType::F32: {
                // Cell sizes run from 0.005 to 0.25, other values grow with n: n = 3 gives 0.875,
                // or -0.875 where any value is allowed. All are multiples of 0.005 or 0.125, so
                // four decimals are enough to write them.
                f32 v = k.range == TDentalRange::CellSize ? 0.005f * f32(n % 50 + 1) : 0.25f * f32(n) + 0.125f;
                if (k.range == TDentalRange::Any && n % 3 == 0) v = -v;
                std::memcpy(p, &v, 4);
                break;
            }
            case TDentalFieldType::I16: {
                // Unrestricted integers are negative, n = 10 giving -70, which tests the sign as
                // well. The restricted kinds would refuse such values and get an accepted one
                // below.
                i16 v = i16(-n * 7);
                if (k.range == TDentalRange::ToolSlot) v = i16(n);
                if (k.range == TDentalRange::Choice3) v = 3;
                if (k.range == TDentalRange::BlankNumber) v = 6;
                if (k.range == TDentalRange::BlankForm) v = 2;
                std::memcpy(p, &v, 2);
                break;
            }
            case TDentalFieldType::Bool: *p = 1; break;
        }
    }
    TDentalJobParams back = FactoryDentalJob();
    // These fields have no key in the file. They get values unlike the factory job's, so a reader
    // that reset or overwrote them would be caught.
    back.PATNAME = "kept";
    back.TURNSTEP = 7.5f;
    back.CONNSEGS = 12;
    back.RMSKA.min.kind = 1;
    const std::string before = JobBytes(back);
    // Five bytes stand behind the end marker where the tool block would begin; consumed has to
    // stop just before them, since the tools are read from that point.
    const std::string text = DentalJobText(job) + "TOOLS";
    const TDentalJobRead r = ParseDentalJobText(text, back);
    EXPECT_TRUE(r.endMarker);
    EXPECT_EQ(r.refused, 0);
    EXPECT_EQ(r.consumed, text.size() - 5);
    for (const TDentalJobKey& k : kDentalJobKeys) {
        // A string field takes 256 bytes, one for the length and up to 255 for the text.
        const int size = k.type == TDentalFieldType::Str ? 256 : k.type == TDentalFieldType::F32 ? 4
                         : k.type == TDentalFieldType::I16 ? 2 : 1;
        std::string want(reinterpret_cast<const char*>(&job) + k.offset, std::size_t(size));
        if (k.type == TDentalFieldType::Str) {
            // Leading blanks are not kept.
            ShortStr s;
            std::memcpy(&s, want.data(), sizeof s);
            // Removes the two leading blanks from the expected value. The comparison then covers
            // all 256 bytes, not just the visible text.
            s = std::string(s.View().substr(2));
            want.assign(reinterpret_cast<const char*>(&s), sizeof s);
        }
        // Rounding to four decimals moves a value by at most half of 0.0001, hence the tolerance
        // of 5e-5.
        if (k.type == TDentalFieldType::F32)  // four decimals in the file
            EXPECT_NEAR(F32At(back, k.offset), F32At(job, k.offset), 5e-5) << k.key;
        else
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&back) + k.offset, std::size_t(size)), want) << k.key;
    }
    const std::string after = JobBytes(back);
    EXPECT_EQ(after.substr(kDjPATNAME, 256), before.substr(kDjPATNAME, 256));
    // Everything from kDjFileEnd on is outside the text and must keep its bytes.
    EXPECT_EQ(after.substr(kDjFileEnd), before.substr(kDjFileEnd));
    EXPECT_EQ(+back.RMSKA.min.kind, 1) << "the kind bytes of points are not in the file";
}

// Each case reads a short text into a fresh factory job and checks the end marker, the number of
// refused values and the fields. A key fills nine characters and its value may follow directly, as
// in QDMATX___abc. An unreadable number counts as 0, and whether that is refused depends on the
// field: MATX keeps 90.4, while VFRSCHS becomes 0.
TEST_F(DentalJobFile, ReaderCases) {
    const TDentalJobParams start = FactoryDentalJob();
    struct Case {
        std::string text;
        bool marker;
        int refused;
        void (*check)(const TDentalJobParams&);
    } cases[] = {
        {"QDBLANKNR  -1\r\nQDTXTENDE\r\n", true, 0, [](const TDentalJobParams& j) { EXPECT_EQ(+j.BLANKNR, -1); }},
        {"QDBLANKNR  3\r\nQDTXTENDE\r\n", true, 0, [](const TDentalJobParams& j) { EXPECT_EQ(+j.BLANKNR, 3); }},
        {"QDFREIREC  2\r\nQDTXTENDE\r\n", true, 0, [](const TDentalJobParams& j) { EXPECT_EQ(+j.FREIREC, 0); }},
        {"QDFREIREC  1\r\nQDTXTENDE\r\n", true, 0, [](const TDentalJobParams& j) { EXPECT_EQ(+j.FREIREC, 1); }},
        // Letters give 0, which a blank size may not be: the size is kept.
        {"QDMATX___abc\r\nQDTXTENDE\r\n", true, 1, [](const TDentalJobParams& j) { EXPECT_EQ(+j.MATX, 90.4f); }},
        {"QDVFRSCHSabc\r\nQDTXTENDE\r\n", true, 0, [](const TDentalJobParams& j) { EXPECT_EQ(+j.VFRSCHS, 0.0f); }},
        {"QDSTLNAME    crown.stl\r\nQDTXTENDE\r\n", true, 0,
         [](const TDentalJobParams& j) { EXPECT_EQ(j.STLNAME.Str(), "crown.stl"); }},
        {"QDSTLNAME " + std::string(300, 'a') + "\r\nQDTXTENDE\r\n", true, 0,
         [](const TDentalJobParams& j) { EXPECT_EQ(j.STLNAME.Str(), std::string(255, 'a')); }},
        // A name of full length comes back whole.
        {DentalJobText([] {
             TDentalJobParams j = FactoryDentalJob();
             j.GRENZKO = std::string(255, 'b');
             return j;
         }()),
         true, 0, [](const TDentalJobParams& j) { EXPECT_EQ(j.GRENZKO.Str(), std::string(255, 'b')); }},
        // Three keys change three fields; lines with LF alone read as well.
        {"QDMATY___   50.5\nQDVFRU000  12\nQDGRKOAUT  -7\nQDTXTENDE\n", true, 0,
         [](const TDentalJobParams& j) {
             EXPECT_EQ(+j.MATY, 50.5f);
             EXPECT_EQ(+j.VFRU000, 12.0f);
             EXPECT_EQ(+j.GRKOAUT, -7);
             // The expected job is the factory one with just these three fields set, so the byte
             // comparison proves that no other field moved.
             TDentalJobParams t = FactoryDentalJob();
             t.MATY = 50.5f;
             t.VFRU000 = 12.0f;
             t.GRKOAUT = -7;
             EXPECT_EQ(JobBytes(j), JobBytes(t));
         }},
        // Numbers that are no finite decimal number give 0.
        {"QDVFRSCHS nan\r\nQDVFREINW inf\r\nQDVFRAUSZ 1e40\r\nQDFREIGRZ 0x10\r\nQDFREISCH -0\r\nQDTXTENDE\r\n", true, 0,
         [](const TDentalJobParams& j) {
             // 1e40 is beyond the largest f32, about 3.4e38, and so counts as no finite number;
             // 0x10 is not read as hexadecimal 16.
             EXPECT_EQ(+j.VFRSCHS, 0.0f);
             EXPECT_EQ(+j.VFREINW, 0.0f);
             EXPECT_EQ(+j.VFRAUSZ, 0.0f);
             EXPECT_EQ(+j.FREIGRZ, 0.0f);
             EXPECT_EQ(+j.FREISCH, 0.0f);
         }},
        // Faults keep the field: cell sizes, slots, choices, blank numbers and forms, sizes.
        {"QDRELVAUF 0\r\nQDRELSAUF 1e-9\r\nQDVFRWZNR  250\r\nQDSCHWZNR  70000\r\nQDFSCWZNR  -1\r\n"
         "QDVVERFAH  4\r\nQDBLANKNR  7\r\nQDBLFORM3  3\r\nQDMATSKAX -5\r\nQDRANDXY_ 0\r\nQDMATZ___ nan\r\n"
         "QDMSTAER1 -1\r\nQDTXTENDE\r\n",
         true, 12, [](const TDentalJobParams& j) { EXPECT_EQ(JobBytes(j), JobBytes(FactoryDentalJob())); }},
        // Values a dialog would not offer but that do no harm are kept.
        {"QDMATX___ 1200\r\nQDMATSKAX 2.5\r\nQDMSTAER3 0\r\nQDVFRAPPR  70000\r\nQDTXTENDE\r\n", true, 0,
         [](const TDentalJobParams& j) {
             EXPECT_EQ(+j.MATX, 1200.0f);
             EXPECT_EQ(+j.MATSKAX, 2.5f);
             EXPECT_EQ(+j.MSTAER[2], 0.0f);
             // 70000 - 65536 = 4464 is what remains in 16 bits. The value is not refused here,
             // unlike the same number given for a tool slot.
             EXPECT_EQ(+j.VFRAPPR, i16(70000 - 65536)) << "stored in 16 bits";
         }},
        // Keys that match none, non-ASCII keys, and no end marker.
        {"QDNOSUCH_  1\r\n\xC4\xD6\xDC\xFF\x80QDXX  5\r\nQDMATY___ 10\r\n", false, 0,
         [](const TDentalJobParams& j) { EXPECT_EQ(+j.MATY, 10.0f); }},
        {"", false, 0, [](const TDentalJobParams& j) { EXPECT_EQ(JobBytes(j), JobBytes(FactoryDentalJob())); }},
        {"QDMATY___ 33", false, 0, [](const TDentalJobParams& j) { EXPECT_EQ(+j.MATY, 33.0f); }},
    };
    for (const Case& c : cases) {
        // Some texts hold a whole job file, so the trace shows only the first 60 characters.
        SCOPED_TRACE(c.text.substr(0, 60));
        TDentalJobParams job = start;
        const TDentalJobRead r = ParseDentalJobText(c.text, job);
        EXPECT_EQ(r.endMarker, c.marker);
        EXPECT_EQ(r.refused, c.refused);
        c.check(job);
    }
}

// A full round trip: save the job and six tools, replace the tools, load, and expect job, record
// 75 and tool table as they were at saving.
TEST_F(DentalJobFile, SavedJobLoadsBackByteForByte) {
    TDentalJobParams job = FactoryDentalJob();
    job.STLNAME = "Krone.STL";
    job.MATX = 40.0f;
    job.BLFORM[0] = 2;
    job.RMSKA.max.value = 7.25f;
    for (int slot = 0; slot < kDentalToolCount; ++slot) {
        TToolRecord t = Tool(slot);
        t.Nam = "tool " + std::to_string(slot);
        t.FrK = 0.25f * f32(slot + 1);
        t.WSt = u16(slot + 1);
        PutTool(t, slot);
    }
    // Snapshots are taken before saving, while the default job is still in record 75; the changed
    // job exists only in the working copy.
    const std::string tools = Table(), record = Record75();
    const std::string name = SysName("QDental\\Saved.PAT");
    ASSERT_TRUE(SaveDentalJobTo(name, job));
    EXPECT_EQ(Record75(), record) << "saving does not touch record 75";

    // Another job and other tools in place; the load puts them back.
    for (int slot = 0; slot < kDentalToolCount; ++slot) {
        TToolRecord t = Tool(slot);
        t.Nam = "other";
        PutTool(t, slot);
    }
    TDentalJobParams loaded = FactoryDentalJob();
    const TDentalJobLoadResult r = LoadDentalJobFrom(name, loaded);
    EXPECT_EQ(r.state, TDentalJobLoad::Loaded);
    EXPECT_EQ(r.toolsTaken, kDentalToolCount);
    // Loading enters the file's name in PATNAME, so the expected job needs it too before the bytes
    // can match.
    job.PATNAME = name;
    EXPECT_EQ(JobBytes(loaded), JobBytes(job));
    // The load itself stores the job; no separate write to record 75 is made here.
    EXPECT_EQ(Record75(), JobBytes(job));
    EXPECT_EQ(Table(), tools);
}

// Tools are judged one by one when the block is complete, but a block that is cut short refuses
// the whole file, keys included.
TEST_F(DentalJobFile, ToolBlockTakesOnlyWholeSoundRecords) {
    TDentalJobParams job = FactoryDentalJob();
    // Eight slots are named although the file carries six: 6 and 7 must keep their "slot" names in
    // every case.
    for (int slot = 0; slot < 8; ++slot) {
        TToolRecord t = Tool(slot);
        t.Nam = "slot " + std::to_string(slot);
        t.WSt = 1;
        PutTool(t, slot);
    }
    const std::string table = Table();
    std::string block(std::size_t(kDentalToolBlockSize), '\0');
    for (int slot = 0; slot < kDentalToolCount; ++slot) {
        TToolRecord t = Tool(slot);
        t.Nam = "file " + std::to_string(slot);
        std::memcpy(&block[std::size_t(slot) * sizeof t], &t, sizeof t);
    }
    // Slot 1's name length runs past its field, slot 4 holds no number.
    block[140 + 1] = char(200);
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // 4 * 140 + 58 = 618 is the start of a number in slot 4's record.
    std::memcpy(&block[4 * 140 + 58], &nan, 4);
    const std::string text = DentalJobText(job);
    struct Case {
        // The full block is 6 * 140 = 840 bytes; 139 is one byte short of a single record.
        std::size_t toolBytes;
        std::vector<int> taken;
        std::vector<int> kept;
        TDentalJobLoad state;
    } cases[] = {
        {840, {0, 2, 3, 5}, {1, 4}, TDentalJobLoad::Loaded},
        // Cut inside the tool block (at 90 % and 75 % of it, and within its
        // first record): refused whole, no slot changes.
        {756, {}, {}, TDentalJobLoad::ToolsCut},
        {630, {}, {}, TDentalJobLoad::ToolsCut},
        {139, {}, {}, TDentalJobLoad::ToolsCut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toolBytes);
        // The first case changes job and tools, so both records are put back before each load.
        WriteDentalJobRecord(FactoryDentalJob());
        WriteParamRecord(kToolTableRecord, table.data(), kToolTableSize);
        const std::string record = Record75();
        const std::string bytes = text + block.substr(0, c.toolBytes);
        WriteAll(RunPath("T.PAT"), bytes);
        test::DentalBoxRecorder boxes;
        TDentalJobParams loaded = job;
        // The file holds the factory size, so 77 surviving shows that a refused load left the
        // working job alone.
        loaded.MATX = 77.0f;
        const TDentalJobLoadResult r = LoadDentalJobFrom(SysName("T.PAT"), loaded);
        EXPECT_EQ(r.state, c.state);
        EXPECT_EQ(r.toolsKept, c.kept);
        EXPECT_EQ(r.toolsTaken, int(c.taken.size()));
        for (int slot = 0; slot < 8; ++slot) {
            const bool taken = std::find(c.taken.begin(), c.taken.end(), slot) != c.taken.end();
            EXPECT_EQ(Tool(slot).Nam.Str(), (taken ? "file " : "slot ") + std::to_string(slot)) << slot;
        }
        if (c.state != TDentalJobLoad::Loaded) {
            // Nothing of the keys either: the job and record 75 as they were.
            EXPECT_EQ(+loaded.MATX, 77.0f);
            EXPECT_EQ(Record75(), record);
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_NE(boxes.boxes[0].find(MessageText(kMsgDentalJobIncomplete, -39)), std::string::npos);
            continue;
        }
        // A loaded file raises one box if a slot was kept and none if all six tools were taken.
        EXPECT_EQ(boxes.boxes.size(), c.kept.empty() ? 0u : 1u);
    }
}

// Files refused as too short or without an end marker must leave record 75, the tool table and the
// working job byte for byte, and raise exactly one box. The limit is the tool block's size: 839
// bytes are too short, while 840 pass that check and fail on the marker. For the case without a
// marker, the last 11 bytes (nine of key, CR and LF) are cut off and filler keeps the file long
// enough.
TEST_F(DentalJobFile, HostileFilesLeaveRecordAndToolsAlone) {
    // The stored job differs from the factory job in the files, so a value taken over by mistake
    // would be visible.
    TDentalJobParams job = FactoryDentalJob();
    job.MATX = 55.0f;
    WriteDentalJobRecord(job);
    const std::string record = Record75(), table = Table();
    const std::string good = DentalJobText(FactoryDentalJob());
    struct Case {
        const char* what;
        std::string bytes;
        TDentalJobLoad state;
    } cases[] = {
        {"empty", "", TDentalJobLoad::TooShort},
        {"839 bytes", good.substr(0, 839), TDentalJobLoad::TooShort},
        {"840 bytes of garbage", std::string(840, '\xA7'), TDentalJobLoad::NoEndMarker},
        {"no end marker", good.substr(0, good.size() - 11) + std::string(900, 'x'), TDentalJobLoad::NoEndMarker},
        {"one long line", std::string(5000, 'Q'), TDentalJobLoad::NoEndMarker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(RunPath("H.PAT"), c.bytes);
        test::DentalBoxRecorder boxes;
        TDentalJobParams working = job;
        const TDentalJobLoadResult r = LoadDentalJobFrom(SysName("H.PAT"), working);
        EXPECT_EQ(r.state, c.state);
        EXPECT_EQ(Record75(), record);
        EXPECT_EQ(Table(), table);
        EXPECT_EQ(JobBytes(working), JobBytes(job));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_NE(boxes.boxes[0].find(MessageText(kMsgDentalJobIncomplete, -39)), std::string::npos);
    }
}

TEST_F(DentalJobFile, RefusedValuesAreCountedInTheWorkLog) {
    // The log starts empty, so the exact comparison below sees only what this load wrote.
    WriteAll(RunPath("QDental/ARBEIREC.TXT"), "");
    WriteAll(RunPath("R.PAT"),
             "QDRELVAUF 0\r\nQDVFRWZNR  250\r\nQDMATY___ 12\r\nQDTXTENDE\r\n" + std::string(840, '\0'));
    test::DentalBoxRecorder boxes;
    TDentalJobParams job = FactoryDentalJob();
    const TDentalJobLoadResult r = LoadDentalJobFrom(SysName("R.PAT"), job);
    // The cell size 0 and the tool slot 250 are refused; MATY 12 between the same markers is
    // accepted, so refusals do not stop the rest of the file.
    EXPECT_EQ(r.refusedValues, 2);
    EXPECT_EQ(+job.MATY, 12.0f);
    EXPECT_EQ(+job.RELVAUF, 0.05f);
    EXPECT_EQ(ReadAll(RunPath("QDental/ARBEIREC.TXT")), "Werte verworfen = 2\r\n");
    // Six records of zeros are no tools: every slot kept and named.
    EXPECT_EQ(r.toolsKept, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// An incomplete slot is filled completely, including fields that are not arguments, such as Off,
// SnR and the colour, which follows the slot number. A complete slot is left untouched.
TEST_F(DentalJobFile, DefaultToolFillsOnlyAnIncompleteSlot) {
    TToolRecord empty{};
    PutTool(empty, 2);
    SetDefaultDentalTool(2, "Feinschlicht.", 40000, 0.4f, 0.6f, 0.6f, 3);
    const TToolRecord t = Tool(2);
    EXPECT_EQ(t.Nam.Str(), "Feinschlicht.");
    EXPECT_EQ(+t.FrK, 0.4f);
    EXPECT_EQ(+t.Spd, 40000.0f);
    EXPECT_EQ(+t.WSt, 3);
    EXPECT_EQ(+t.VXY, 0.6f);
    EXPECT_EQ(+t.EVZ, 0.6f);
    EXPECT_EQ(+t.FEt, 0.0f);
    EXPECT_EQ(+t.Off, 1.0f);
    EXPECT_EQ(+t.SnR, 1.5f);
    EXPECT_EQ(+t.colour, LayerColor(2));

    // Name, cutter, feeds and station are set, so nothing is lacking. The call then passes
    // different values for all of them, and the table must not change by a byte.
    TToolRecord complete = Tool(7);
    complete.Nam = "mine";
    complete.FrS = 0.1f;
    complete.VXY = 1;
    complete.EVZ = 1;
    complete.WSt = 9;
    PutTool(complete, 7);
    const std::string before = Table();
    SetDefaultDentalTool(7, "Vorfr\xe4sen", 30000, 1.5f, 0.9f, 0.3f, 1);
    EXPECT_EQ(Table(), before);
}

// Stores a job with faulting values and six blank tools, then expects the preparation to repair
// only what is faulty: 0.0 and NaN return to 0.05 and 90.4, slot 250 becomes 0, and the large but
// harmless 1200 stays.
TEST_F(DentalJobFile, PreparationRepairsFaultsAndFillsTheTools) {
    TDentalJobParams job = FactoryDentalJob();
    job.RELVAUF = 0.0f;
    job.MATX = std::numeric_limits<f32>::quiet_NaN();
    job.VFRWZNR = 250;
    job.MATY = 1200.0f;  // no fault
    // The kind bytes of points are not in the job file, but the preparation sets them back to 0.
    job.RMORG.min.kind = 1;
    job.RMSKA.min.kind = 1;
    job.STLNAME = "";
    job.GRENZKO = "old.kon";
    WriteDentalJobRecord(job);
    for (int slot = 0; slot < kDentalToolCount; ++slot) PutTool(TToolRecord{}, slot);
    // With this file in the module folder, STLNAME must come back as the folder followed by
    // Krone.STL.
    WriteAll(RunPath("QDental/Krone.STL"), "solid x\nendsolid x\n");
    TDentalJobParams working;
    PrepareDentalJob(working);
    EXPECT_EQ(+working.RELVAUF, 0.05f);
    EXPECT_EQ(+working.MATX, 90.4f);
    EXPECT_EQ(+working.VFRWZNR, 0);
    EXPECT_EQ(+working.MATY, 1200.0f);
    EXPECT_EQ(+working.RMORG.min.kind, 0);
    EXPECT_EQ(+working.RMSKA.min.kind, 0);
    EXPECT_EQ(working.STLNAME.Str(), DentalModuleFolder() + "Krone.STL");
    EXPECT_EQ(working.GRENZKO.Str(), "");
    // \xe4 is a single byte in the tool names; the escape ends at the s, which is no hexadecimal
    // digit. A following letter from a to f would be drawn into it.
    const char* names[] = {"Vorfr\xe4sen", "Schlichten", "Feinschlicht.", "Vorfr\xe4sen 1", "Schlichten 1",
                           "Feinschlicht."};
    // Stations do not simply count up with the slots: slot 3 shares station 2 with slot 1.
    const u16 stations[] = {1, 2, 3, 2, 5, 6};
    for (int slot = 0; slot < kDentalToolCount; ++slot) {
        EXPECT_EQ(Tool(slot).Nam.Str(), names[slot]) << slot;
        EXPECT_EQ(+Tool(slot).WSt, stations[slot]) << slot;
        EXPECT_EQ(ToolMissingFields(Tool(slot), 30), 0) << slot;
    }
}

// Only a switch of 1 turns scaling off and gives 1.0; both 2 and 0 use the stored factors. Each
// axis has its own factor, so a mixed-up axis would fail.
TEST_F(DentalJobFile, ScaleFactorsFollowTheSwitch) {
    TDentalJobParams job = FactoryDentalJob();
    job.MATSKAX = 1.1f;
    job.MATSKAY = 1.2f;
    job.MATSKAZ = 1.3f;
    for (i16 sw : {i16(1), i16(2), i16(0)}) {
        job.MATSKAR = sw;
        EXPECT_EQ(ScaleFactorX(job), sw == 1 ? 1.0f : 1.1f);
        EXPECT_EQ(ScaleFactorY(job), sw == 1 ? 1.0f : 1.2f);
        EXPECT_EQ(ScaleFactorZ(job), sw == 1 ? 1.0f : 1.3f);
    }
}

}  // namespace
}  // namespace quor
