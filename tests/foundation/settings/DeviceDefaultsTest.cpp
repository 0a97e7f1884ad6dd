// Factory bytes of the serial device, DIN/ISO and machine records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"

using namespace quor;

namespace {

class DeviceDefaultsTest : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        rec14.resize(kDinIsoRecordSize);
        ReadParamRecord(14, rec14.data(), kDinIsoRecordSize);
        rec22.resize(kMachineSetupSize);
        ReadParamRecord(22, rec22.data(), kMachineSetupSize);
        rec2.resize(846);
        ReadParamRecord(2, rec2.data(), 846);
    }
    template <typename T>
    static T At(const std::vector<u8>& r, int off) {
        T v;
        std::memcpy(&v, r.data() + off, sizeof(T));
        return v;
    }
    static std::string Str(const std::vector<u8>& r, int off) {
        return std::string(reinterpret_cast<const char*>(r.data() + off + 1), r[std::size_t(off)]);
    }
    std::vector<u8> rec2, rec14, rec22;
};

}  // namespace

TEST_F(DeviceDefaultsTest, DialectNamesArePaddedToTwentyOneCharacters) {
    EXPECT_EQ(Str(rec14, 2404), "DIN / ISO            ");
    struct Case { int d; const char* name; };
    const Case cases[] = {
        {2, "K\xD6RNER"}, {16, "M\xE9" "canum\xE9" "ric"}, {40, "R\xF6" "ders RMS6 Gravur"},
        {59, "Eckelmann DUVO"}, {91, "Eckelm.DUVO ECCPU 502"}, {108, "Eckelm. MAchsen(Duvo)"},
        {109, "Eckelm. 3Achsen(Duvo)"}, {126, "Syntec 22MA-E"},
    };
    for (const Case& c : cases) {
        std::string want(c.name);
        want.resize(21, ' ');
        EXPECT_EQ(Str(rec14, 2404 + 22 * c.d), want) << c.d;
    }
    for (int d = 0; d < kDialectCount; ++d) {
        ASSERT_LE(DefaultDialectName(d).size(), 21u) << d;
        EXPECT_EQ(rec14[std::size_t(2404 + 22 * d)], 21) << d;
    }
    EXPECT_EQ(rec14[2404 + 22 * 127], 0);  // slot 127 holds no dialect
}

TEST_F(DeviceDefaultsTest, DialectOptionBlocks) {
    struct Case { int d; u8 a, b, c, noRotary; };
    const Case cases[] = {
        {0, 3, 1, 2, 0}, {1, 1, 1, 2, 0}, {5, 2, 1, 2, 0}, {8, 3, 3, 2, 0}, {39, 1, 4, 3, 1},
        {60, 3, 1, 4, 0}, {108, 1, 4, 3, 1}, {109, 1, 4, 3, 0}, {126, 1, 1, 2, 0}, {127, 3, 1, 2, 0},
    };
    for (const Case& c : cases) {
        const int b = 5220 + 26 * c.d;
        const u8 want[] = {c.a, c.b, c.c, c.noRotary, 1};
        EXPECT_EQ(0, std::memcmp(rec14.data() + b, want, 5)) << c.d;
        EXPECT_EQ(At<f32>(rec14, b + 5), 1.0f);
        EXPECT_EQ(At<f32>(rec14, b + 13), 1.0f);
        EXPECT_EQ(At<f32>(rec14, b + 17), 0.0f);
        const u8 tail[] = {0, 0, 1, 2, 2};
        EXPECT_EQ(0, std::memcmp(rec14.data() + b + 21, tail, 5)) << c.d;
    }
    // Dialects with the third tool-change variant.
    int third = 0;
    for (int d = 0; d < 128; ++d) third += rec14[std::size_t(5220 + 26 * d)] == 3;
    EXPECT_EQ(third, 24);
}

