#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "support/Headless.h"
#include "toolpath/PathParams.h"
#include "toolpath/PathParamsDialog.h"
#include "toolpath/ToolpathFixture.h"

using namespace quor;

namespace {

// The boxes asked, answered from a queue (OK when it runs dry).
std::vector<std::string> gBoxTexts;
std::deque<i32> gAnswers;

i32 AnswerFromQueue(std::string_view, std::string_view text, u16) {
    gBoxTexts.emplace_back(text);
    if (gAnswers.empty()) return kIdOk;
    const i32 a = gAnswers.front();
    gAnswers.pop_front();
    return a;
}

class PathParamsDialog : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        stored_ = StoredDefaults();
        WriteParamRecord(kPathParamsRecord, &stored_, i32(sizeof stored_));
        oldHooks_ = GetMessageBoxHooks();
        TMessageBoxHooks hooks = oldHooks_;
        hooks.show = AnswerFromQueue;
        SetMessageBoxHooks(hooks);
        gBoxTexts.clear();
        gAnswers.clear();
    }
    void TearDown() override {
        SetMessageBoxHooks(oldHooks_);
        HeadlessTest::TearDown();
    }
    // Record 7 as the defaults write it, with the bytes the dialog never
    // touches set to values of their own.
    static TPathParams StoredDefaults() {
        TPathParams p = fake::PathParamsSample();
        p.value70 = 0.5f;
        p.layerEnabled[3] = 1;
        p.char106 = 'V';
        return p;
    }
    // The keys come a few polls apart: the key queue holds 16 bytes.
    void Edit(std::string script) {
        for (std::size_t at = 0; (at = script.find('\n', at)) != std::string::npos; at += 9) script.insert(at + 1, "polls 5\n");
        Script("polls 20\n" + script + "\n");
        EditPathParameters(128, 0);
        EXPECT_TRUE(Backend().ScriptEmpty());
    }
    static std::string Lines(std::initializer_list<i16> numbers) {
        std::string text;
        for (i16 n : numbers) text += (text.empty() ? "" : "\r\n") + MessageText(n, -kMessageTextLength);
        return text;
    }
    TPathParams stored_{};
    TMessageBoxHooks oldHooks_{};
};

// From field 1 to field 12 (AN): the reals and lists by Enter, the check
// boxes by Tab.
const std::string kToAN =
    "key Enter\nkey Enter\nkey Tab\nkey Enter\nkey Enter\nkey Enter\nkey Tab\nkey Enter\nkey Enter\nkey Tab\nkey Tab";

TEST_F(PathParamsDialog, OkWritesTheRecordAndLogsIt) {
    // A2 = 30, GL ticked, PN one entry down; OK in the next field.
    Edit("key 3\nkey 0\nkey Enter\nkey Enter\nkey J\nkey Tab\nkey Enter\nkey Enter\nkey Down\nkey Enter\nkey F1");
    TPathParams want = stored_;
    want.A2 = 30.0f;
    want.GL = 1;
    want.PN = 3;
    const TPathParams got = ReadPathParams();
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
    EXPECT_EQ(fake::LogLines(), (std::vector<std::string>{
                                    "#9803 : AKor A2=30.000 A3=25.000 GL=1 \xDCZ=30.000 \xDCO=10.000",
                                    "#9804 : AKor DC=1 AZ=1 AV=1 AN=0 PN=3 BL=2 SI=1"}));
    EXPECT_TRUE(gBoxTexts.empty());
}

TEST_F(PathParamsDialog, CancelLeavesRecordAndLogAlone) {
    Edit("key 3\nkey 0\n" + kToAN + "\nkey J\nkey Tab\nkey J\nkey Esc");
    const TPathParams got = ReadPathParams();
    EXPECT_EQ(std::memcmp(&got, &stored_, sizeof got), 0);
    EXPECT_TRUE(fake::LogLines().empty());
    EXPECT_TRUE(gBoxTexts.empty());  // no question about a cancelled edit
}

TEST_F(PathParamsDialog, AnAndByte28AnsweredNoComeBackTicked) {
    // No: the dialog comes back as edited, so OK asks again; yes clears AN.
    gAnswers = {kIdNo, kIdYes};
    Edit(kToAN + "\nkey J\nkey Tab\nkey J\nkey Tab\nkey N\nkey F1\npolls 20\nkey F1");
    const std::string question = Lines({1505, 2450, 2451, 2452, 2453});
    EXPECT_EQ(gBoxTexts, (std::vector<std::string>{question, question}));
    const TPathParams got = ReadPathParams();
    EXPECT_EQ(got.AN, 0);
    EXPECT_EQ(got.flag28, 1);
    EXPECT_EQ(got.flag29, 0);
    EXPECT_EQ(fake::LogLines().size(), 2u);
}

TEST_F(PathParamsDialog, Bytes28And29TickedStore29AsZero) {
    Edit(kToAN + "\nkey Tab\nkey J\nkey Tab\nkey F1");
    EXPECT_EQ(gBoxTexts, std::vector<std::string>{Lines({3877, 3878, 2452})});
    const TPathParams got = ReadPathParams();
    EXPECT_EQ(got.flag28, 1);
    EXPECT_EQ(got.flag29, 0);
    EXPECT_EQ(fake::LogLines().size(), 2u);
}

}  // namespace
