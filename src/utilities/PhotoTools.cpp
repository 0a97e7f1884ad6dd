/*
 * Renames pictures after their time or with an added text, and finds the pictures of one folder
 * tree again in another. The renaming functions only build a new name; RenameEach applies it to
 * one folder and returns the names it could not change. The duplicate search fingerprints the
 * reference tree, sorts the result and looks up each file of the search tree in it. Folder
 * arguments must end with a separator, since file names are joined to them directly.
 */
#include "utilities/PhotoTools.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/base/CamState.h"
#include "foundation/files/GuardedFiles.h"
#include "platform/PascalFile.h"
#include "utilities/FolderTools.h"

namespace quor {

namespace {

// Compared with the start of the whole name, case included, so "img_0001.jpg" does not match.
constexpr const char* kCameraPrefixes[] = {"IMG", "IMAG", "MVI", "mpg", "P10", "MOV", "DSC"};
constexpr i64 kFingerprintWindow = 16;

// Positions count from 1 and include both ends. last is cut to the length of the text, and a first
// past its end gives an empty result: characters 5 to 8 of "IMG_1234" are "1234".
std::string PhotoChars(const std::string& s, std::size_t first, std::size_t last) {
    if (first < 1 || first > s.size() || last < first) return std::string();
    return s.substr(first - 1, std::min(last, s.size()) - first + 1);
}

bool BeginsWith(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }

void SplitPhotoName(const std::string& name, std::string& base, std::string& ext) {
    // The last dot decides and stays with ext: "a.b.JPG" gives "a.b" and ".JPG". Joining both
    // parts restores the name.
    const std::size_t dot = name.rfind('.');
    base = dot == std::string::npos ? name : name.substr(0, dot);
    ext = dot == std::string::npos ? std::string() : name.substr(dot);
}

// from counts from 0 here, unlike in PhotoChars. After false, value holds only the digits before
// the stop.
bool PhotoDigits(const std::string& s, std::size_t from, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

struct TPhotoFile {
    std::string name;
    std::time_t time;
};

// The files a renaming tool takes, after the housekeeping of each entry.
std::vector<TPhotoFile> PhotoFiles(const std::string& folder) {
    std::vector<TPhotoFile> files;
    sys::TSearchRec rec;
    if (sys::FindFirst(folder + "*.*", faAnyFile, rec) == 0) {
        do {
            if (rec.Attr & faDirectory) continue;
            const std::string path = folder + rec.Name;
            if (rec.Name == "Thumbs.db") {
                TFile t;
                Assign(t, path);
                Erase(t);
                continue;
            }
            if (rec.Attr & faReadOnly) SetFAttr(path, faArchive);
            if (rec.Attr & (faHidden | faSysFile | faVolumeID)) continue;
            files.push_back({rec.Name, rec.Time});
        } while (sys::FindNext(rec) == 0);
    }
    sys::FindClose(rec);
    return files;
}

// newName receives a TPhotoFile and returns the name it should have. An unchanged name means leave
// the file alone, so shown is called only for files about to be renamed.
template <typename NewName>
std::vector<std::string> RenameEach(const std::string& folder, const std::function<void(const std::string&)>& shown,
                                    NewName newName) {
    std::vector<std::string> skipped;
    // PhotoFiles has closed its search and returned the full list before the first rename, so a
    // renamed file cannot turn up a second time.
    for (const TPhotoFile& f : PhotoFiles(folder)) {
        const std::string to = newName(f);
        if (to == f.name) continue;
        if (shown) shown(folder + f.name);
        if (!RenameUnlessTaken(folder, f.name, to)) skipped.push_back(f.name);
    }
    return skipped;
}

// Every plain file of a tree but the names left out. Links are skipped: a
// link to a folder above would walk in a circle.
template <typename Each>
void WalkPictureTree(const std::string& folder, bool skipList, Each each) {
    // The entries are gathered and the search is closed before each runs or a subfolder is
    // entered, so the walk holds one search open at a time. each is called once per folder, empty
    // ones included, and for a parent before its subfolders.
    sys::TSearchRec rec;
    std::vector<std::string> subfolders;
    std::vector<sys::TSearchRec::Entry> files;
    if (sys::FindFirst(folder + "*.*", faAnyFile, rec) == 0) {
        do {
            if (rec.Name == "." || rec.Name == ".." || sys::IsSymbolicLink(folder + rec.Name)) continue;
            if (rec.Attr & faDirectory) subfolders.push_back(rec.Name);
            else if (!(rec.Attr & (faHidden | faSysFile | faVolumeID)) && rec.Name != "Thumbs.db" &&
                     !(skipList && rec.Name == kDuplicateListFile))
                files.push_back({rec.Name, rec.Size, rec.Attr, rec.Time});
        } while (sys::FindNext(rec) == 0);
    }
    sys::FindClose(rec);
    each(folder, files);
    for (const std::string& s : subfolders) WalkPictureTree(folder + s + "\\", skipList, each);
}

}  // namespace

// Gives local time as "05.01.2009 17:03:11". NewPhotoName cuts this text by character position, so
// its order and widths must stay as they are.
std::string PhotoFileTimeText(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    // Room for any int the fields may hold (a damaged clock included).
    char buf[80];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Camera names keep characters 5 to 8 as their number: with tag A, addition Rom and the time
// 05.01.2009 17:03:11, IMG_1234.JPG becomes 090105_170311_A1234_Rom.JPG. An empty timeText drops
// the date part. 20090105_170311.jpg becomes 090105_170311_A_Rom.jpg. A name that fits no rule
// comes back unchanged, which RenameEach takes as nothing to do.
std::string NewPhotoName(const std::string& name, const std::string& timeText, char tag, const std::string& addition) {
    std::string base, ext;
    SplitPhotoName(name, base, ext);
    const bool camera = std::any_of(std::begin(kCameraPrefixes), std::end(kCameraPrefixes),
                                    [&](const char* p) { return BeginsWith(name, p); });
    if (camera) {
        const std::string number = PhotoChars(base, 5, 8);
        // Tag X puts a fixed prefix in place of the file's time.
        if (tag == 'X') return "090830_A_" + number + "_" + addition + ext;
        const std::string& t = timeText;
        const std::string date = t.empty() ? std::string()
                                           : PhotoChars(t, 9, 10) + PhotoChars(t, 4, 5) + PhotoChars(t, 1, 2) + "_" +
                                                 PhotoChars(t, 12, 13) + PhotoChars(t, 15, 16) +
                                                 PhotoChars(t, 18, 19) + "_";
        return date + tag + number + "_" + addition + ext;
    }
    if (BeginsWith(name, "20")) return PhotoChars(name, 3, 15) + "_" + tag + "_" + addition + ext;
    // The extension is compared exactly, so ".jpg" does not count here.
    if (tag == 'X' && ext == ".JPG") return base + "_" + addition + ".JPG";
    return name;
}

std::string AppendedPhotoName(const std::string& name, const std::string& addition) {
    std::string base, ext;
    SplitPhotoName(name, base, ext);
    // An underscore that already ends base serves as the separator: IMG_.JPG and IMG.JPG both
    // become IMG_Rom.JPG.
    return base + (!base.empty() && base.back() == '_' ? "" : "_") + addition + ext;
}

std::vector<std::string> RenamePhotos(const std::string& folder, char tag, const std::string& addition,
                                      const std::function<void(const std::string&)>& shown) {
    return RenameEach(folder, shown, [&](const TPhotoFile& f) {
        return NewPhotoName(f.name, PhotoFileTimeText(f.time), tag, addition);
    });
}

std::vector<std::string> AppendPhotoNames(const std::string& folder, const std::string& addition,
                                          const std::function<void(const std::string&)>& shown) {
    return RenameEach(folder, shown, [&](const TPhotoFile& f) { return AppendedPhotoName(f.name, addition); });
}

// 090105_170311_A1234.JPG gives "05.01.2009 17:03:00": the seconds in the name are not read and
// the century is fixed at 20. The parsed numbers serve only the tests; the result is cut from the
// name itself. The length test must come first, since it covers the access to photoName[6].
std::string PhotoDateText(const std::string& photoName) {
    int yy = 0, mo = 0, dd = 0, hh = 0, mi = 0;
    if (photoName.size() < 11 || photoName[6] != '_' || !PhotoDigits(photoName, 0, 2, yy) ||
        !PhotoDigits(photoName, 2, 2, mo) || !PhotoDigits(photoName, 4, 2, dd) || !PhotoDigits(photoName, 7, 2, hh) ||
        !PhotoDigits(photoName, 9, 2, mi))
        return std::string();
    if (mo < 1 || mo > 12 || dd < 1 || dd > 31 || hh > 23 || mi > 59) return std::string();
    return photoName.substr(4, 2) + "." + photoName.substr(2, 2) + ".20" + photoName.substr(0, 2) + " " +
           photoName.substr(7, 2) + ":" + photoName.substr(9, 2) + ":00";
}

// The first 4 bytes hold the low 32 bits of the size, the next 16 a sample of the content, so
// TFingerprint needs at least 20 bytes. Where a file cannot be opened or is too short, the sample
// stays zero. A match means equal size and sample, not a comparison of whole files.
TFingerprint FileFingerprint(const std::string& path, i64 size) {
    TFingerprint fp{};
    const u32 size32 = u32(size);
    std::memcpy(fp.data(), &size32, 4);
    // A multiple of 4 that lies 64 to 67 bytes before the end: size 1003 gives 4 * (250 - 16) =
    // 936. Files under 64 bytes are sampled from their start.
    const i64 at = size < 4 * kFingerprintWindow ? 0 : 4 * (size / 4 - kFingerprintWindow);
    TFile f;
    sys::Assign(f, path);
    const u8 mode = FileMode;
    FileMode = 0;
    sys::Reset(f, 1);
    FileMode = mode;
    if (IOResult() != 0) return fp;
    sys::Seek(f, at);
    i64 done = 0;
    sys::BlockRead(f, fp.data() + 4, kFingerprintWindow, &done);
    sys::Close(f);
    IOResult();
    return fp;
}

// False means the reference tree gave no files; the search tree is then not walked and no list is
// written. True means the search ran, whether or not the list could be saved.
bool FindDuplicatesIn(const std::string& referenceFolder, const std::string& searchFolder,
                      const TDuplicateWatch& watch, i64& hits) {
    hits = 0;
    std::vector<TFingerprint> reference;
    // true leaves out the list of an earlier run, which lies in the reference folder and would
    // otherwise become a reference itself.
    WalkPictureTree(referenceFolder, true, [&](const std::string& folder, const auto& files) {
        for (const auto& e : files) reference.push_back(FileFingerprint(folder + e.Name, e.Size));
    });
    if (reference.empty()) return false;
    // The binary search below depends on this order.
    std::sort(reference.begin(), reference.end());
    i64 examined = 0;
    WriteListBeside(referenceFolder + kDuplicateListFile, [&](TFile& list) {
        // The fingerprints clear the pending I/O result: each line is judged
        // at once.
        bool written = true;
        WalkPictureTree(searchFolder, false, [&](const std::string& folder, const auto& files) {
            // examined does not yet include the files of the folder being announced.
            if (watch.folderShown) watch.folderShown(folder, examined);
            for (const auto& e : files) {
                ++examined;
                const TFingerprint fp = FileFingerprint(folder + e.Name, e.Size);
                if (!std::binary_search(reference.begin(), reference.end(), fp)) continue;
                ++hits;
                if (watch.hitShown) watch.hitShown(e.Name);
                sys::WriteLn(list, folder + e.Name);
                // IOResult stands first so that it is called for each line even after a failure;
                // once false, written stays false.
                written = IOResult() == 0 && written;
            }
        });
        return written;
    });
    return true;
}

}  // namespace quor
