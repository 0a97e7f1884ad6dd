// The pattern tool's form picker in a headless run: "next" and "previous"
// stay within 1..66, OK returns the number, Esc keeps the old one; the
// preview picture names.
#include <gtest/gtest.h>

#include <string>

#include "relief_tools/PatternToolMenu.h"
#include "support/Headless.h"

namespace quor {
namespace {

class PatternPicker : public test::HeadlessTest {
protected:
    i32 Pick(i32 start, const std::string& script) {
        Script(script);
        i32 form = start;
        ChooseLibraryForm(form);
        test::Drain(Backend());
        return form;
    }
};

TEST_F(PatternPicker, StepsStayWithinTheLibraryAndEscKeepsTheForm) {
    // The pointer is kept off the menu: it would choose the entry under it.
    const std::string away = "move 10 600\nwait 50\n";
    // Entry n is n steps down from the top.
    auto entry = [&](int n) {
        std::string s = away;
        for (int k = 0; k < n; ++k) s += "key Down\nwait 20\n";
        return s + "key Enter\nwait 50\n";
    };
    const std::string next = entry(1), previous = entry(2), ok = entry(3);
    EXPECT_EQ(Pick(7, ok), 7);
    EXPECT_EQ(Pick(7, next + ok), 8);
    EXPECT_EQ(Pick(7, next + next + ok), 9);
    EXPECT_EQ(Pick(65, next + next + next + ok), 66);
    EXPECT_EQ(Pick(2, previous + previous + previous + ok), 1);
    EXPECT_EQ(Pick(-1, ok), 1);
    EXPECT_EQ(Pick(12, next + away + "key Esc\nwait 50\n"), 12);
    EXPECT_EQ(LibraryFormPicture(7), "Fu007.GIF");
    EXPECT_EQ(LibraryFormPicture(66), "Fu066.GIF");
}

}  // namespace
}  // namespace quor
