// The content interpreter of the PDF library layer: walks a page's content
// stream operator by operator (through qpdf's tokeniser) and reports paths,
// painting, clipping, the graphics-state stack and the matrix to the
// handlers of a parse-interface record. Form XObjects are descended inside
// a saved state with their /Matrix and their own resources; images, inline
// images and text are skipped, text only noted. Only PdfLibrary.cpp uses it.
#pragma once

#include <functional>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "platform/PdfLibrary.h"

namespace quor {

struct TPdfWalkResult {
    bool textShown = false;   // a text-showing operator was reached
    bool completed = true;    // false when a limit ended the walk
};

// Walks the content of a page. report(code, kind, message) receives every
// problem (operands that do not fit, limits, damaged streams). handlers may
// be null for a walk that only looks for text.
TPdfWalkResult WalkPdfPageContent(QPDF& qpdf, QPDFObjectHandle page, const TPdfParseInterface* handlers,
                                  void* data, void* obj,
                                  const std::function<void(i32, i32, const std::string&)>& report);

}  // namespace quor
