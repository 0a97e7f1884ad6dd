// The dental work log, the report of the dental error codes, the question
// before a model higher than the tools cut, and the tool width at the
// model's height.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <deque>
#include <filesystem>
#include <string>

#include "DentalTestSupport.h"
#include "dental/DentalJobFile.h"
#include "dental/DentalWorkLog.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/GuardedFiles.h"
#include "support/Fixture.h"

namespace quor {
namespace {

// Each test starts with an empty log in its own run folder. The file has to be there beforehand,
// since an append to a missing log fails and does not create it.
class DentalWorkLog : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        std::filesystem::create_directories(RunPath("QDental"));
        WriteAll(LogPath(), "");
    }
    std::string LogPath() const { return RunPath("QDental/ARBEIREC.TXT"); }
    std::string Log() const { return ReadAll(LogPath()); }
};

TEST_F(DentalWorkLog, LinesAreAppendedAndCutToAShortString) {
    AppendWorkLog("first");
    // Of the 300 characters 255 are kept, the most a short string holds; the line end is added
    // after the cut, so it is never lost. The empty text still gives a line end of its own.
    AppendWorkLog(std::string(300, 'n'));
    AppendWorkLog("");
    EXPECT_EQ(Log(), "first\r\n" + std::string(255, 'n') + "\r\n\r\n");
    EXPECT_EQ(CamError, 0);
    std::filesystem::remove(LogPath());
    AppendWorkLog("lost");
    EXPECT_EQ(CamError, kErrReset);
    EXPECT_FALSE(Exists(LogPath()));
}

TEST_F(DentalWorkLog, ErrorCodesAreLoggedShownAndCleared) {
    // Codes 1 and 0 have no box, yet each still gets its line in the log and leaves CamError at 0.
    struct Case {
        i32 code;
        std::string box;  // empty: no box
    } cases[] = {
        {kDentalNoModel, MessageText(kMsgDentalNoModel, -39)},
        {kDentalModelOutside, MessageText(kMsgDentalModelOutside, -39)},
        {kDentalToolIncomplete, MessageText(kMsgDentalToolIncomplete, -29) + "!"},
        {1, ""},
        {0, ""},
    };
    // The log file is not emptied between the cases, so the expected text grows with each one and
    // the whole file is compared.
    std::string log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        test::DentalBoxRecorder boxes;
        CamError = c.code;
        ReportDentalError();
        EXPECT_EQ(CamError, 0);
        log += "FehlerCode = " + std::to_string(c.code) + "\r\n";
        EXPECT_EQ(Log(), log);
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.boxes.empty());
        } else {
            ASSERT_EQ(boxes.boxes.size(), 1u);
            // The recorder keeps caption and text joined by a bar; only the part after the first
            // bar is compared.
            EXPECT_EQ(boxes.boxes[0].substr(boxes.boxes[0].find('|') + 1), c.box);
        }
    }
}

TEST_F(DentalWorkLog, CuttingLengthQuestions) {
    // The height is tested against the fine length of the case and the roughing length 20: 19 over
    // 18 and 20 asks once, 25 asks twice. A no leaves CamError at 1; an empty answer list counts
    // as yes.
    struct Case {
        f32 height, fineLength;
        std::deque<bool> answers;
        std::size_t questions;
        i32 camError;
    } cases[] = {
        {20.0f, 20.0f, {}, 0, 0},            // exactly both lengths: no question
        {19.0f, 18.0f, {}, 1, 0},            // above the fine-finishing length only
        {19.0f, 18.0f, {false}, 1, 1},
        {25.0f, 18.0f, {true, true}, 2, 0},  // above both, yes twice
        {25.0f, 18.0f, {false}, 1, 1},       // no ends after the first
        {25.0f, 18.0f, {true, false}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        // Emptied for each case, because the question is looked for at the very start of the log.
        WriteAll(LogPath(), "");
        TDentalJobParams job = test::FactoryDentalJob();  // roughing length 20
        job.FSCSLEN = c.fineLength;
        // The model's bottom lies at 2, not 0, so the height must come from max minus min: in the
        // first case the top is at 22, but the height of 20 asks nothing.
        job.RMSKA.min.value = 2.0f;
        job.RMSKA.max.value = 2.0f + c.height;
        CamError = 0;
        test::DentalBoxRecorder boxes(c.answers);
        CheckCuttingLength(job);
        EXPECT_EQ(boxes.boxes.size(), c.questions);
        EXPECT_EQ(CamError, c.camError);
        if (c.questions > 0) {
            const std::string text = boxes.boxes[0].substr(boxes.boxes[0].find('|') + 1);
            EXPECT_NE(text.find(": " + FormatReal(0, 3, c.height) + "\r\n"), std::string::npos) << text;
            EXPECT_EQ(Log().substr(0, text.size()), text) << "the question goes into the work log";
        }
    }
}

TEST_F(DentalWorkLog, ToolWidthAtModelHeightByHand) {
    TDentalJobParams job = test::FactoryDentalJob();
    TToolRecord ball{};
    ball.FrK = 1.5f;
    ball.SnR = 3.0f;
    TToolRecord vee{};
    vee.FrS = 0.1f;
    vee.FWi = 30.0f;
    vee.SnR = 3.0f;
    // Ball of radius 1.5 at height 0.5: its centre is 1.0 above the cut, so the half width is the
    // root of 2.25 - 1, about 1.118. Vee at height 2: 0.1 + 0.577 * 2, about 1.255; at height 10
    // this would be about 5.87, so SnR limits it to 3.
    struct Case {
        const TToolRecord* tool;
        f32 height;
        f64 width;
    } cases[] = {
        {&ball, 0.5f, std::sqrt(1.5 * 1.5 - 1.0 * 1.0)},  // inside the ball
        {&ball, 5.0f, 1.5},                              // the ball's full radius
        {&vee, 2.0f, 0.1 + std::tan(30.0 * std::numbers::pi / 180.0) * 2.0},
        {&vee, 10.0f, 3.0},                              // held at the shaft
    };
    for (const Case& c : cases) {
        job.RMSKA.min.value = 1.0f;
        job.RMSKA.max.value = 1.0f + c.height;
        EXPECT_NEAR(ToolWidthAtModelHeight(job, *c.tool), c.width, 1e-5) << c.height;
    }
    // The plus sign makes a temporary value, so the check binds its reference to that and not to
    // the record's field.
    EXPECT_EQ(+ball.FEt, 0.0f) << "the caller's tool is not changed";
}

}  // namespace
}  // namespace quor
