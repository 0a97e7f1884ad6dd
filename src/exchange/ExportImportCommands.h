// The one way into every import and export format: a command code in
// CurrentCommand and a file name (the job file for exports). Formats are
// filled in by registration, as command handlers are; a code without a
// registered format answers with the shell's not-available line and does
// nothing else. A few view commands are routed here for callers that show a
// file other than the current layer.
#pragma once

#include <string>

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"

namespace quor {

using TImportExportCommand = TCommandCode;

constexpr i16 kMsgExportTitle = 193;
constexpr i16 kMsgExportAids = 1709;
constexpr TImportExportCommand kHandOffCommand = 3113;
constexpr TImportExportCommand kExportAidsCommand = 3193;
constexpr TImportExportCommand kMachineWindowCommand = 3200;

// A reader gets the dispatcher's file name (most ask for their own file).
using TImportReader = void (*)(const std::string& name);
// A writer gets the job file and the direct flag (a remembered export run
// without dialogs); false when nothing went out (cancelled or failed).
using TExportWriter = bool (*)(const std::string& jobFile, bool direct);

void RegisterImportReader(TImportExportCommand code, TImportReader reader);
void RegisterExportWriter(TImportExportCommand code, TExportWriter writer);
void ClearExchangeFormats();

// The codes of the import and export tables (the view commands aside).
bool IsImportCode(TImportExportCommand code);
bool IsExportCode(TImportExportCommand code);
// True when the code's reader or writer is registered.
bool FormatBuilt(TImportExportCommand code);

// Runs CurrentCommand on the file. True for a code of the tables, false for
// any other; the pending CamError is reported last either way.
bool ExportImportDispatch(const std::string& fileName, bool direct);

// True when the last dispatched writer ran and left no error: the job went
// out completely at least once since ClearExportDone.
bool ExportDone();
void ClearExportDone();

// Codes 3110 and 3111: the job file as a .Q2R drawing (9-byte records);
// false when no name was chosen or the copy failed.
bool ExportQ2RFile(const std::string& jobFile);

// The steps around readers and writers, replaceable by tests.
struct TDispatchSteps {
    void (*mergeSelection)();
    bool (*saveUndoState)(u16 parts);
    void (*clearPromptArea)();
    void (*showExportLine)(const std::string& text);
    void (*reportCamError)();
};
extern TDispatchSteps DispatchSteps;

void InitExportImport();

}  // namespace quor
