#include "drawing/ProjectFiles.h"

#include <algorithm>
#include <cstring>

#include "drawing/LhaArchive.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/ProgramDirs.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

constexpr i64 kProjectCopyBlock = 65535;
constexpr std::size_t kProjectNoteLine = 50;

std::vector<std::string> PlainFilesOf(const std::string& folder) {
    std::vector<std::string> names;
    sys::TSearchRec sr;
    for (i32 r = sys::FindFirst(folder + "*.*", faAnyFile, sr); r == 0; r = sys::FindNext(sr))
        if ((sr.Attr & (faDirectory | faVolumeID)) == 0) names.push_back(sr.Name);
    sys::FindClose(sr);
    return names;
}

void EraseFilesOf(const std::string& folder) {
    for (const std::string& name : PlainFilesOf(folder)) {
        sys::SetFAttr(folder + name, 0);
        TFile f;
        sys::Assign(f, folder + name);
        sys::Erase(f);
    }
    IOResult();
}

void EraseProjectArchive() {
    TFile f;
    sys::Assign(f, ProjectFolder() + kProjectArchiveName);
    if (sys::FileExists(f.name)) sys::Erase(f);
    IOResult();
}

// The whole file, read in blocks with the progress bar.
bool ReadProjectBytes(const std::string& name, std::vector<u8>& out) {
    TFile f;
    sys::Assign(f, name);
    const u8 mode = FileMode;
    FileMode = 0;
    sys::Reset(f, 1);
    FileMode = mode;
    if (IOResult() != 0) return false;
    const i64 size = std::max<i64>(sys::FileSize(f), 0);
    out.assign(std::size_t(size), 0);
    KernelProgressBeginPart(i32(std::min<i64>(size, 0x7FFFFFFF)));
    i64 at = 0;
    while (at < size) {
        i64 done = 0;
        sys::BlockRead(f, out.data() + at, std::min(kProjectCopyBlock, size - at), &done);
        if (done <= 0) break;
        at += done;
        KernelProgressShow(i32(std::min<i64>(at, 0x7FFFFFFF)));
    }
    sys::Close(f);
    return IOResult() == 0 && at == size;
}

bool WriteMemberFile(const std::string& name, const TArchiveMember& m) {
    TFile f;
    sys::Assign(f, name);
    sys::Rewrite(f, 1);
    if (IOResult() != 0) return false;
    i64 done = 0;
    if (!m.data.empty()) sys::BlockWrite(f, m.data.data(), i64(m.data.size()), &done);
    sys::Close(f);
    const bool ok = IOResult() == 0 && done == i64(m.data.size());
    if (ok && m.time != 0) sys::SetFileTimes(name, std::time_t(m.time));
    return ok;
}

// Writes the members into the fresh folder, then moves them into the
// project folder in place of its files. False (project folder untouched)
// when a member cannot be written.
bool ReplaceProjectFiles(const std::vector<TArchiveMember>& members) {
    const std::string fresh = ProjectUnpackFolder();
    if (sys::DirectoryExists(fresh)) EraseFilesOf(fresh);
    else sys::CreateDir(fresh.substr(0, fresh.size() - 1));
    IOResult();
    bool ok = true;
    for (const TArchiveMember& m : members)
        if (!WriteMemberFile(fresh + m.name, m)) {
            ok = false;
            break;
        }
    if (ok) {
        DeleteProjectFolderFiles();
        for (const std::string& name : PlainFilesOf(fresh)) sys::ReplaceFile(fresh + name, ProjectFolder() + name);
        IOResult();
    }
    EraseFilesOf(fresh);
    sys::RemoveDir(fresh.substr(0, fresh.size() - 1));
    IOResult();
    return ok;
}

}  // namespace

std::string ProjectFolder() { return WorkDir + "PROJECT\\"; }
std::string ProjectUnpackFolder() { return WorkDir + "PROJECT.NEW\\"; }

std::vector<std::string> ProjectFolderFiles() { return PlainFilesOf(ProjectFolder()); }
bool ProjectFolderHasFiles() { return !ProjectFolderFiles().empty(); }
void DeleteProjectFolderFiles() { EraseFilesOf(ProjectFolder()); }

