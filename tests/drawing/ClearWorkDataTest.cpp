// Clearing the work data: each flag alone and all of them, with the tool
// reset setting off and on. Every work file and parameter record the flag
// does not name must come out unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "drawing/CamEditData.h"
#include "drawing/ClearWorkData.h"
#include "drawing/TransformMemory.h"
#include "drawing/UndoStore.h"
#include "DrawingFixture.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

// Lists the files of all flags together with Other.TMP and HS07.TMP, which no flag names, so a
// clear that reaches too far shows up. The numbered families run to 15 to match the LayerCount set
// in SetUp.
std::vector<std::string> WorkFiles() {
    std::vector<std::string> files = {"EIGENSCH.TMP", "VekAR1.TMP",  "RAHMEN.TMP",   "TM_TDP.TMP", "RELAR0.TMR",
                                      "RELAR1.TMR",   "RELAR0.BAK",  "RELAR1.BAK",   "Hintergr.TMH", "VekArZw.TMP",
                                      "Scan0.TMP",    "RCStege.TMP", "CAMEdDB.TMP",  "CAMEdQDat017.TMP",
                                      "ROSICH.TMR",   "RO3.TMR",     "Other.TMP",    "HS07.TMP"};
    for (int n = 0; n <= 15; ++n) files.push_back("Layer" + std::to_string(n) + ".TMP");
    for (int n = 0; n <= 15; ++n) files.push_back("WLayer" + std::to_string(n) + ".TMP");
    for (int n = 0; n <= 15; ++n) files.push_back("PLayer" + std::to_string(n) + ".TMP");
    return files;
}

// What a flag does to the files: emptied or erased.
struct Effect {
    // An emptied file must still exist with no bytes in it, an erased one must be gone; the test
    // treats the two as different results.
    std::set<std::string> emptied, erased;
    std::set<int> records;  // parameter records it changes
};

// The expected result of each flag, written out by hand so that it doesn't lean on the function
// under test. The undo flag falls to the default with no files or records, as its effect is
// checked on the undo stack instead.
Effect EffectOf(u16 flag, bool toolReset) {
    Effect e;
    auto range = [](const char* family, int last) {
        std::set<std::string> s;
        for (int n = 0; n <= last; ++n) s.insert(std::string(family) + std::to_string(n) + ".TMP");
        return s;
    };
    switch (flag) {
    case kClearCrossingMarks: e.records = {37}; break;
    case kClearLayers:
        e.emptied = range("Layer", 15);
        e.emptied.insert({"RCStege.TMP", "CAMEdDB.TMP"});
        // ROSICH.TMR and RO3.TMR are listed under the relief flag as well: either flag alone has
        // to erase them.
        e.erased = {"CAMEdQDat017.TMP", "ROSICH.TMR", "RO3.TMR"};
        e.records = {21};
        break;
    case kClearProperties: e.emptied = {"EIGENSCH.TMP"}; break;
    case kClearSelection: e.emptied = {"VekAR1.TMP"}; break;
    case kClearHelpLines: e.records = {1, 44}; break;
    case kClearFrame:
        e.emptied = {"RAHMEN.TMP"};
        e.records = {3};
        break;
    case kClearWLayers: e.emptied = range("WLayer", 15); break;
    case kClearPLayers: e.erased = range("PLayer", 15); break;
    case kClearPathData: e.erased = {"TM_TDP.TMP"}; break;
    case kClearRelief:
        e.emptied = {"RELAR0.TMR", "VekArZw.TMP"};
        e.erased = {"RELAR1.TMR", "RELAR0.BAK", "RELAR1.BAK", "Hintergr.TMH", "ROSICH.TMR", "RO3.TMR"};
        e.records = {58};
        break;
    case kClearScanData:
        e.emptied = {"Scan0.TMP"};
        e.records = {8};
        break;
    case kClearToolTable:
        // Without the setting the tool flag leaves the expectation empty, so the test then demands
        // that the tool table stays as it was.
        if (toolReset) e.records = {15};
        break;
    default: break;
    }
    return e;
}

