// The vectorise command on screen: the question about a layer with data
// (add, replace, stop), a dialog cancelled after "replace" that keeps the
// layer, method 0 taking the smoothing tracer and its dialog, the arc
// answer, and a settings record with resolution 0.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/ScanRaster.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/ScanTestSupport.h"
#include "pictures/scan/ScanPictures.h"
#include "pictures/scan/VectoriseCommand.h"
#include "shell/MainLoop.h"
#include "support/Headless.h"
#include "support/MenuScript.h"

namespace quor {
namespace {

using test::Records;

class VectoriseCommandTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        CamError = 0;
        CurrentLayer = 1;
        // A ring and a dot, 48 x 32 pixels.
        const std::string bits = test::ScanBits(48, 32, [](i32 x, i32 y) {
            const f64 d = std::hypot(x - 20.0, y - 16.0);
            return (d > 6 && d < 12) || (x >= 38 && x < 44 && y >= 10 && y < 16);
        });
        WriteAll(RunPath("Scan0.TMP"), bits);
        ScanWidth = 48;
        ScanHeight = 32;
        Settings(300, 2, 'N');
    }
    void Settings(i32 dpi, u8 method, char arcs) {
        TScanSettings s;
        s.Width = 48;
        s.Height = 32;
        s.Dpi = dpi;
        s.Method = method;
        s.Quality = 2;
        s.FitArcs = arcs;
        WriteParamRecord(kScanSettingsRecord, &s, i32(sizeof s));
        ScanDpi = dpi;
        ScanMethod = method;
    }
    void Layer(const Records& r) {
        WriteAll(RunPath("Layer1.TMP"), test::Pack(r));
        CountCurrentLayerRecords();
    }
    Records LayerNow() { return test::Unpack(ReadAll(RunPath("Layer1.TMP"))); }
    std::string LayerBox(std::size_t k) {
        i32 l = 0, t = 0, r = 0, b = 0;
        BoxButtonRect(VectoriseLayerBoxSpec(), k, l, t, r, b);
        return test::MoveTap((l + r) / 2, (t + b) / 2);
    }
    std::string DialogOk() {
        TButtonRec ok, cancel;
        VectoriseDialogButtons(ok, cancel);
        return test::MoveTap((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    }
    std::string DialogCancel() {
        TButtonRec ok, cancel;
        VectoriseDialogButtons(ok, cancel);
        return test::MoveTap((cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2);
    }
    // The traced contours: move records in the layer.
    static int Moves(const Records& r) {
        int n = 0;
        for (const TVectorRecord& v : r) n += v.kind == 11;
        return n;
    }
};

const Records kOld = {MakeRecord(11, 100, 100), MakeRecord(10, 110, 100), MakeRecord(10, 110, 110)};

TEST_F(VectoriseCommandTest, LayerQuestionAddsReplacesOrStops) {
    struct Case {
        const char* name;
        std::size_t button;  // 0 add, 1 replace, 2 stop
        bool acceptDialog;
        bool oldKept, traced;
    };
    const Case cases[] = {
        {"add", 0, true, true, true},
        {"replace", 1, true, false, true},
        {"stop", 2, true, true, false},
        // The layer is emptied only once the dialog was accepted.
        {"replace, then the dialog cancelled", 1, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer(kOld);
        CurrentCommand = 8002;
        Script("wait 200\n" + LayerBox(c.button) + "wait 300\n" + (c.acceptDialog ? DialogOk() : DialogCancel()) +
               "wait 300\n");
        VectoriseCommand(kVectoriseOutlines);
        test::Drain(Backend());
        const Records now = LayerNow();
        const bool oldThere = now.size() >= kOld.size() && std::equal(kOld.begin(), kOld.end(), now.begin(),
                                                                      [](const TVectorRecord& a, const TVectorRecord& b) {
                                                                          return a.kind == b.kind && a.x == b.x && a.y == b.y;
                                                                      });
        EXPECT_EQ(oldThere, c.oldKept);
        // Three outlines: the ring's two and the dot's.
        EXPECT_EQ(Moves(now) - (oldThere ? 1 : 0), c.traced ? 3 : 0);
        // A run leaves the workspace; a stop stays in it.
        EXPECT_EQ(CurrentCommand == 9998, c.traced);
        EXPECT_EQ(CamError, 0);
    }
}

TEST_F(VectoriseCommandTest, MethodZeroTakesTheSmoothingTracer) {
    // Method 0: the smoothing dialog follows the vectorise dialog; Esc there
    // leaves the layer as it was.
    Settings(300, 0, 'N');
    Layer({});
    Script("wait 200\n" + DialogOk() + "wait 500\nkey Esc\nwait 300\n");
    VectoriseCommand(kVectoriseOutlines);
    test::Drain(Backend());
    EXPECT_EQ(Moves(LayerNow()), 0);
    // Accepted (Enter through its four fields), the smoothing tracer runs:
    // its contours are moved out by half a pixel, so the dot's square is
    // larger than its 6 x 6 pixels.
    Script("wait 200\n" + DialogOk() + "wait 500\nkey Enter\nwait 50\nkey Enter\nwait 50\nkey Enter\nwait 50\nkey Enter\nwait 300\n");
    VectoriseCommand(kVectoriseOutlines);
    test::Drain(Backend());
    const Records smooth = LayerNow();
    EXPECT_EQ(Moves(smooth), 3);
}

TEST_F(VectoriseCommandTest, ArcAnswerAndAResolutionOfZero) {
    // A record with 0 dpi is read as 50 dpi: the pixel size and every
    // tolerance stay finite.
    Settings(0, 2, 'N');
    Layer({});
    Script("wait 200\n" + DialogOk() + "wait 300\n");
    VectoriseCommand(kVectoriseOutlines);
    test::Drain(Backend());
    EXPECT_EQ(ScanDpi, 50);
    const Records plain = LayerNow();
    EXPECT_EQ(Moves(plain), 3);
    for (const TVectorRecord& r : plain) ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
    // With arcs the outlines are fitted (and flattened again): other points.
    Settings(50, 2, 'J');
    Layer({});
    Script("wait 200\n" + DialogOk() + "wait 300\n");
    VectoriseCommand(kVectoriseOutlines);
    test::Drain(Backend());
    const Records arcs = LayerNow();
    EXPECT_EQ(Moves(arcs), 3);
    EXPECT_NE(test::Pack(arcs), test::Pack(plain));
}

}  // namespace
}  // namespace quor