TEST_F(DeviceDefaultsTest, DinIsoSettings) {
    EXPECT_EQ(At<f32>(rec14, 20), 10.0f);
    EXPECT_EQ(At<f32>(rec14, 24), 10.0f);
    EXPECT_EQ(At<f32>(rec14, 28), 1.0f);
    EXPECT_EQ(rec14[36], 1);
    EXPECT_EQ(At<i16>(rec14, 37), 0);
    EXPECT_EQ(At<i16>(rec14, 39), 10);
    EXPECT_EQ(At<i16>(rec14, 41), 4);
    EXPECT_EQ(At<i32>(rec14, 43), 999999);
    std::string progDir = RunDir();
    for (char& c : progDir)
        if (c == '/') c = '\\';
    EXPECT_EQ(Str(rec14, 304), progDir + "Default.TAP");
    EXPECT_EQ(Str(rec14, 560), "\\opt\\EdiTasc\\EtOpen");
    for (int off : {816, 1072, 1328, 1584, 1840, 2110}) EXPECT_EQ(Str(rec14, off), "\\") << off;
    EXPECT_EQ(At<i16>(rec14, 2096), 16);
    EXPECT_EQ(At<i16>(rec14, 2100), 1);
    EXPECT_EQ(rec14[2102], 1);
    EXPECT_EQ(rec14[2103], 2);
    EXPECT_EQ(At<i16>(rec14, 2106), 1);
    EXPECT_EQ(rec14[2108], 1);
    EXPECT_EQ(rec14[2109], 1);
    EXPECT_EQ(Str(rec14, 2366), "TXT");
    EXPECT_EQ(Str(rec14, 2370), "G90 G40 G17");
    EXPECT_EQ(Str(rec14, 2387), "%");
    EXPECT_EQ(At<f32>(rec14, 8548), 0.0f);
    EXPECT_EQ(rec14[8552], 0);
}

TEST_F(DeviceDefaultsTest, MachineSetupAndSerialDevice) {
    EXPECT_EQ(rec22[0], 2);
    EXPECT_EQ(At<i32>(rec22, 370), 9600);
    EXPECT_EQ(rec22[374], 'E');
    EXPECT_EQ(rec22[375], 1);
    EXPECT_EQ(rec22[376], 7);
    EXPECT_EQ(rec22[377], 1);
    EXPECT_EQ(Str(rec22, 11), "AUSGABE.TXT");
    EXPECT_EQ(Str(rec22, 379), "111111111111111");
    for (int k = 0; k < 99; ++k) {
        EXPECT_EQ(At<f32>(rec22, 439 + 24 * k + 20), 1.0f) << k;
        EXPECT_EQ(At<f32>(rec22, 439 + 24 * k), 0.0f) << k;
    }
    for (int k = 0; k < 20; ++k) {
        const int b = 2854 + 52 * k;
        EXPECT_EQ(At<f32>(rec22, b + 8), 1.5f);
        EXPECT_EQ(rec22[std::size_t(b + 12)], 'N');
        EXPECT_EQ(rec22[std::size_t(b + 13)], 'N');
    }
    EXPECT_EQ(At<f32>(rec22, 4058), 100.0f);
    EXPECT_EQ(rec22[4074], 'J');

    EXPECT_EQ(rec2[0], 2);
    EXPECT_EQ(At<i32>(rec2, 1), 9600);
    EXPECT_EQ(Str(rec2, 23), "PLT");
    EXPECT_EQ(At<i16>(rec2, 52), -999);
    EXPECT_EQ(Str(rec2, 54), "Roland EGX-350");
    // The pen entry at 194 and its 15 copies.
    for (int k = -1; k <= 14; ++k) {
        const int b = k < 0 ? 194 : 233 + 39 * k;
        EXPECT_EQ(At<f32>(rec2, b), 1.0f) << k;
        EXPECT_EQ(At<i16>(rec2, b + 21), 3000) << k;
        EXPECT_EQ(At<i16>(rec2, b + 29), 5000) << k;
        EXPECT_EQ(rec2[std::size_t(b + 36)], 1) << k;
    }
    EXPECT_EQ(At<f32>(rec2, 827), 15.0f);
    EXPECT_EQ(At<f32>(rec2, 840), 15.0f);
    EXPECT_EQ(rec2[845], 'N');
}
