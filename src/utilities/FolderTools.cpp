#include "utilities/FolderTools.h"

#include <array>
#include <cstring>

#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "platform/Cp1252.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

constexpr std::array<u32, 4> kScrambleKey = {0x5A3C9E17u, 0xC4B2F08Du, 0x1E6A7B39u, 0x93D5264Fu};
constexpr std::size_t kMailColumn = 30;
constexpr const char* kMailMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr u8 kPlainFiles = faReadOnly | faSysFile | faArchive;

std::string MailPart(const std::string& s, std::size_t from) { return s.size() > from ? s.substr(from) : std::string(); }

std::string MailColumn(std::string s) {
    s.resize(kMailColumn, ' ');
    return s;
}

bool IsDotEntry(const std::string& n) { return n == "." || n == ".."; }

// Every entry of a folder (links included, "." and ".." left out).
std::vector<sys::TSearchRec::Entry> FolderEntries(const std::string& folder) {
    sys::TSearchRec rec;
    std::vector<sys::TSearchRec::Entry> out;
    if (sys::FindFirst(folder + "*.*", faAnyFile, rec) == 0) {
        do {
            if (!IsDotEntry(rec.Name)) out.push_back({rec.Name, rec.Size, rec.Attr, rec.Time});
        } while (sys::FindNext(rec) == 0);
    }
    sys::FindClose(rec);
    return out;
}

}  // namespace

TMailHeaders ReadMailHeaders(const std::string& folder, const std::string& fileName) {
    TMailHeaders h;
    TTextFile f;
    sys::Assign(f, folder + fileName);
    sys::ResetText(f);
    if (IOResult() != 0) return h;
    bool from = false, date = false, subject = false;
    std::string line;
    while (!(from && date && subject) && !sys::Eof(f)) {
        sys::ReadLine(f, line);
        if (IOResult() != 0) break;
        if (line.empty()) continue;
        if (!from && (line.rfind("From: ", 0) == 0 || line.rfind("from: ", 0) == 0)) {
            h.from = MailPart(line, 6);
            from = true;
        } else if (!date && (line.rfind("Date: ", 0) == 0 || line.rfind("date: ", 0) == 0)) {
            h.date = MailPart(line, line.find(", ") != std::string::npos ? 11 : 6);
            date = true;
        } else if (!subject && (line.rfind("Subject: ", 0) == 0 || line.rfind("subject: ", 0) == 0)) {
            h.subject = MailPart(line, 9);
            subject = true;
        }
    }
    sys::Close(f);
    IOResult();
    return h;
}

std::string MailDateKey(const std::string& date) {
    std::string day = "??", month = "??", year = "??", time = "??";
    const std::size_t blank = date.find(' ');
    if (blank != std::string::npos) {
        day = date.substr(0, blank);
        if (day.size() == 1) day = "0" + day;
        const std::string rest = date.substr(blank + 1);
        const std::size_t b2 = rest.find(' ');
        if (b2 != std::string::npos) {
            const std::string name = Cp1252UpperStr(rest.substr(0, b2));
            for (int m = 0; m < 12; ++m)
                if (name == kMailMonths[m]) month = std::string(1, char('0' + (m + 1) / 10)) + char('0' + (m + 1) % 10);
            const std::string tail = rest.substr(b2 + 1);
            year = tail.size() > 2 ? tail.substr(2, 2) : std::string();
            time = MailPart(tail, 5);
            const std::size_t paren = time.find('(');
            if (paren != std::string::npos) {
                std::size_t end = paren;
                while (end > 0 && time[end - 1] == ' ') --end;
                time.resize(end);
            }
        }
    }
    return year + month + day + " " + time;
}

std::string MailListLine(const TMailHeaders& h, const std::string& fileName) {
    std::string sender = h.from;
    const std::size_t lt = sender.find('<'), gt = sender.find('>');
    if (lt != std::string::npos && gt != std::string::npos && gt > lt) sender = sender.substr(lt + 1, gt - lt - 1);
    return MailDateKey(h.date) + "\t" + MailColumn(sender) + "\t" + MailColumn(h.subject) + "\t" + fileName;
}

std::vector<std::string> FolderFileNames(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    sys::TSearchRec rec;
    if (sys::FindFirst(folder + pattern, kPlainFiles, rec) == 0) {
        do {
            if (!(rec.Attr & (faDirectory | faHidden | faVolumeID))) names.push_back(rec.Name);
        } while (sys::FindNext(rec) == 0);
    }
    sys::FindClose(rec);
    return names;
}

