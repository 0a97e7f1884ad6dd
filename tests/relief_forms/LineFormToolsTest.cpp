// The cylinder contour and line gradient tools headless: an axis of length
// 0 at the apply asks whether to abort (no: the menu stays; yes: nothing is
// stored, the relief is as before); a line gradient on anything but one open
// segment shows the refusal and stores nothing; the special-forms menu's
// item 13 starts the cylinder contour.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "foundation/files/MessageTexts.h"
#include "relief_forms/CylinderContourFormMenu.h"
#include "relief_forms/LineGradientFormMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_tools/ReliefObjectMenus.h"

namespace quor {
namespace {

// The boxes shown, answering yes/no questions from a list (yes when it ran
// out).
class LfBoxes {
public:
    explicit LfBoxes(std::deque<bool> answers) : before_(GetMessageBoxHooks()) {
        current_ = this;
        answers_ = std::move(answers);
        TMessageBoxHooks h = before_;
        h.show = [](std::string_view, std::string_view text, u16 flags) -> i32 {
            current_->shown.push_back(std::string(text));
            if (!(flags & kMbYesNo)) return kIdOk;
            bool yes = true;
            if (!current_->answers_.empty()) {
                yes = current_->answers_.front();
                current_->answers_.pop_front();
            }
            return yes ? kIdYes : kIdNo;
        };
        SetMessageBoxHooks(h);
    }
    ~LfBoxes() {
        SetMessageBoxHooks(before_);
        current_ = nullptr;
    }
    LfBoxes(const LfBoxes&) = delete;
    LfBoxes& operator=(const LfBoxes&) = delete;
    std::vector<std::string> shown;

private:
    static inline LfBoxes* current_ = nullptr;
    std::deque<bool> answers_;
    TMessageBoxHooks before_;
};

class LineFormTools : public test::FormToolTest {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        RegisterReliefObjectType(ptKozyli, {.tool = ReliefToolCylinderContour, .reEdit = nullptr,
                                            .reapply = ReapplyCylinderContourObject});
        RegisterReliefObjectType(ptLinver, {.tool = ReliefToolLineGradient, .reEdit = nullptr,
                                            .reapply = ReapplyLineGradientObject});
    }
    void Run(void (*tool)(u8), const std::string& script) {
        Script(script);
        tool(1);
        test::Drain(Backend());
    }
};

TEST_F(LineFormTools, AnAxisOfLengthZeroAsksAtTheApply) {
    const std::vector<TVectorRecord> pool = test::Square(2, 2, 10);
    WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(pool));
    const std::string before = Relief();
    LfBoxes boxes({false, true});
    // The preview of the dome runs; the first apply is answered no (the
    // menu stays), the second yes (left as with Esc).
    Run(ReliefToolCylinderContour, Entry(kCylinderEntryPreview) + Entry(kCylinderEntryApply) +
                                       Entry(kCylinderEntryApply) + "wait 200\n");
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].substr(0, MessageText(58, -79).size()), MessageText(58, -79));
    EXPECT_NE(boxes.shown[0].find(MessageText(29, -79)), std::string::npos);
    EXPECT_EQ(Relief(), before);
    EXPECT_EQ(Store(), "");
    EXPECT_EQ(Objects(), "");
    EXPECT_EQ(ReadAll(RunPath("VekArZw.TMP")), test::RecordBytes(pool));
}

TEST_F(LineFormTools, ALineGradientTakesOnlyOneOpenSegment) {
    const struct Case {
        const char* name;
        std::vector<TVectorRecord> pool;
    } cases[] = {
        {"closed", test::Square(2, 2, 10)},
        {"three records", {test::Rec(11, 2, 2), test::Rec(10, 8, 2), test::Rec(10, 8, 9)}},
        {"one point twice", {test::Rec(11, 2, 2), test::Rec(10, 2.0005f, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(c.pool));
        const std::string before = Relief();
        LfBoxes boxes({});
        Run(ReliefToolLineGradient, "wait 100\n");
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown[0], MessageText(1289, -39));
        EXPECT_EQ(Store(), "");
        EXPECT_EQ(Relief(), before);
    }
}

TEST_F(LineFormTools, SpecialFormsItemThirteenStartsTheCylinderContour) {
    WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(test::Square(2, 2, 10)));
    Script(Entry(13) + "wait 300\n" + Entry(kCylinderEntryDrawAxis) + "wait 100\ntext 4 7\nkey Enter\nwait 200\n" +
           "text 10 7\nkey Enter\nwait 200\n" + Entry(kCylinderEntryApply) + "wait 300\n");
    ReliefSpecialFormsMenu();
    test::Drain(Backend());
    EXPECT_EQ(Store().substr(0, 15), "#000001\r\nKOZYLI");
    EXPECT_NE(Store().find(" 4 7 10 7 4"), std::string::npos) << Store();
    EXPECT_TRUE(Exists(Cache(1)));
}

}  // namespace
}  // namespace quor
