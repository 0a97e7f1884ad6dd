// The screen side of the export preparation: the tool box that the station
// checks show, the tool dialog on the job's working table and the marking
// of a contour that could not be milled.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/ToolTable.h"

namespace quor {

// The three buttons cancel, go on and tool dialog: 1, 2, 3; 0 for Esc.
i16 ExportToolBox(const std::string& caption, const std::string& text);
// The tool dialog on the table, starting at slot index.
bool ChooseExportTool(const std::string& title, TToolTable& table, i16& index);
// Draws records going into the job in the colour; none flushes the
// buffered polygon when the job is complete.
void ShowJobRecords(const TVectorRecord* records, i32 n, i16 colour);
// Draws the contour of the file in colour 12 and crosses its extent box.
void MarkFailedContour(const std::string& file);

}  // namespace quor