class ClearWorkDataTable : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        ApplyParamsToGlobals();
        LayerCount = 15;
    }

    // Work files with data, parameter records off their defaults, an undo
    // level and a changed transform memory.
    void Fill(bool toolReset) {
        // Every file gets data, since a file that was empty beforehand could not show whether it
        // had been emptied.
        for (const std::string& f : WorkFiles()) WriteAll(RunPath(f), Pack(Contour(2, 1.0f)));
        // The files were written directly, so the counts are taken again here; otherwise the later
        // check for zero counts could pass without any clearing.
        for (int n = 0; n <= LayerCount; ++n) CountLayerRecordsOf(n);
        // Writes a single byte straight into a record. Each record a flag should change must first
        // differ from its cleared state, or the comparison before and after would find no change.
        auto poke = [](int record, int offset, u8 v) { ParamBlock[ParamRecordOffset(record) + offset] = v; };
        poke(37, 0, 1);
        poke(21, 25, 7);
        poke(1, 0, 0x11);
        poke(44, 0, 0x11);
        poke(3, 14, 1);
        LayoutLimits.min.kind = 1;
        poke(58, 3, 0x11);
        poke(8, 0, 0x77);
        poke(15, 3, 0x41);  // a tool's name
        poke(80, 0, 0x33);
        poke(26, 0, 4);
        const u8 setting = ParamBlock[ParamRecordOffset(0) + kToolResetSettingByte];
        // Switches only the lowest bit and keeps the others: a setting of 6 becomes 7 with the
        // reset and stays 6 without it.
        ParamBlock[ParamRecordOffset(0) + kToolResetSettingByte] = u8(toolReset ? setting | 1 : setting & ~1);
        TransformMemory.mode = 9;
        AllocUndoStacks();
        // Leaves one undo level on the stack, so that a size of 0 afterwards can only come from
        // the clearing.
        ASSERT_TRUE(SaveUndoState(kUndoCurrentLayer));
    }

    std::map<std::string, std::string> Files() {
        std::map<std::string, std::string> m;
        // A missing file gets a marker text and an emptied one an empty string, so one comparison
        // of strings tells kept, emptied and erased apart.
        for (const std::string& f : WorkFiles())
            m[f] = Exists(RunPath(f)) ? ReadAll(RunPath(f)) : std::string("<erased>");
        return m;
    }

    std::string Record(int n) {
        return std::string(reinterpret_cast<const char*>(ParamBlock + ParamRecordOffset(n)),
                           std::size_t(ParamRecordSize(n)));
    }
};

