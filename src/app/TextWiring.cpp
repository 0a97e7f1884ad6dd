// The text workspace: the live line at start-up, the drawing workspace's
// text commands (36 a serial-sign job, 37 a new sign job, 1318 the guided sign job, the sign tools of SignToolsDispatch, 41/42 select or edit, 1383 text into a
// graphic box, 9920 the workspace) and the workspace's own table; the
// exit procedure's release of the sign-set state.
#include "app/SubsystemWiring.h"

#include "shell/MainLoop.h"
#include "shell/ShellServices.h"
#include "text/AutoSignMenu.h"
#include "text/GuidedSignJobCommand.h"
#include "text/RoundEngravingCommand.h"
#include "text/ScaleWorkspace.h"
#include "text/SerialSignMenu.h"
#include "text/SignJobCommand.h"
#include "text/SignSets.h"
#include "text/TextBlocks.h"
#include "text/TextFitDialog.h"
#include "text/TextLineEditor.h"
#include "text/TextLinePropertyCommands.h"
#include "text/TextMoveCommands.h"
#include "text/TextStoreMenu.h"
#include "text/TextToolsWorkspace.h"
#include "text/TextWorkspace.h"

namespace quor {

void WireText() {
    ShellServices.loadCurrentTextLine = [](i16& line) {
        CurrentTextLineNo = line;
        LoadOrCreateTextLine(CurrentTextLineNo);
        line = CurrentTextLineNo;
    };
    // The exit procedure frees the sign-set state with its tables.
    ShellServices.dropSignBuffers = FreeAutoSignState;
    RegisterCommandHandler(36, 36, NewSerialSignJob);
    RegisterCommandHandler(37, 37, NewSignJob);
    RegisterCommandHandler(41, 41, [] { SelectOrEditText(0); });
    RegisterCommandHandler(42, 42, [] { SelectOrEditText(1); });
    RegisterCommandHandler(1383, 1383, TextIntoGraphicBox);
    // The guided sign job.
    RegisterCommandHandler(1318, 1318, GuidedSignJob);
    // The sign tools: the automatic sign menu, the ring engraving of
    // distance scales, the serial signs, the scale workspace and the text
    // workspace, and the text-store menu with the spreadsheet import.
    SetSignToolRow(1319, AutoSignMenu);
    SetSignToolRow(1381, SerialSignMenu);
    SetSignToolRow(1382, TextStoreMenu);
    SetSignToolRow(1384, RoundEngravingCommand);
    SetSignToolRow(9912, ScaleWorkspaceCommand);
    for (const TCommandCode code : {1319, 1381, 1382, 1384, 9912, 9920})
        if (code == 9920 || SignToolRowFilled(code))
            RegisterCommandHandler(code, code, [] { SignToolsDispatch(); });
    // The redraw request of a zoom survives the menu loop while the scale
    // workspace runs.
    ShellServices.scaleEditorActive = ScaleWorkspaceActive;
    // Typing into the line and the line property commands.
    RegisterTextLineEditor(EditCurrentTextLine);
    RegisterTextWorkspaceCommand(1320, 1322, [] { TextLinePropertyCommand(CurrentCommand); });
    RegisterTextWorkspaceCommand(1324, 1332, [] { TextLinePropertyCommand(CurrentCommand); });
    // Fitting the store into the limits, moving the current block, and the
    // move that places a new line or drags the current one.
    RegisterTextWorkspaceCommand(1301, 1301, TextFitCommand);
    RegisterTextWorkspaceCommand(1334, 1334, [] { MoveTextLine(0); });
    RegisterTextLineMover(MoveTextLine);
    // The text tools on many lines at once.
    RegisterTextWorkspaceCommand(9921, 9921, EnterTextTools);
}

}  // namespace quor