bool WriteListBeside(const std::string& path, const std::function<bool(TFile&)>& write) {
    const i32 before = CamError;
    CamError = 0;
    TTextFile f;
    Assign(f, sys::BesideName(path));
    RewriteT(f);
    bool whole = CamError == 0;
    if (whole) {
        whole = write(f);
        whole = CheckIOResult() == 0 && whole;
        sys::Close(f);
        whole = CheckIOResult() == 0 && whole;
    }
    if (!PlaceBeside(path, whole)) {
        ShowInfo(MessageText(kMsgWriteError, -kMessageTextLength));
        return false;
    }
    if (CamError == 0) CamError = before;
    return true;
}

bool WriteNameList(const std::string& path, const std::vector<std::string>& lines) {
    return WriteListBeside(path, [&](TFile& f) {
        for (const std::string& l : lines) {
            sys::WriteLn(f, l);
            if (PendingIOResult() != 0) return false;
        }
        return true;
    });
}

bool ScrambleFile(const std::string& path) {
    TFile f;
    sys::Assign(f, path);
    const u8 mode = FileMode;
    FileMode = 2;
    sys::Reset(f, 4);
    FileMode = mode;
    if (CheckIOResult() != 0) return false;
    std::vector<u32> block(kScrambleBlockRecords);
    i64 at = 0;
    bool ok = true;
    for (;;) {
        i64 done = 0;
        sys::Seek(f, at);
        sys::BlockRead(f, block.data(), kScrambleBlockRecords, &done);
        if (CheckIOResult() != 0) {
            ok = false;
            break;
        }
        for (i64 k = 0; k < done; ++k) block[std::size_t(k)] ^= kScrambleKey[std::size_t(k % 4)];
        sys::Seek(f, at);
        if (done > 0) sys::BlockWrite(f, block.data(), done);
        if (CheckIOResult() != 0) {
            ok = false;
            break;
        }
        at += done;
        if (done < kScrambleBlockRecords) break;
    }
    sys::Close(f);
    return CheckIOResult() == 0 && ok;
}

TTreeCount CountFolderTree(const std::string& folder) {
    TTreeCount c;
    c.folders = 1;
    for (const auto& e : FolderEntries(folder)) {
        if (sys::IsSymbolicLink(folder + e.Name)) continue;
        if (e.Attr & faDirectory) {
            const TTreeCount sub = CountFolderTree(folder + e.Name + "\\");
            c.folders += sub.folders;
            c.files += sub.files;
        } else if (!(e.Attr & (faHidden | faSysFile | faVolumeID))) {
            ++c.files;
        }
    }
    return c;
}

void ScrambleFolderTree(const std::string& folder, const std::function<void(const std::string&)>& shown) {
    for (const auto& e : FolderEntries(folder)) {
        const std::string path = folder + e.Name;
        // A link may lead out of the tree or round in a circle.
        if (sys::IsSymbolicLink(path)) continue;
        if (e.Attr & faDirectory) {
            ScrambleFolderTree(path + "\\", shown);
            continue;
        }
        if (e.Name == "Thumbs.db") {
            TFile t;
            Assign(t, path);
            Erase(t);
            continue;
        }
        if (e.Attr & faReadOnly) SetFAttr(path, faArchive);
        if (e.Attr & (faHidden | faSysFile | faVolumeID)) continue;
        if (shown) shown(e.Name);
        ScrambleFile(path);
    }
}

bool RenameUnlessTaken(const std::string& folder, const std::string& oldName, const std::string& newName) {
    if (oldName == newName) return true;
    const std::string from = folder + oldName, to = folder + newName;
    std::string fromOs, toOs;
    const bool same = sys::ToOsPath(from, false, fromOs) == 0 && sys::ToOsPath(to, false, toOs) == 0 && fromOs == toOs;
    if (!same && (sys::FileExists(to) || sys::DirectoryExists(to))) return false;
    CamError = 0;
    ReNameFile(from, to);
    return CamError == 0;
}

std::vector<std::string> RestoreVideoSuffixesIn(const std::string& folder) {
    std::vector<std::string> skipped;
    for (const std::string& name : FolderFileNames(folder, "*.*")) {
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos) continue;
        const std::string ext = Cp1252UpperStr(name.substr(dot));
        const char* to = ext == ".WST" ? ".wmv" : ext == ".AST" ? ".avi" : nullptr;
        if (to == nullptr) continue;
        const std::string newName = name.substr(0, dot) + to;
        if (!RenameUnlessTaken(folder, name, newName)) skipped.push_back(name);
    }
    return skipped;
}

}  // namespace quor