TEST_F(ClearWorkDataTable, EachFlagClearsItsPartAndNothingElse) {
    // The setting bit matters to the tool flag only (and to 0xFFFF below).
    std::vector<std::pair<u16, bool>> rows;
    // Bits 0 to 13 give the single flags 1 to 8192. The tool flag appears once more below with the
    // setting on, which makes 15 rows.
    for (int b = 0; b < 14; ++b) rows.push_back({u16(1 << b), false});
    rows.push_back({kClearToolTable, true});
    for (const auto& [flag, toolReset] : rows) {
        {
            SCOPED_TRACE("flag " + std::to_string(flag) + (toolReset ? " with" : " without") + " tool reset");
            // The call in the row before has cleared part of the data, so everything is filled
            // afresh and the snapshots are taken only after that.
            Fill(toolReset);
            const auto before = Files();
            std::map<int, std::string> records;
            for (int n = 0; n <= 83; ++n) records[n] = Record(n);
            const TTransformMemory memory = TransformMemory;

            ClearWorkFiles(flag);

            const Effect e = EffectOf(flag, toolReset);
            const auto after = Files();
            for (const auto& [name, bytes] : after) {
                if (e.erased.count(name)) {
                    EXPECT_EQ(bytes, "<erased>") << name;
                } else if (e.emptied.count(name)) {
                    EXPECT_EQ(bytes, "") << name;
                } else {
                    EXPECT_EQ(bytes, before.at(name)) << name << " changed";
                }
            }
            std::set<int> changed = e.records;
            changed.insert({26, 80});  // the document name and the layer CAM settings, always
            // Two directions are checked: a record outside the set must be unchanged, and each
            // record of the flag must really differ. Record 80 is merely allowed to change, while
            // 26 has to end as 256 zero bytes.
            for (int n = 0; n <= 83; ++n) EXPECT_TRUE(changed.count(n) || Record(n) == records[n]) << "record " << n;
            for (int n : e.records) EXPECT_NE(Record(n), records[n]) << "record " << n;
            EXPECT_EQ(Record(26), std::string(256, '\0'));

            const bool layers = flag == kClearLayers;
            // Compares two truth values: the mode set to 9 must survive every flag except the
            // layer flag, which has to change it.
            EXPECT_EQ(TransformMemory.mode == memory.mode, !layers);
            EXPECT_EQ(UndoStack[0].size == 0, flag == kClearUndo) << "fresh undo stacks";
            if (flag == kClearFrame) {
                EXPECT_EQ(LayoutLimits.min.kind, 0);
            }
            if (flag == kClearRelief) {
                // The first four bytes of record 58 hold a float. Fill altered its fourth byte, so
                // 50 can only be read here if the clearing wrote the value again.
                f32 h = 0;
                std::memcpy(&h, ParamBlock + ParamRecordOffset(58), 4);
                EXPECT_EQ(h, 50.0f);
            }
            // The flag is part of the loop condition, so for other flags the body doesn't run and
            // the counts are not looked at.
            for (int n = 0; layers && n <= LayerCount; ++n) EXPECT_EQ(LayerRecordCounts[n], 0);
            EXPECT_TRUE(Exists(RunPath("QUOR.PAR"))) << "the settings were saved";
        }
    }
}

TEST_F(ClearWorkDataTable, EverythingAtOnceAndNothingForZero) {
    for (bool toolReset : {false, true}) {
        Fill(toolReset);
        // Taken after Fill, so it holds the altered tool name. With the setting bit the record
        // must differ from this, and without it the record must be equal.
        const std::string tools = Record(15);
        ClearWorkFiles(kClearEverything);
        for (int n = 0; n <= 15; ++n) {
            EXPECT_EQ(ReadAll(RunPath("Layer" + std::to_string(n) + ".TMP")), "");
            EXPECT_EQ(ReadAll(RunPath("WLayer" + std::to_string(n) + ".TMP")), "");
            EXPECT_FALSE(Exists(RunPath("PLayer" + std::to_string(n) + ".TMP")));
        }
        for (const char* f : {"EIGENSCH.TMP", "VekAR1.TMP", "RAHMEN.TMP", "Scan0.TMP", "VekArZw.TMP", "CAMEdDB.TMP"})
            EXPECT_EQ(ReadAll(RunPath(f)), "") << f;
        for (const char* f : {"TM_TDP.TMP", "CAMEdQDat017.TMP", "RELAR1.TMR", "ROSICH.TMR"})
            EXPECT_FALSE(Exists(RunPath(f))) << f;
        EXPECT_EQ(ReadAll(RunPath("Other.TMP")), Pack(Contour(2, 1.0f)));
        EXPECT_EQ(Record(15) == tools, !toolReset) << "the tool table is reset only with the setting bit";
    }

    Fill(false);
    const auto before = Files();
    const std::string names = Record(26);
    // The calls above have written this file. It is removed first, so that its absence at the end
    // shows that a flag value of 0 doesn't even save the settings.
    std::remove(RunPath("QUOR.PAR").c_str());
    ClearWorkFiles(0);
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(Record(26), names);
    EXPECT_FALSE(Exists(RunPath("QUOR.PAR")));
}

}  // namespace
}  // namespace quor::test
