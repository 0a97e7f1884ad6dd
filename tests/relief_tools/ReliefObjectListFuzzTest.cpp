// The object list over damaged files: mutated object layers and property
// stores read into the list window and its rows at every index, and damaged
// cached layers in the preview. Nothing reads outside a file (the sanitizer
// build watches), every index lands in the list, and a bad cache draws no
// preview.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/files/LayerFiles.h"
#include "relief_tools/ReliefObjectBrowserCommands.h"
#include "relief_tools/ReliefObjectList.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "support/FuzzMutation.h"
#include "support/Headless.h"

namespace quor {
namespace {

class ReliefObjectListFuzz : public test::HeadlessTest {};

TEST_F(ReliefObjectListFuzz, MutatedLayersStoresAndCachesListWithoutHarm) {
    const std::string objects = ReliefObjectLayerFile;
    ReliefObjectLayerFile = LayerTmpName(3);
    std::vector<TVectorRecord> seed = test::Square(2, 2, 6, -1001);
    for (const TVectorRecord& r : test::Square(4, 4, 6, -1002)) seed.push_back(r);
    seed.push_back(test::Rec(10, 5, 5, -10000));
    for (const TVectorRecord& r : test::Square(12, 12, 3)) seed.push_back(r);
    for (const TVectorRecord& r : test::Square(8, 8, 6, -1003)) seed.push_back(r);
    const std::string layerSeed = test::RecordBytes(seed);
    const std::string storeSeed = "#000001\r\nKOZYLI \"C:\\A\\B.PRF\" 2 0 0 0 0 4\r\n#000002\r\nLINIEA 1 2 3 4 5 6 7\r\n"
                                  "#000003\r\nSCULPT 1 \"X.QRL\" 2 3 4 5 6 7 8 9 10 11 12 13 132\r\n";
    const std::string cacheSeed = test::ReliefFileBytes(test::ObjectReliefSpec(), std::vector<i16>(1600, 7));
    std::mt19937 rng(20261216);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 60);
    for (int k = 0; k < cases; ++k) {
        std::string layer = layerSeed, store = storeSeed;
        for (int r = 0, n = 1 + int(rng() % 3); r < n; ++r) layer = test::MutateOutsideBytes(layer, rng);
        if (rng() % 2) store = test::MutateOutsideBytes(store, rng, 1);
        WriteAll(RunPath("Layer3.TMP"), layer);
        WriteAll(RunPath("EIGENSCH.TMP"), store);
        const i32 count = CountObjectStarts(LayerTmpName(3));
        for (const i32 index : {-5, 0, 1, 2, 7, 1000}) {
            const TObjectWindow w = LoadObjectWindow(LayerTmpName(3), index);
            ASSERT_EQ(w.count, count);
            if (count == 0) {
                EXPECT_EQ(w.position, -1);
                continue;
            }
            ASSERT_GE(w.index, 0);
            ASSERT_LT(w.index, count);
            EXPECT_EQ(ObjectIndexAt(LayerTmpName(3), w.position), w.index);
            for (const TVectorRecord& e : w.entries)
                if (e.kind != kNoObjectEntry) {
                    EXPECT_LE(DescribeReliefObject(e.value).text.size(), 50u);
                }
        }
        // The preview of a damaged cache: a key ends it when it draws at all.
        WriteAll(RunPath("RO000001.TMR"), test::MutateOutsideBytes(cacheSeed, rng));
        WriteAll(RunPath("Layer3.TMP"), layerSeed);
        Script("key Esc\nkey Esc\n");
        PreviewObjectLayer(0);
    }
    ReliefObjectLayerFile = objects;
}

}  // namespace
}  // namespace quor
