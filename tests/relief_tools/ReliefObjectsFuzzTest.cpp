// The object list and the rebuild over damaged files: mutated object layers
// (bit flips, cut records, values that are no number, stray kinds and tags,
// appended bytes) and mutated property stores. The reader takes whole
// records only and always comes to the end; the rebuild gives defaults or
// recomputes and never reads outside a file (the sanitizer build watches).
// QUOR_RELIEF_FUZZ_CASES sets the number of cases for long runs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "support/FuzzMutation.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor {
namespace {

class ReliefObjectsFuzz : public test::HeadlessTest {};

TEST_F(ReliefObjectsFuzz, MutatedLayersAndStoresRebuildWithoutHarm) {
    NewParamBlock();
    DefaultAllParams();
    const std::string objects = ReliefObjectLayerFile;
    ReliefObjectLayerFile = LayerTmpName(3);
    ClearReliefObjectTypes();
    test::RegisterDiscTool();
    std::vector<TVectorRecord> seed = test::Square(2, 2, 6, -1001);
    for (const TVectorRecord& r : test::Square(4, 4, 6, -1002)) seed.push_back(r);
    seed.push_back(test::Rec(10, 5, 5, -10000));
    seed.push_back(test::Rec(10, 9, 5));
    for (const TVectorRecord& r : test::Square(12, 12, 3)) seed.push_back(r);
    for (const TVectorRecord& r : test::Square(8, 8, 6, -1003)) seed.push_back(r);
    const std::string layerSeed = test::RecordBytes(seed);
    const std::string storeSeed = "#000001\r\nKOZYLI \"\" 2 0 0 0 0 0\r\n#000002\r\nKOZYLI \"\" 3 0 0 0 0 4\r\n"
                                  "#000003\r\nGITTER 1 2 3\r\n";
    const std::string relief = test::ReliefFileBytes(test::ObjectReliefSpec(), std::vector<i16>(1600, 0));
    std::mt19937 rng(20261217);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 60);
    test::BoxRecorder boxes(kIdYes);
    // The layer and the store through the reader and the rebuild (a cached
    // object relief, when given, is written first).
    auto rebuild = [&](const std::string& layer, const std::string& store, const std::string* cached, int k) {
        WriteAll(RunPath("Layer3.TMP"), layer);
        WriteAll(RunPath("EIGENSCH.TMP"), store);
        WriteAll(RunPath("RELAR0.TMR"), relief);
        if (cached) WriteAll(RunPath("RO000002.TMR"), *cached);
        // The reader: whole records only, always to the end.
        const i32 whole = i32(layer.size() / 13);
        i32 pos = 0, n = 0, objectsRead = 0;
        std::vector<TVectorRecord> records;
        do {
            const i32 before = pos;
            ReadObjectRecords(ReliefObjectLayerFile, pos, n, records);
            ASSERT_LE(pos, whole) << "case " << k;
            ASSERT_TRUE(n == 0 || pos > before) << "case " << k;
            objectsRead += n > 0;
        } while (n > 0 && objectsRead <= whole);
        ASSERT_EQ(pos, whole) << "case " << k;
        ASSERT_LE(objectsRead, CountObjectContours(ReliefObjectLayerFile)) << "case " << k;
        RebuildReliefFromObjects(1);
        CamError = 0;
        ReliefIoState = 0;
        ASSERT_EQ(CheckReliefFile(CurrentReliefFile), TReliefCheck::Ok) << "case " << k;
    };
    // Each seed cut at 10, 50, 75 and 90 %, with 0xFF headers and count
    // bombs (numbered from -1000 down), the other file whole.
    int edgeNumber = -1000;
    for (const bool layerDamaged : {true, false})
        for (const test::TFuzzEdgeFile& e : test::FuzzEdgeFiles(layerDamaged ? layerSeed : storeSeed)) {
            SCOPED_TRACE(e.what);
            rebuild(layerDamaged ? e.bytes : layerSeed, layerDamaged ? storeSeed : e.bytes, nullptr, edgeNumber--);
            if (HasFatalFailure()) break;
        }
    for (int k = 0; k < cases && !HasFatalFailure(); ++k) {
        std::string layer = layerSeed, store = storeSeed;
        for (int r = 0, n = 1 + int(rng() % 3); r < n; ++r) layer = test::MutateOutsideBytes(layer, rng);
        if (rng() % 2) store = test::MutateOutsideBytes(store, rng, 1);
        std::string cached;
        const bool cachedCut = rng() % 3 == 0;
        if (cachedCut) cached = relief.substr(0, std::size_t(rng() % relief.size()));
        rebuild(layer, store, cachedCut ? &cached : nullptr, k);
    }
    ReliefObjectLayerFile = objects;
    ClearReliefObjectTypes();
}

}  // namespace
}  // namespace quor