TProjectFileHead MakeProjectHead(const std::string& versionText, const TProjectNote& note) {
    TProjectFileHead h;
    h.format = kProjectFormat;
    std::memset(h.title, ' ', sizeof h.title);
    const std::string title = (" Tekvol-Project \r\n" + versionText).substr(0, kProjectTitleBytes - 2);
    std::memcpy(h.title, title.data(), title.size());
    h.title[kProjectTitleBytes - 2] = '\r';
    h.title[kProjectTitleBytes - 1] = '\n';
    std::string block;
    for (std::size_t k = 0; k < note.size(); ++k) {
        if (k > 0) block += "\r\n";
        block += note[k].substr(0, kProjectNoteLine);
    }
    block.resize(kProjectNoteBytes, ' ');
    std::memcpy(h.note, block.data(), kProjectNoteBytes);
    return h;
}

TProjectNote SplitProjectNote(std::string_view block) {
    TProjectNote lines;
    std::size_t k = 0;
    for (const char c : block) {
        if (c == '\r') {
            if (++k == lines.size()) break;
        } else if (c != '\n' && lines[k].size() < kProjectNoteLine) {
            lines[k] += c;
        }
    }
    return lines;
}

std::string DosUmlautsToWindows(std::string name) {
    static constexpr u8 kFrom[] = {129, 132, 142, 148, 153, 154, 225};
    static constexpr u8 kTo[] = {252, 228, 196, 246, 214, 220, 223};
    for (char& c : name)
        for (std::size_t k = 0; k < sizeof kFrom; ++k)
            if (u8(c) == kFrom[k]) {
                c = char(kTo[k]);
                break;
            }
    return name;
}

i32 PackProjectFolder() {
    EraseProjectArchive();
    return WriteStoredArchive(ProjectFolder(), ProjectFolder() + kProjectArchiveName);
}

i32 WriteProjectFile(const std::string& target, const TProjectFileHead& head) {
    std::vector<u8> archive;
    if (!ReadProjectBytes(ProjectFolder() + kProjectArchiveName, archive)) return kIoNotFound;
    TFile f;
    sys::Assign(f, sys::BesideName(target));
    sys::Rewrite(f, 1);
    if (i32 r = IOResult()) return r;
    i64 done = 0, total = 0;
    sys::BlockWrite(f, &head, i64(sizeof head), &done);
    total += done;
    KernelProgressBeginPart(i32(std::min<i64>(i64(archive.size()), 0x7FFFFFFF)));
    for (i64 at = 0; at < i64(archive.size()) && PendingIOResult() == 0; at += kProjectCopyBlock) {
        sys::BlockWrite(f, archive.data() + at, std::min(kProjectCopyBlock, i64(archive.size()) - at), &done);
        total += done;
        KernelProgressShow(i32(std::min<i64>(at + done, 0x7FFFFFFF)));
    }
    i32 r = IOResult();
    sys::Close(f);
    if (r == 0) r = IOResult();
    if (r == 0 && total != i64(sizeof head + archive.size())) r = kIoDiskFull;
    const bool placed = sys::PlaceBeside(target, r == 0);
    const i32 failed = IOResult();
    return placed ? 0 : r != 0 ? r : failed;
}

TUnpackResult UnpackProject(const std::string& file) {
    TUnpackResult result;
    std::vector<u8> bytes;
    if (!ReadProjectBytes(file, bytes) || bytes.size() < 2) return result;
    const i16 format = i16(bytes[0] | (bytes[1] << 8));
    if (format != 1 && format != 2) {
        result.state = TUnpackState::UnknownFormat;
        return result;
    }
    std::size_t start = 2;
    if (format == 2) {
        start = sizeof(TProjectFileHead);
        if (bytes.size() < start) return result;
        result.hasNote = true;
        result.note = SplitProjectNote(
            std::string_view(reinterpret_cast<const char*>(bytes.data()) + offsetof(TProjectFileHead, note),
                             kProjectNoteBytes));
    }
    const std::vector<u8> archive(bytes.begin() + std::ptrdiff_t(start), bytes.end());
    std::vector<TArchiveMember> members;
    result.state = TUnpackState::ArchiveFailed;
    result.code = ReadArchiveMembers(archive, members, result.badName);
    if (result.code != 0) return result;
    for (TArchiveMember& m : members) m.name = DosUmlautsToWindows(m.name);
    if (!ReplaceProjectFiles(members)) {
        result.code = kIoDenied;
        return result;
    }
    result.state = TUnpackState::Done;
    return result;
}

}  // namespace quor
