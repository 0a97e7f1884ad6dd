// The NC output buffer and line writer: every character of an NC program
// passes through here. Lines are block-number prefix, text and the
// dialect's line end; output is gathered in a 5000-byte buffer so that the
// file sees one block write per 5000 bytes.
#pragma once

#include <string>
#include <string_view>

#include "nc/NcContext.h"

namespace quor {

// Longest composed line: prefix, text and line end.
constexpr int kNcMaxLine = 255;

// Writes the waiting bytes of OutBuffer to NcFile and empties the buffer.
// A short write sets WriteFailed, and no later flush clears it.
void FlushNcBuffer(TNcExportContext& ctx);

// Appends text unchanged (no prefix, no line end); flushes first when the
// buffer would reach 5000 bytes.
void AppendNcText(std::string_view text, TNcExportContext& ctx);

// The line end of the dialect.
std::string_view NcLineEnd(const TNcExportContext& ctx);

// The block-number prefix of the next line (may be empty); advances
// BlockNumber when it makes a number.
std::string NcLinePrefix(TNcExportContext& ctx);

// Writes one complete line: one leading blank of text dropped, nothing for
// an empty text; an over-long text is cut so that the line end stays.
void WriteNcLine(std::string_view text, TNcExportContext& ctx);

}  // namespace quor
