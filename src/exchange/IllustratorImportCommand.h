// Import code 3006: an Illustrator or Illustrator-style EPS file chosen in
// the open dialog (in the folder of the last import) read into the current
// layer and, at every Illustrator layer end, into the next layer. Files
// that are PDF documents are refused with a pointer to the PDF import.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// True when the file may be read: false (with an information box) when it
// begins with "%PDF" or cannot be opened.
bool CheckNotPdf(const std::string& fileName);
// The paths of the file into layerFile and the layers after it; curve
// segments as the curve setting (0: Bezier records). The end state of the
// reading (kAiEnded when it ran through).
i16 ReadIllustratorFile(const std::string& fileName, const std::string& layerFile, i16 curveSegments);
void ImportIllustrator(const std::string& layerFile);

// The help entry shown after a reading error; replaceable by tests.
extern void (*IllustratorHelp)(i16 entry);

}  // namespace quor
