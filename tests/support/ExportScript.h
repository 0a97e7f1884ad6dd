// The script of "Export paths" (command 3198) from the I/O menu, up to the
// NC file named in the file dialog: one place for every scripted run that
// exports its job, so that they all follow the export's route.
#pragma once

#include <string>

#include "../toolpath/MenuScript.h"
#include "ui/FileDialog.h"

namespace quor::test {

// Needs the menu file open: call it once the program runs. The layers
// exported are those of parameter record 19, in the stored dialect.
inline std::string ExportPathsScript(const std::string& name) {
    const TButtonRec& f = FileDialogLayout().nameField;
    const std::string menu = "key Alt+O\nwait 300\n" + MenuListEntry(3, 3198) + "wait 500\n";
    return menu + Tap((f.left + f.right) / 2, (f.top + f.bottom) / 2) + "text " + name + "\nwait 20\nkey Enter\nwait 800\n";
}

}  // namespace quor::test
