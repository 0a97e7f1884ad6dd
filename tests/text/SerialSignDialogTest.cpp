// The serial-sign settings window driven by keys: rows, the layer rows'
// PgUp and PgDn, the width factor refused below 0.01, Enter on the last
// row accepting and Esc restoring the record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "shell/CommandTable.h"
#include "shell/MenuFile.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "text/SerialSignMenu.h"
#include "text/SerialSigns.h"

namespace quor {
namespace {

class SerialSignWindowKeys : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        OpenMenuFile();
        EnsureCommandTable();
        test::PlaceView(test::kView640);
        LayerCount = 10;
        LayoutLimits.min.x = LayoutLimits.min.y = 0;
        LayoutLimits.max.x = 200;
        LayoutLimits.max.y = 100;
        p = TSerialSignParams{};
        p.width = 40;
        p.height = 20;
        p.marginLeft = p.marginRight = p.marginBottom = p.marginTop = 10;
        p.signCount = 4;
        p.linesPerSign = 1;
        p.borderKind = kSerialBorderFrame;
        p.borderLayer = 2;
        p.line.font = "G1500010.QZE";
        p.line.caseMode = 'K';
        p.line.height = 2;
        p.line.widthMode = 'V';
        p.line.widthFactor = 1;
        p.line.alignment = 154;
        p.line.layer = 1;
    }
    // From row 2 down to the row (the separators are passed).
    static std::string Down(int rows) {
        std::string s = "wait 50\n";
        for (int k = 0; k < rows; ++k) s += "key Down\nwait 20\n";
        return s;
    }
    TSerialSignParams p{};
};

TEST_F(SerialSignWindowKeys, LayerKeysRefusedFactorAndEnterOnTheLastRow) {
    // Up stays on row 2; down to the border layer (the fourteenth field):
    // PgUp twice, PgDn once; then to the width factor: 0.001 is refused
    // (1610), the old factor stays; then Enter through to row 28, whose
    // PgDn lowers the text layer, and Enter there accepts.
    std::string s = "wait 50\nkey Up\nwait 20\n" + Down(13) +
                    "key PgUp\nwait 20\nkey PgUp\nwait 20\nkey PgDn\nwait 20\n" + Down(4) +
                    "key Ctrl+Y\nwait 20\ntext 0.001\nwait 20\nkey Enter\nwait 50\nanswer ok\nwait 50\n";
    for (int k = 0; k < 4; ++k) s += "key Enter\nwait 20\n";
    s += "key PgDn\nwait 20\nkey Enter\nwait 100\n";
    Script(s);
    ASSERT_TRUE(SerialSignDialog(p));
    EXPECT_EQ(+p.borderLayer, 3);
    EXPECT_FLOAT_EQ(p.line.widthFactor, 1.0f);
    EXPECT_EQ(char(p.line.widthMode), 'V');
    EXPECT_EQ(+p.line.layer, 0);
    EXPECT_FLOAT_EQ(p.width, 40.0f);
}

TEST_F(SerialSignWindowKeys, EscRestoresTheRecord) {
    const TSerialSignParams before = p;
    Script("wait 50\nkey Ctrl+Y\nwait 20\ntext 55\nwait 20\nkey Enter\nwait 20\nkey Ctrl+Y\nwait 20\ntext 33\n"
           "wait 20\nkey Enter\nwait 20\nkey Esc\nwait 100\n");
    EXPECT_FALSE(SerialSignDialog(p));
    EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
    // The same values accepted with F1 (OK).
    Script("wait 50\nkey Ctrl+Y\nwait 20\ntext 55\nwait 20\nkey Enter\nwait 20\nkey Ctrl+Y\nwait 20\ntext 33\n"
           "wait 20\nkey Enter\nwait 20\nkey F1\nwait 100\n");
    ASSERT_TRUE(SerialSignDialog(p));
    EXPECT_FLOAT_EQ(p.width, 55.0f);
    EXPECT_FLOAT_EQ(p.height, 33.0f);
}

TEST_F(SerialSignWindowKeys, LineWidthTakesOverFromTheFactor) {
    // Row 24 (line width) is the nineteenth field: 30 mm, then F1.
    Script(Down(18) + "key Ctrl+Y\nwait 20\ntext 30\nwait 20\nkey Enter\nwait 50\nkey F1\nwait 100\n");
    ASSERT_TRUE(SerialSignDialog(p));
    EXPECT_FLOAT_EQ(p.line.lineWidth, 30.0f);
    EXPECT_FLOAT_EQ(p.line.widthFactor, 0.0f);
    EXPECT_EQ(char(p.line.widthMode), 'B');
}

}  // namespace
}  // namespace quor
