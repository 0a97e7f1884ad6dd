// Project files (.PRO): the whole job as one file, a head with a title line
// and the document note followed by the LHA archive of the PROJECT folder
// below the work directory. Unpacking is all or nothing: the head and every
// archive member are checked, the members are written into a fresh folder,
// and only then do they replace the files of PROJECT.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kProjectFormat = 2;
constexpr std::size_t kProjectTitleBytes = 78, kProjectNoteBytes = 200;
constexpr const char* kProjectArchiveName = "ERG.LZH";
constexpr const char* kProjectDrawingName = "_Project.SLD";

#pragma pack(push, 1)
struct TProjectFileHead {
    i16 format;
    char title[kProjectTitleBytes];
    char note[kProjectNoteBytes];
};
#pragma pack(pop)
static_assert(sizeof(TProjectFileHead) == 280);

using TProjectNote = std::array<std::string, 4>;

// WorkDir + "PROJECT\"; the fresh folder an unpack writes into first.
std::string ProjectFolder();
std::string ProjectUnpackFolder();
// The plain files of the project folder, hidden and read-only ones too.
std::vector<std::string> ProjectFolderFiles();
bool ProjectFolderHasFiles();
void DeleteProjectFolderFiles();

// The head of format 2: the title line ends in CR LF at bytes 76-77, the
// note lines are joined by CR LF; both filled up with blanks.
TProjectFileHead MakeProjectHead(const std::string& versionText, const TProjectNote& note);
// The note block split at CR into at most four lines of at most 50
// characters (LF skipped); lines the block does not reach are empty.
TProjectNote SplitProjectNote(std::string_view block);
// DOS code-page umlauts of an extracted name in the Windows code page.
std::string DosUmlautsToWindows(std::string name);

// Packs the project folder into its ERG.LZH (any old one erased first);
// 0 or the archiver's result.
i32 PackProjectFolder();
// Writes the .PRO (head, then ERG.LZH byte for byte) through a temporary
// file that replaces target only when complete; 0 or an I/O result.
i32 WriteProjectFile(const std::string& target, const TProjectFileHead& head);

enum class TUnpackState : u8 { Done, Unreadable, UnknownFormat, ArchiveFailed };
struct TUnpackResult {
    TUnpackState state = TUnpackState::Unreadable;
    i32 code = 0;         // the archiver's result for ArchiveFailed
    std::string badName;  // the member refused
    bool hasNote = false; // format 2
    TProjectNote note;
};
// Unpacks a .PRO into the project folder; on any failure the folder is
// left as it was.
TUnpackResult UnpackProject(const std::string& file);

}  // namespace quor
