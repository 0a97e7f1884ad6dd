/*
 * Turns one set of the menu file into a list menu under the bar and the user's pick into the
 * current command. PullDownMenu fills the list and a parallel array of command codes, runs the
 * list with the mouse captured, and maps the 1-based result back through that array. A negative
 * set number only clears CurrentCommand.
 */
#include "shell/PullDownMenus.h"

#include "foundation/base/CommandState.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/view/ViewCursor.h"

namespace quor {

void InitPullDownList(TMenuList& list) {
    InitMenuList(list);
    SetMenuListStates(list, 129);
    list.Options = 0;
    list.FrameStyle = 20;
}

void BuildPullDownList(i16 x, i16 record, TMenuList& list, std::array<TCommandCode, kMenuRecordLines>& codes) {
    codes.fill(0);
    InitPullDownList(list);
    list.X = x;
    list.Y = 20;
    const auto lines = ReadMenuRecord(record);
    for (int i = 0; i < kMenuRecordLines; ++i) {
        const TMenuLine& line = lines[std::size_t(i)];
        codes[std::size_t(i)] = TCommandCode(line.Number());
        list.Captions[std::size_t(i)] = line.Caption(18);
        // The icon only: the entry's code must stay as the file gives it, or a
        // selection command would come back negative.
        list.Keywords[std::size_t(i)] = KeywordOfCommand(codes[std::size_t(i)]);
        list.States[std::size_t(i)] = 129;
        list.HotKeys[std::size_t(i)] = line.HotKey();
    }
    int last = kMenuRecordLines;
    while (last >= 1 && list.Captions[std::size_t(last - 1)].Empty()) --last;
    // Blank lines between filled ones become separators while trailing blanks stay empty: with
    // captions A, blank, B, blank, last is 3 and only the second line turns into a divider.
    if (last >= 2)
        for (int i = last; i >= 1; --i)
            if (list.Captions[std::size_t(i - 1)].Empty()) list.Captions[std::size_t(i - 1)] = std::string(1, kSeparatorCaption);
}

void TakePullDownResult(i16 result, const std::array<TCommandCode, kMenuRecordLines>& codes) {
    if (result >= 1 && result <= kMenuRecordLines) {
        CurrentCommand = codes[std::size_t(result - 1)];
        CommandChosen = 1;
    } else {
        CurrentCommand = 0;
    }
}

bool PullDownClosedByKey = false;

void PullDownMenu(i16 x, i16 record) {
    PullDownClosedByKey = false;
    if (record < 0) {
        CurrentCommand = 0;
        return;
    }
    TMenuList list;
    std::array<TCommandCode, kMenuRecordLines> codes{};
    BuildPullDownList(x, record, list, codes);
    CaptureMouse();
    RunMenuListEx(list, 17, 1, 4, 0);
    ReleaseMouse();
    // A result of 0 or less means no entry was taken; the key left in PendingKey then tells a
    // keyboard close from a pointer one.
    PullDownClosedByKey = list.Result <= 0 && (PendingKey == 27 || PendingKey == 'N' || PendingKey == 13);
    TakePullDownResult(list.Result, codes);
}

}  // namespace quor
