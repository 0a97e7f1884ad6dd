// Text into a graphic box (1383) before the workspace opens: a selection
// without height or width and a full store are refused, the selection and
// the store left as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/SelectionState.h"
#include "fonts/TextLayoutSupport.h"
#include "fonts/TextStore.h"
#include "foundation/files/MessageTexts.h"
#include "text/TextWorkspace.h"

namespace quor {
namespace {

class TextGraphicBox : public test::LayoutTest {};

TEST_F(TextGraphicBox, RefusesFlatSelectionsAndAFullStore) {
    // The two lines stay the same in all cases; the header is what varies.
    const std::string store =
        test::StoreBytes(test::TestHeader(), {test::TestLine("A", 76, 10, 80), test::TestLine("B", 76, 10, 60)});
    struct Case {
        const char* what;
        test::Records selection;
        // A count of kMaxTextLines over just two stored lines is enough for the refusal, so the
        // limit is judged by the header.
        i16 count;  // the header's line count
        i16 message;
    };
    // The first selection spans 40 by 0, the second 0 by 40. The third spans 40 by 20, so its
    // shape is acceptable and the count alone refuses it.
    const Case cases[] = {
        {"one horizontal line", {MakeRecord(11, 10, 10), MakeRecord(10, 50, 10)}, 2, 82},
        {"one vertical line", {MakeRecord(11, 10, 10), MakeRecord(10, 10, 50)}, 2, 82},
        {"a store at its limit", {MakeRecord(11, 10, 10), MakeRecord(10, 50, 30)}, i16(kMaxTextLines), 2283},
    };
    for (const Case& c : cases) {
        std::string bytes = store;
        TTextBlockHeader h = test::TestHeader(c.count);
        // Overwrites the header at the start of the bytes in place; the lines behind it keep their
        // offsets.
        bytes.replace(0, sizeof h, reinterpret_cast<const char*>(&h), sizeof h);
        WriteAll(RunPath(kTextStoreName), bytes);
        LoadTextBlockHeader();
        test::WriteRecords(RunPath(kSelectionFile), c.selection);
        SelectionPresent = 1;
        CurrentTextLine = test::TestLine("B", 76, 10, 60);
        CurrentTextLineNo = 2;
        ClearBoxes();
        TextIntoGraphicBox();
        // Comparing the whole list also demands that no second message appears.
        EXPECT_EQ(Boxes(), std::vector<std::string>{MessageText(c.message, -kMessageTextLength)}) << c.what;
        EXPECT_EQ(ReadAll(RunPath(kTextStoreName)), bytes) << c.what;
        EXPECT_EQ(test::Pack(test::ReadRecords(RunPath(kSelectionFile))), test::Pack(c.selection)) << c.what;
        EXPECT_EQ(SelectionPresent, 1) << c.what;
        EXPECT_EQ(CurrentTextLineNo, 2) << c.what;
    }
}

}  // namespace
}  // namespace quor
