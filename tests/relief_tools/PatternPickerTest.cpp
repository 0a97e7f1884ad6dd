// The form pickers in a headless run: "next" and "previous" stay within
// 1..66 (the pattern tool) and 1..57 (the pattern along a line), OK returns
// the number, Esc keeps the old one; the preview picture names, and every
// preview of the pattern tool's forms in the picture archive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "foundation/files/PictureArchive.h"
#include "relief_tools/PatternLineMenu.h"
#include "relief_tools/PatternToolMenu.h"
#include "support/Headless.h"
#include "support/OraclePython.h"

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
    // The line picker's twin stops at 57.
    Script(next + next + ok);
    i32 line = 56;
    ChooseLineForm(line);
    test::Drain(Backend());
    EXPECT_EQ(line, 57);
    EXPECT_EQ(FormPictureName("FUP", 3), "FUP003.GIF");
}

// The picker shows Fu001.GIF .. Fu066.GIF of the user's picture archive:
// each is there and is a picture of the form (not one flat colour).
TEST_F(PatternPicker, EveryFormHasItsPreviewInTheArchive) {
    std::vector<TArchivePicture> dir;
    i32 dataStart = 0;
    ASSERT_TRUE(ReadArchiveDirectory(kUserPictureArchive, dir, dataStart));
    std::set<std::string> held;
    for (const TArchivePicture& p : dir) held.insert(ArchiveNameKey(p.name));
    for (i32 form = 1; form <= 66; ++form) EXPECT_TRUE(held.count(ArchiveNameKey(LibraryFormPicture(form)))) << form;
    EXPECT_FALSE(held.count(ArchiveNameKey(LibraryFormPicture(67))));
    // The point-pattern forms' previews, which the line picker shows.
    for (i32 form = 1; form <= 57; ++form) EXPECT_TRUE(held.count(ArchiveNameKey(FormPictureName("FUP", form)))) << form;
    // Read back by PIL: forms 1, 12, the solid forms 44..48 and 60 hold more
    // than one grey.
    std::string files;
    for (i32 form : {1, 12, 44, 45, 46, 47, 48, 60}) {
        const std::string out = RunPath(LibraryFormPicture(form));
        ASSERT_TRUE(ExtractArchivePicture(kUserPictureArchive, LibraryFormPicture(form), out));
        files += " '" + out + "'";
    }
    const std::string check = test::OraclePython() +
                              " -c \"import sys; from PIL import Image; "
                              "sys.exit(any(len(set(Image.open(f).convert('L').getdata())) < 3 for f in sys.argv[1:]))\"" +
                              files;
    EXPECT_EQ(std::system(check.c_str()), 0);
    // Form 12 drawn in the picker's window.
    Script("move 10 600\nwait 50\npng picker-12.png\nkey Esc\nwait 50\n");
    i32 form = 12;
    ChooseLibraryForm(form);
    test::Drain(Backend());
    EXPECT_TRUE(Exists(RunPath("picker-12.png")));
}

}  // namespace
}  // namespace quor
