// Previews of files: each routine scales one file into a box of the screen
// and draws it with the drawing layer (thumbnails of the file list dialog,
// the preview box of the open dialog), and the file note of documents.
// Previews read only what they show, never touch a work file (conversions
// go to private temporary files) and draw nothing for a header that does
// not fit its file.
#pragma once

#include <string>
#include <string_view>

#include "foundation/base/StandIns.h"
#include "foundation/screen/ScreenAreas.h"
#include "platform/Pascal.h"

namespace quor {

// Conversions and drawings of other subsystems that previews use. Each
// starts as its named stand-in (false: the preview stays an empty box) and
// is filled by the program's wiring. Targets are the preview's own files.
struct TFilePreviewServices {
    // STL triangles into a 13-byte vector file.
    QUOR_SEAM(FilePreviewServices, stlToVectors, bool (*)(const std::string& stlFile, const std::string& vectorFile));
    // Whether the mesh of the last stlToVectors ended before its end (an
    // ASCII mesh without "endsolid", a binary one with fewer facets than its
    // count): the preview shows what was read and says it was cut.
    QUOR_SEAM(FilePreviewServices, stlCut, bool (*)());
    // A relief grid of 186 x 186 points from the triangles of a vector file.
    QUOR_SEAM(FilePreviewServices, trianglesToRelief,
              bool (*)(const std::string& vectorFile, const std::string& reliefFile));
    // A relief file turned into the lit picture of its surface (in place).
    QUOR_SEAM(FilePreviewServices, shadeRelief, bool (*)(const std::string& reliefFile));
    // A .SOR engraving file as vector records.
    QUOR_SEAM(FilePreviewServices, sorToVectors, bool (*)(const std::string& sorFile, const std::string& vectorFile));
    // A TIFF picture as a relief grid.
    QUOR_SEAM(FilePreviewServices, tiffToRelief, bool (*)(const std::string& tiffFile, const std::string& reliefFile));
    // A packed .QRP relief unpacked into a relief grid.
    QUOR_SEAM(FilePreviewServices, unpackRelief, bool (*)(const std::string& qrpFile, const std::string& reliefFile));
    // The text lines of a document drawn at a scale (pixels per mm) with the
    // world point (originX, originY) at the bottom left of a box of height h.
    QUOR_SEAM(FilePreviewServices, drawSldTextLines,
              void (*)(const std::string& sldFile, f32 scale, f32 originX, f32 originY, i32 height));
};
extern TFilePreviewServices FilePreviewServices;

// The private files of the conversions (in the work directory).
constexpr const char* kPreviewVectorFile = "QPrevVek.TMP";
constexpr const char* kPreviewReliefFile = "QPrevRel.TMR";

constexpr const char* kPreviewErrorText = "ERROR !!!";
// The mark over the preview of a file cut short (an STL mesh, a JPEG
// picture): what was read is drawn, the mark says it is not the whole file.
constexpr i16 kMsgPreviewCut = 27647;

void InitFilePreviews();

// The four note lines of an existing .sld, .akv or .wzb file joined by CR
// LF; empty for other files, an invalid note or a failed read.
std::string ReadFileNote(std::string_view fileName, std::string_view lowerExtension);

// The open dialog's own previews of .tm1 and .rlf files into the box.
void PreviewVectorFile(const TButtonRec& box, const std::string& fileName);
void PreviewReliefFile(const TButtonRec& box, const std::string& fileName);

// The previews of the file list and of the preview callback. Each clips to
// the box shrunk by one pixel and draws relative to it; fill colour codes
// below 0 mean 15.
void PreviewVectorData(const std::string& fileName, const TButtonRec& box, i16 fill, bool sizeText);
void PreviewVectorDataInBox(const std::string& fileName, const TButtonRec& box);
void PreviewSldFile(const std::string& fileName, const TButtonRec& box, i16 fill, bool sizeText, bool noteLine);
void PreviewSldInBox(const std::string& fileName, const TButtonRec& box, bool noteLine);
void PreviewStlFile(const std::string& fileName, const TButtonRec& box, i16 fill, bool sizeText);
void PreviewStlInBox(const std::string& fileName, const TButtonRec& box);
void PreviewSorFile(const std::string& fileName, const TButtonRec& box);
void PreviewSorInBox(const std::string& fileName, const TButtonRec& box);
void PreviewReliefGrid(const std::string& fileName, const TButtonRec& box);
void PreviewReliefGridInBox(const std::string& fileName, const TButtonRec& box);
void PreviewFloatRelief(const std::string& fileName, const TButtonRec& box);
void PreviewPackedRelief(const std::string& fileName, const TButtonRec& box);
void PreviewRlfFile(const std::string& fileName, const TButtonRec& box);
void PreviewTiffFile(const std::string& fileName, const TButtonRec& box);
void PreviewPcxFile(const std::string& fileName, const TButtonRec& box);
void PreviewPcxInBox(const std::string& fileName, const TButtonRec& box);
// Type 0 BMP, 1 GIF, 2 JPEG.
void PreviewPicture(const std::string& fileName, const TButtonRec& box, i32 type);
void PreviewPictureInBox(const std::string& fileName, const TButtonRec& box, i32 type);
void PreviewProjectNote(const std::string& fileName, const TButtonRec& box);

// A vector file of 13- or 9-byte records fitted into the box with axis lines
// (fill colour code below 0: 15); flag 1 adds the size text.
void DrawVectorFilePreview(const std::string& fileName, const TButtonRec& box, i16 colour, i16 flag);
// A vector file fitted into the box less one pixel on each side.
void DrawFileInBox(const std::string& fileName, const TButtonRec& box);

// The thumbnail of a file by its upper-cased extension (cut to four
// characters; ".JPEG" and ".TIFF" count as their types); false when the
// extension has none.
bool PreviewByExtension(const std::string& fileName, const TButtonRec& box);

}  // namespace quor
