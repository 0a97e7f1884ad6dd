// Glyphs of the target font as ordinary vector files: a glyph's ops become
// 13-byte records for editing in the glyph work file, and a vector file
// becomes the ops of one glyph of the font again. Replacing a glyph builds
// the new font file beside the old one and puts it in place in one step,
// carrying the class kerning matrix behind the glyph data.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Message texts of the glyph commands.
constexpr u16 kMsgGlyphNoData = 42, kMsgGlyphTooLarge = 392, kMsgGlyphBadFloats = 1234;
// A stored glyph must lie inside -300..300 font units.
constexpr f32 kGlyphStoreLimit = 300;

// The record of one glyph op (the op's bytes at op, complete); false for an
// op that makes no record.
bool GlyphOpToRecord(const u8* op, TVectorRecord& out);
// Appends the op bytes of one record; false when the kind makes no op.
bool GlyphRecordToOp(const TVectorRecord& r, std::vector<u8>& out);
// Sets a float of an exported record to 0 when it is not usable (exponent
// bits all set or all set but the last, or a magnitude above 100000); true
// when it did.
bool ZeroBadGlyphFloat(f32& v);

// The op bytes of a glyph of the loaded font as the decoder walks them: they
// end at the glyph's end, at an op code outside the table or at an op that
// does not fit.
std::vector<u8> GlyphOpBytes(int code);

// Writes the glyph of code of the loaded font into a new vector file; an
// empty file for codes below 32, glyphs without bytes or no font. Floats
// that cannot be used are written as 0; their count is shown with message
// 1234 and returned.
int ExportGlyph(const std::string& target, int code);
// For codes above 31: appends the ops of the records of the source vector
// file to out and adds their byte count to counter.
void VectorsToGlyphOps(const std::string& source, std::vector<u8>& out, int code, i32& counter);
// Writes a whole font file beside the font (WriteBeside) and puts it in the
// font's place in one step; on failure the font stays as it was, the
// beside-file is gone and CamError holds the I/O code.
bool WriteFontFile(const std::string& font, const std::vector<u8>& image);
// Replaces the glyph of code (32..255) of the loaded font's file by the ops
// of the source vector file. False (the font file unchanged) without a font,
// for a glyph table that does not fit the file, or when writing fails
// (CamError holds the I/O code).
bool ReplaceGlyph(const std::string& source, int code);

}  // namespace quor
