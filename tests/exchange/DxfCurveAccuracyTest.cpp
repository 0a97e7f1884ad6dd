// DXF curves as the import flattens them, against their exact geometry
// (ezdxf, numpy): a bulge arc of an LWPOLYLINE, and the circle, arc and
// bulges of a block inserted at scale 2, mirrored at -1.5, flipped and
// turned, and stretched into ellipses. Every point and every segment's
// middle lies within 0.001 mm of the curve, and the curve within 0.001 mm
// of the lines, whatever arc precision the settings hold.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "DxfImportSupport.h"
#include "foundation/geometry/CurveFlattening.h"

namespace quor::test {
namespace {

class DxfCurveAccuracy : public DxfImportTest {};

TEST_F(DxfCurveAccuracy, CurvesWithinAThousandthOfAMillimetre) {
    const std::string oracle =
        quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/exchange/dxf_curve_oracle.py' ";
    const std::string made = DxfRunCommand(oracle + "make '" + RunDir() + "' 2>&1");
    ASSERT_TRUE(made.empty()) << made;
    const i16 kept = ArcPrecision;
    for (const i16 precision : {i16(8), i16(26), i16(160)}) {
        SCOPED_TRACE(precision);
        ArcPrecision = precision;
        const DxfRead r = ReadFile("curves.dxf");
        ASSERT_EQ(r.error, kDxfOk);
        ASSERT_TRUE(FlattenCurves(RunPath("v.tmp"), RunPath("flat.tmp"), 7, kFlattenByTolerance));
        const auto recs = DxfReadStructs<TVectorRecord>(RunPath("flat.tmp"));
        std::ostringstream ours;
        ours.precision(10);
        for (std::size_t k = 0; k < recs.size(); ++k) {
            const TVectorRecord rec = recs[k];
            if (rec.kind == 152 && k + 1 < recs.size()) ours << "L " << DxfLayerName(rec, recs[k + 1]) << "\n";
            else if (rec.kind == 11) ours << "M " << rec.x << " " << rec.y << "\n";
            else if (rec.kind == 10 || rec.kind == 12) ours << "D " << rec.x << " " << rec.y << "\n";
        }
        WriteAll(RunPath("ours.txt"), ours.str());
        const std::string said =
            DxfRunCommand(oracle + "judge '" + RunPath("curves.dxf") + "' '" + RunPath("ours.txt") + "' 2>&1");
        std::istringstream in(said);
        int layers = 0;
        for (std::string word; in >> word;) {
            ASSERT_EQ(word, "W") << said;
            std::string layer;
            double a = -1, b = -1;
            in >> layer >> a >> b;
            ++layers;
            EXPECT_GE(a, 0.0) << layer;
            EXPECT_LE(a, 0.001) << layer;
            EXPECT_LE(b, 0.001) << layer;
        }
        EXPECT_EQ(layers, 1) << said;
    }
    ArcPrecision = kept;
}

}  // namespace
}  // namespace quor::test
