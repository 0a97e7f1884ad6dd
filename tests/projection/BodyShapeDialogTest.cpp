// The frustum and torus dialogs by scripted input: the derived value
// follows the typed one (frustum 45 degrees over D2 20: H 10; torus R 5,
// H 2: W 8), OK stores record 5 and writes the profile, cancel writes
// neither, and with D1 = D2 a typed height leaves the angle as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/settings/ParamStore.h"
#include "projection/BodyProfiles.h"
#include "projection/BodyProjection.h"
#include "projection/BodyShapeDialog.h"
#include "projection/ProjectionTestSupport.h"
#include "support/Headless.h"
#include "support/MenuScript.h"

namespace quor {
namespace {

class BodyShapeDialogTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ResetParamsToDefaults();
    }
    TProjectionSettings Stored() {
        TProjectionSettings s{};
        ReadParamRecord(kProjectionRecord, &s, kProjectionRecordBytes);
        return s;
    }
};

TEST_F(BodyShapeDialogTest, FrustumAngleGivesHeightAndProfile) {
    TProjectionSettings s{};
    SetProjectionFieldF32(s, kFrustumD2At, 20);
    Script("wait 200\nkey Enter\nwait 50\nkey Enter\nwait 50\n" + test::TypedField("45") + "wait 100\npng " +
           RunPath("frustum.png") + "\nkey F1\nwait 100\n");
    ASSERT_TRUE(FrustumDialog(s));
    test::Drain(Backend());
    EXPECT_NEAR(ProjectionFieldF32(s, kFrustumHeightAt), 10, 1e-4);
    EXPECT_NEAR(ProjectionFieldF32(Stored(), kFrustumHeightAt), 10, 1e-4);
    const auto profile = test::GetRecords(RunPath("ProjAr08.TMP"));
    ASSERT_EQ(profile.size(), 2u);
    EXPECT_EQ(+profile[0].kind, 11);
    EXPECT_NEAR(profile[0].y, 10, 1e-4);
    EXPECT_NEAR(profile[1].x, 10, 1e-4);
    EXPECT_NEAR(profile[1].y, 0, 1e-4);

    // D1 = D2: a typed height has no angle; the angle stays.
    TProjectionSettings t{};
    SetProjectionFieldF32(t, kFrustumD1At, 10);
    SetProjectionFieldF32(t, kFrustumD2At, 10);
    SetProjectionFieldF32(t, kFrustumAngleAt, 12);
    Script("wait 200\nkey Down\nwait 50\nkey Down\nwait 50\nkey Down\nwait 50\n" + test::TypedField("5") +
           "key Esc\nwait 100\n");
    std::remove(RunPath("ProjAr08.TMP").c_str());
    EXPECT_FALSE(FrustumDialog(t));
    test::Drain(Backend());
    EXPECT_NEAR(ProjectionFieldF32(t, kFrustumHeightAt), 5, 1e-4);
    EXPECT_NEAR(ProjectionFieldF32(t, kFrustumAngleAt), 12, 1e-6);
    // Cancelled: neither the record (it holds the first dialog's values)
    // nor the profile.
    EXPECT_NEAR(ProjectionFieldF32(Stored(), kFrustumD1At), 0, 1e-6);
    EXPECT_NEAR(ProjectionFieldF32(Stored(), kFrustumAngleAt), 45, 1e-4);
    EXPECT_FALSE(Exists(RunPath("ProjAr08.TMP")));
}

TEST_F(BodyShapeDialogTest, TorusHeightGivesWidthAndArc) {
    TProjectionSettings s{};
    SetProjectionFieldF32(s, kTorusRingAt, 30);
    SetProjectionFieldF32(s, kTorusRadiusAt, 5);
    Script("wait 200\nkey Enter\nwait 50\nkey Enter\nwait 50\n" + test::TypedField("2") + "wait 100\npng " +
           RunPath("torus.png") + "\nkey F1\nwait 100\n");
    ASSERT_TRUE(TorusDialog(s));
    test::Drain(Backend());
    EXPECT_NEAR(ProjectionFieldF32(s, kTorusWidthAt), 8, 1e-4);
    const auto profile = test::GetRecords(RunPath("ProjAr08.TMP"));
    ASSERT_GT(profile.size(), 3u);
    EXPECT_NEAR(profile[1].x, 26, 1e-4);
    for (std::size_t k = 2; k < profile.size(); ++k)
        EXPECT_NEAR(std::hypot(profile[k].x - 30.0, profile[k].y - 3.0), 5, 1e-3) << k;
    EXPECT_NEAR(profile.back().x, 34, 1e-3);
}

}  // namespace
}  // namespace quor
