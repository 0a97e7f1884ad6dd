#include "relief/ProjectNames.h"

#include <algorithm>
#include <vector>

#include "drawing/ProjectFiles.h"
#include "drawing/Selection.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"

namespace quor {

namespace {

// The relief settings: the reals at bytes 0 and 4 limit the tool height.
constexpr i16 kReliefToolSettingsRecord = 58;

std::string PendingCopy;

struct TPnParts {
    std::string folder, base, extension;
};

// Folder (with its trailing separator), base name and extension; a stored
// name written with slashes splits like one with backslashes. The extension
// starts at the last dot of the file part, so ".PLI" has no base name.
TPnParts PnSplit(std::string name) {
    std::replace(name.begin(), name.end(), '/', '\\');
    TPnParts p;
    const std::size_t slash = name.find_last_of("\\:");
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    p.folder = name.substr(0, start);
    const std::string file = name.substr(start);
    const std::size_t dot = file.rfind('.');
    p.base = dot == std::string::npos ? file : file.substr(0, dot);
    p.extension = dot == std::string::npos ? std::string() : file.substr(dot);
    return p;
}

void PnCut(std::string& name, i32 maxLength) {
    if (maxLength >= 0 && i32(name.size()) > maxLength) name.resize(std::size_t(maxLength));
}

bool PnPlaceholder(const std::string& name) { return name.empty() || name == ".PLI" || name == ".QRL"; }

// The common rule of both resolvers; minBytes is the size a usable file
// exceeds (profiles 17, reliefs 128).
void PnResolve(std::string& name, i32 maxLength, i64 minBytes, bool relief) {
    if (PnPlaceholder(name)) {
        name.clear();
        return;
    }
    const TPnParts p = PnSplit(name);
    if (p.base.empty()) {
        if (!relief)
            ShowInfo(MessageText(kMsgFileNameLabel, -39) + "\r\n" + name + "\r\n" +
                     MessageText(kMsgFileNameNotFound, -39));
        name.clear();
        return;
    }
    const std::string copy = ReliefProjectFolder() + p.base + p.extension;
    if (p.folder.empty()) {
        name = relief && FileSizeOf(copy) <= minBytes ? std::string() : copy;
    } else if (FileSizeOf(copy) > minBytes) {
        name = copy;
    } else if (FileSizeOf(name) <= minBytes) {
        name.clear();
    }
    PnCut(name, maxLength);
}

void PnRelative(std::string& name, i32 maxLength, const char* placeholder) {
    const TPnParts p = PnSplit(name);
    if (p.base.empty()) name = placeholder;
    else if (p.folder == ReliefProjectFolder()) name = p.base + p.extension;
    PnCut(name, maxLength);
}

}  // namespace

void InitProjectNames() { PendingCopy.clear(); }

std::string ReliefProjectFolder() { return ProjectFolder(); }

void EnsureFolderExists(const std::string& folder) {
    if (!sys::DirectoryExists(folder)) sys::CreateDir(folder);
    IOResult();
}

void ResolveProjectFile(std::string& name, i32 maxLength) { PnResolve(name, maxLength, kUsableProfileBytes - 1, false); }

void ResolveProjectRelief(std::string& name, i32 maxLength) { PnResolve(name, maxLength, kReliefHeaderBytes, true); }

void ProjectRelativeName(std::string& name, i32 maxLength) {
    // The object takes its file: the copy is no longer a cancelled one's.
    if (!PendingCopy.empty() && name == PendingCopy) PendingCopy.clear();
    PnRelative(name, maxLength, ".PLI");
}

void ProjectRelativeReliefName(std::string& name, i32 maxLength) { PnRelative(name, maxLength, ".QRL"); }

void NewProjectProfileName(std::string& name, i32 maxLength, u8 kind) {
    std::string e = PnSplit(name).extension;
    if (!name.empty() && name != kStandardProfileFile && e != ".000") return;
    std::string stem;
    if (kind == 0) stem = ReliefProjectFolder() + "SPIE";
    else if (kind == 1 || kind == 3) stem = ReliefProjectFolder() + "LINE";
    else return;
    std::string candidate;
    for (i32 n = 1;; ++n) {
        std::string number = std::to_string(n);
        if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
        candidate = stem + number + ".PLI";
        if (!FileExistsWild(candidate) || n >= 10000) break;
    }
    name = candidate;
    PnCut(name, maxLength);
    PendingCopy = name;
}

void StandardProfileToWork2(i32 shape, f32 size, f32 extension) {
    WriteProfileShape(shape, kProfileEditorFile, size, extension);
}

const std::string& PendingProjectCopy() { return PendingCopy; }

void ForgetProjectCopy() { PendingCopy.clear(); }

void DeleteProjectCopy(u8 isNew, i16 menuResult, const std::string& name) {
    if (!isNew || menuResult != 0 || name.empty()) return;
    if (PnSplit(name).folder != ReliefProjectFolder()) return;
    if (PendingCopy.empty() || name != PendingCopy) return;
    EraseIfExists(name);
    PendingCopy.clear();
}

void ClearSelectionTag() {
    if (FileSizeOf(kToolSelectionFile) < i64(sizeof(TVectorRecord))) return;
    TFile f;
    GuardedReset(f, kToolSelectionFile, i32(sizeof(TVectorRecord)), 2);
    if (!f.IsOpen()) return;
    TVectorRecord r{};
    i32 done = 0;
    GuardedBlockRead(f, &r, 1, done);
    if (done == 1) {
        r.value = 0.0f;
        sys::Seek(f, 0);
        GuardedBlockWrite(f, &r, 1, done);
    }
    GuardedClose(f);
}

void AppendToSelectionFile(const std::string& target, const std::string& source) {
    std::vector<TVectorRecord> add;
    ReadRecordFile(source, add);
    if (add.empty()) return;
    add.front().kind = 10;
    add.front().value = kJoinMark;
    TFile f;
    if (ReliefFileExists(target)) GuardedReset(f, target, i32(sizeof(TVectorRecord)), 2);
    else GuardedRewrite(f, target, i32(sizeof(TVectorRecord)));
    if (!f.IsOpen()) return;
    sys::Seek(f, sys::FileSize(f));
    i32 done = 0;
    GuardedBlockWrite(f, add.data(), i32(add.size()), done);
    GuardedClose(f);
    ConvertPenUpMoves(target, 1);
}

void SplitSelectionFile(const std::string& source, const std::string& target) {
    std::vector<TVectorRecord> all;
    ReadRecordFile(source, all);
    std::size_t mark = 0;
    while (mark < all.size() && all[mark].value != kJoinMark) ++mark;
    std::vector<TVectorRecord> moved(all.begin() + std::ptrdiff_t(mark), all.end());
    for (TVectorRecord& r : moved)
        if (r.value == kPenUpMark || r.value == kJoinMark) {
            r.kind = 11;
            r.value = 0.0f;
        }
    WriteRecordFile(target, moved.data(), i32(moved.size()));
    if (mark >= all.size()) return;
    TFile f;
    GuardedReset(f, source, i32(sizeof(TVectorRecord)), 2);
    if (!f.IsOpen()) return;
    sys::Seek(f, i64(mark));
    sys::Truncate(f);
    GuardedClose(f);
}

void ReportMissingFile(const std::string& fileName) {
    ShowInfo(MessageText(kMsgFileMissing1, -39) + " " + fileName + " " + MessageText(kMsgFileMissing2, -39));
}

f32 DefaultReliefToolHeight() {
    f32 values[2] = {};
    ReadParamRecord(kReliefToolSettingsRecord, values, i32(sizeof values));
    return std::min(values[0], values[1]);
}

}  // namespace quor
