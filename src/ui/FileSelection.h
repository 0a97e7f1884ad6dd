// The file selection every command uses to choose a file to open or a name
// to save under: filters and allowed extensions by file kind, the open/save
// dialog with notes and previews, the library, and the check of the name.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "platform/Raster.h"
#include "ui/FileDialog.h"
#include "ui/FileKinds.h"

namespace quor {

// 1 while the dialog runs: the redraw behind it also clears the prompt strip.
extern u8 FileDialogOpen;

constexpr const char* kPreviewExtensions = ".q2r.pli.sld.qrl.qrp.qrs.sor.pcx.bmp.gif.jpg.jpeg.stl.pro.tif.tiff";
constexpr i16 kMsgPathTooLong = 7404;

void InitFileSelection();

// name: the full path of the chosen file with an upper-case extension, or
// empty when the user cancelled, chose an extension the kind does not allow
// or a path longer than 255 characters (both with a message). In mode 1 a
// non-empty name is where the save dialog starts.
void SelectFile(const std::string& folder, const std::string& extension, TFileKind kind, TFileDialogMode mode,
                std::string& name);

// The request SelectFile hands to the dialog (without running it).
TFileDialogRequest BuildFileDialogRequest(const std::string& startName, const std::string& extension,
                                          TFileKind kind, TFileDialogMode mode);

// The dialog's preview of a selected file, by its extension.
void FilePreviewCallback(gfx::Context* dc, const TButtonRec& rect, const std::string& fileName);
// The file list dialog on a folder with a pattern list.
bool LibraryCallback(const std::string& folder, const std::string& patterns, std::string& result);

}  // namespace quor
