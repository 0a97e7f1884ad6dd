// Queries over the layer files: the extent of the shown layers, record
// counts, and whether the drawing holds layer data or texts.
#include <gtest/gtest.h>

#include "drawing/LayerQueries.h"
#include "DrawingFixture.h"
#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "shell/MainLoop.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

class LayerQueries : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        LayerCount = 15;
        LayoutLimits = MakeBox(0, 0, 300, 200);
        for (int n = 0; n <= LayerCount; ++n) WriteAll(RunPath(LayerTmpName(n)), "");
        CountAllLayerRecords();
    }
};

TEST_F(LayerQueries, VisibleLayersExtent) {
    TExtent2D e;
    VisibleLayersExtent(kFamilyLayers, e);
    EXPECT_EQ(f32(e.max.x), 300.0f) << "an empty drawing gives the layout limits";
    VisibleLayersExtent(kFamilyLayers | kExtentKeepEmpty, e);
    EXPECT_EQ(f32(e.min.x), kEmptyExtentMin) << "with 0x80 the empty extent";

    WriteAll(RunPath("Layer2.TMP"), Pack({MakeRecord(11, 5, 6), MakeRecord(10, 7, 9), MakeRecord(151, 900, 900),
                                          MakeRecord(12, -1, 3, 4)}));
    WriteAll(RunPath("Layer4.TMP"), Pack({MakeRecord(11, 50, 60), MakeRecord(10, 70, 80)}));
    LayerVisible[4] = 0;
    VisibleLayersExtent(kFamilyLayers | kExtentKeepEmpty, e);
    EXPECT_EQ(f32(e.min.x), -1.0f);
    EXPECT_EQ(f32(e.min.y), 3.0f);
    EXPECT_EQ(f32(e.max.x), 7.0f) << "the colour record and the hidden layer 4 are left out";
    EXPECT_EQ(f32(e.max.y), 9.0f);

    WriteAll(RunPath("WLayer3.TMP"), Pack({MakeRecord(11, 1, 1), MakeRecord(10, 2, 2)}));
    EXPECT_EQ(CountLayerRecords(kFamilyWLayers), 2);
    CountAllLayerRecords();
    EXPECT_EQ(CountLayerRecords(kFamilyLayers), 6);
    ClearWLayerFiles();
    EXPECT_EQ(ReadAll(RunPath("WLayer3.TMP")), "");
    EXPECT_FALSE(AnyLayerHasData(kFamilyWLayers));
    EXPECT_TRUE(AnyLayerHasData(kFamilyLayers));
}

TEST_F(LayerQueries, DrawingHasContent) {
    bool layers = true, texts = true;
    DrawingHasContent(layers, texts);
    EXPECT_FALSE(layers);
    EXPECT_FALSE(texts);

    TTextLine line;
    InitTextLine(line);
    line.text = "";
    ASSERT_TRUE(WriteTextLine(1, line));
    TTextBlockHeader h;
    ReadTextBlockHeader(h);
    h.lineCount = 1;
    WriteTextBlockHeader(h, 1);
    DrawingHasContent(layers, texts);
    EXPECT_FALSE(texts) << "a single line with an empty text";
    line.text = "AB";
    ASSERT_TRUE(WriteTextLine(1, line));
    DrawingHasContent(layers, texts);
    EXPECT_TRUE(texts);

    WriteAll(RunPath("Layer3.TMP"), Pack(Contour(2, 0)));
    DrawingHasContent(layers, texts);
    EXPECT_FALSE(layers) << "a record count of 0 is believed";
    CountLayerRecordsOf(3);
    DrawingHasContent(layers, texts);
    EXPECT_TRUE(layers);
}

}  // namespace
}  // namespace quor::test
