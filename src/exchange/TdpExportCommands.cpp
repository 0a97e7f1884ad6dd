/*
 * Turns a job file into the bytes of a TDriver project and writes them to a chosen or a stored
 * path. The menu leads, directly or through the stored-path export, to WriteTdpFile, which
 * converts the job file, reads it back and hands the records to BuildTdpBytes. After counting the
 * blocks, that routine walks the records in order: header kinds gather tool, colour and name, kind
 * 157 enters them in the block's table entry, path records go into one common section, and kind 9
 * steps to the next entry. Choosing a path and exporting to it meet only through the parameter
 * record.
 */
#include "exchange/TdpExportCommands.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "drawing/DocumentCommands.h"
#include "drawing/PartFileCommands.h"
#include "drawing/PartFiles.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "toolpath/ToolTable.h"
#include "shell/PictureStore.h"
#include "ui/MenuLists.h"

namespace quor {

namespace {

// The length byte plus 255 characters of the ShortString<255> that is read and written as one raw
// block.
constexpr i32 kTdpPathSize = 256;
constexpr i32 kTdpFolderSize = 256;
constexpr u8 kTdpFileKind = 0;
constexpr std::size_t kTdpNameBlock = 14;  // a short string of up to 13 characters
constexpr std::size_t kTdpTrailerTail = 14;
constexpr const char* kTdpSignature = "TDRIVER-Projekt-Datei";
constexpr const char* kTdpTrailerMark = "QUOR";
constexpr int kTdpToolNamePiece = 10;

// Appends the memory of v as it stands, so the layout of T is the file layout: T has to be packed
// and trivially copyable.
template <typename T>
void TdpPut(std::string& bytes, const T& v) {
    bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// The file name with extension, without its folder, cut to 13 characters.
std::string TdpOwnName(const std::string& path) {
    // The colon counts as a separator too, so "D:part.TDP" gives "part.TDP"; "longpartname.TDP" is
    // cut to "longpartname.".
    const std::size_t cut = path.find_last_of("\\/:");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (name.size() > kTdpNameBlock - 1) name.resize(kTdpNameBlock - 1);
    return name;
}

// Cut or padded to exactly ten characters, so that the piece of a record 153 joins at a fixed
// position behind the piece of the 152 before it.
std::string TdpNamePiece(const TVectorRecord& rec) {
    std::string s(RecordNamePiece(rec));
    if (s.size() > std::size_t(kTdpToolNamePiece)) s.resize(std::size_t(kTdpToolNamePiece));
    s.resize(std::size_t(kTdpToolNamePiece), ' ');
    return s;
}

// What a block's entry holds until a record 157 fills it.
TdpPathRecord TdpTemplateRecord() {
    TdpPathRecord r{};
    std::memset(r.name.chars, ' ', sizeof r.name.chars);
    r.colour = kTdpNoColour;
    return r;
}

// The name must fit the 21 characters of r.name, as the copy does not check it; a 152 followed by
// one 153 gives at most 20 and a closing zero byte. Characters behind the name stay blanks.
void TdpFillTool(TdpPathRecord& r, const TToolRecord& tool, f32 afterFEt, u32 colour, const std::string& name) {
    r.SnR = tool.SnR;
    r.FrS = tool.FrS;
    r.FrK = tool.FrK;
    r.Vxy = tool.VXY;
    r.FEt = tool.FEt;
    r.afterFEt = afterFEt;
    TToolRecord copy = tool;  // the width routine marks the record
    r.widthAtDepth = ToolWidthAtDepth(copy);
    r.Spd = tool.Spd;
    r.StZ = tool.StZ;
    r.FWi = i16(Round(tool.FWi));
    r.WSt = tool.WSt;
    std::memset(r.name.chars, ' ', sizeof r.name.chars);
    r.name.len = 0;
    if (!name.empty()) {
        r.name.len = u8(name.size());
        std::memcpy(r.name.chars, name.data(), name.size());
    }
    r.colour = colour;
    // Multiplied in f64 and then rounded, so an EVZ of 0.8 held as f32 gives 800.
    r.plungeFeed = i16(Round(f64(tool.EVZ) * 1000.0));
}

}  // namespace

u16 BuildTdpBytes(const std::vector<TVectorRecord>& job, const std::string& ownName, std::string& bytes) {
    bytes.clear();
    std::size_t p = 0;
    // Each kind 150 gets one table entry; kind 155 is decoded the same way below but adds none.
    // The table has its full size before the walk, which indexes it by k. 100 blocks pass, 101 are
    // refused.
    for (const TVectorRecord& r : job) p += r.kind == 150 ? 1 : 0;
    if (p > std::size_t(kTdpMaxBlocks)) return kMsgTdpTooManyBlocks;
    std::vector<TdpPathRecord> table(p, TdpTemplateRecord());
    std::vector<TVectorRecord> section;
    section.reserve(job.size());
    // These values carry over from block to block: a block without its own 151 or 152 takes the
    // colour or name read last.
    TToolRecord tool{};
    f32 afterFEt = 0;
    u32 colour = kTdpNoColour;
    std::string name;
    std::size_t k = 0;
    i32 closed = 0;
    bool newBlock = false;
    TVectorRecord last = MakeRecord(11, 0, 0);
    for (const TVectorRecord& rec : job) {
        switch (rec.kind) {
        case 150:
        case 155:
            DecodeToolHeaderRecord(rec, tool);
            break;
        case 151:
            tool.FrK = rec.x;
            colour = u32(RecordInt(rec));
            break;
        case 152:
            name = TdpNamePiece(rec);
            break;
        // Completes the name: "End mill 6" from the 152 and "mm" here give 12 characters once the
        // padding is trimmed, 13 with the zero byte.
        case 153:
            name += TdpNamePiece(rec);
            while (!name.empty() && name.back() == ' ') name.pop_back();
            name.push_back('\0');
            break;
        case 156:
            DecodeToolHeaderRecord(rec, tool);
            afterFEt = rec.value;
            break;
        case 157:
            // A tool record without its path header has no table entry.
            if (k >= table.size()) return kMsgTdpTooManyBlocks;
            DecodeToolHeaderRecord(rec, tool);
            TdpFillTool(table[k], tool, afterFEt, colour, name);
            newBlock = true;
            break;
        case 10:
        case 11:
        case 12:
        case 13: {
            TVectorRecord out = rec;
            if (out.kind == 13) out.kind = 11;  // the part form's moves with z
            if (k < table.size()) {
                TdpPathRecord& t = table[k];
                // The range starts at the first path record after the 157, not at the 157 itself,
                // which is not copied to the section. With 40 records already there, first becomes
                // 40 and the count restarts.
                if (newBlock) {
                    t.first = i32(section.size());
                    t.count = 0;
                    t.length = 0;
                    newBlock = false;
                }
                ++t.count;
                // Straight distance from the previous path record, moves included as starting
                // points: a move to (0, 0) and a line-to (3, 4) add 5. Kind 13 has become 11 by
                // now and adds nothing.
                if (out.kind != 11)
                    t.length += f32(std::hypot(f64(out.x) - last.x, f64(out.y) - last.y));
            }
            section.push_back(out);
            last = out;
            break;
        }
        // Closes the block: the layout limits in force go into both limit fields, and the next 157
        // fills the following entry.
        case 9:
            if (k < table.size()) {
                const f32 limits[4] = {LayoutLimits.min.x, LayoutLimits.min.y, LayoutLimits.max.x, LayoutLimits.max.y};
                std::memcpy(table[k].limits, limits, sizeof limits);
                std::memcpy(table[k].limitsAgain, limits, sizeof limits);
            }
            ++k;
            ++closed;
            break;
        default:
            break;
        }
    }

    // The header takes 22 + 10 + 8 + 14 + 4 = 58 bytes, so the record section starts at byte 58.
    ShortString<21> signature(kTdpSignature);
    TdpPut(bytes, signature);
    bytes.append(10, '\0');
    TdpPut(bytes, u16(1));
    TdpPut(bytes, u16(1));
    TdpPut(bytes, u16(p));
    TdpPut(bytes, u16(p));
    const std::string own = TdpOwnName(ownName);
    bytes.push_back(char(own.size()));
    bytes += own;
    bytes.append(kTdpNameBlock - 1 - own.size(), ' ');
    TdpPut(bytes, i32(section.size()));
    bytes.append(reinterpret_cast<const char*>(section.data()), section.size() * sizeof(TVectorRecord));
    // The trailer between section and table is 13 + 1 + 4 + 14 = 32 bytes.
    bytes.append(13, '\0');
    bytes.push_back(char(std::strlen(kTdpTrailerMark)));
    bytes += kTdpTrailerMark;
    bytes.append(kTdpTrailerTail, '\0');
    bytes.append(reinterpret_cast<const char*>(table.data()), table.size() * sizeof(TdpPathRecord));
    // One number more than there are closed blocks: two blocks give 0, 1, 2.
    for (i32 n = 0; n <= closed; ++n) TdpPut(bytes, i16(n));
    return 0;
}

// The order matters: the job file is converted and patched in place before it is read, so it stays
// converted even when the job is refused. An empty output name or a job without records returns
// before that.
bool WriteTdpFile(const std::string& jobFile, const std::string& outputFile) {
    if (outputFile.empty() || FileRecordCount(jobFile) < 1) return false;
    PathsToPartForm(jobFile, true, 1.0f);
    PatchPartHeaders(jobFile, false);
    std::vector<TVectorRecord> job;
    if (!ReadWholeFile(jobFile, job)) return false;
    std::string bytes;
    const u16 refused = BuildTdpBytes(job, outputFile, bytes);
    if (refused != 0) {
        ShowInfo(MessageText(i16(refused), -39));
        return false;
    }
    return WriteRecordsAside(outputFile, 1, bytes.data(), i64(bytes.size()), false);
}

void ChooseTdpFile(bool save, std::string& name) {
    ShortString<255> folder;
    ReadParamRecord(kExportFolderRecord, &folder, kTdpFolderSize);
    name.clear();
    SelectFileHook(folder.Str(), kTdpExtension, kTdpFileKind, save ? 1 : 0, name);
    if (name.empty()) return;
    folder = FileDirOf(name);
    WriteParamRecord(kExportFolderRecord, &folder, kTdpFolderSize);
}

namespace {

std::string StoredTdpPath() {
    ShortString<255> path;
    ReadParamRecord(kTdpPathRecord, &path, kTdpPathSize);
    return path.Str();
}

// Only the folder is tested, since the file itself may not exist yet.
bool TdpFolderExists(const std::string& path) {
    const std::string folder = FileDirOf(path);
    return !path.empty() && !folder.empty() && DirExists(folder);
}

}  // namespace

void ChooseTdpPath() {
    std::string chosen = StoredTdpPath();
    SelectFileHook(FileDirOf(chosen), kTdpExtension, kTdpFileKind, 1, chosen);
    if (chosen.empty()) return;
    if (!TdpFolderExists(chosen)) return;
    ShortString<255> path(chosen);
    WriteParamRecord(kTdpPathRecord, &path, kTdpPathSize);
}

bool ExportTdpToStoredPath(const std::string& jobFile) {
    std::string path = StoredTdpPath();
    if (!TdpFolderExists(path)) {
        ShowInfo(MessageText(i16(kMsgTdpNoFolder), -39));
        ChooseTdpPath();
        // Read again because ChooseTdpPath returns nothing and drops a choice whose folder is
        // missing; a path still unusable ends the export.
        path = StoredTdpPath();
        if (!TdpFolderExists(path)) return false;
    }
    if (FileExistsStr(path) &&
        !AskQuestion(MessageText(i16(kMsgTdpAsk1), -39) + "\r\n" + MessageText(i16(kMsgTdpAsk2), -39) + "\r\n" + MessageText(i16(kMsgTdpAsk3), -39)))
        return false;
    return WriteTdpFile(jobFile, path);
}

bool ExportTdpMenu(const std::string& jobFile) {
    // Only choosing a path comes round again, so the menu is rebuilt with the new path as third
    // caption and the state of the second entry to match.
    for (;;) {
        const std::string path = StoredTdpPath();
        const bool folder = TdpFolderExists(path);
        // The menu gets a pointer to these lines, so they have to live until RunMenuList returns.
        std::array<ShortString<39>, 11> lines{};
        lines[0] = MessageText(kMsgTdpTitle, -39);
        lines[1] = MessageText(kMsgTdpToFile, -39);
        TMenuList m;
        InitMenuList(m);
        m.PictureName = "TARM";
        m.PictureWidth = 142;
        m.PictureHeight = 50;
        m.TextLines = lines.data();
        m.Title = MessageText(kMsgTdpTitle, -49);
        m.Captions[0] = MessageText(kMsgTdpToFile, -49);
        m.Keywords[0] = "TARMIcon";
        m.Captions[1] = MessageText(kMsgTdpToStoredPath, -49);
        m.Keywords[1] = "FilterTARM";
        m.States[1] = folder ? 17 : 19;
        m.Captions[2] = folder ? path : "TDP " + MessageText(i16(kMsgTdpChoosePath), -39);
        m.Keywords[2] = "FilterTARM";
        m.States[2] = 33;
        RunMenuList(m);
        // Results count from 1, captions from 0: result 3 is Captions[2].
        switch (m.Result) {
        case 1: {
            std::string name;
            ChooseTdpFile(true, name);
            return !name.empty() && WriteTdpFile(jobFile, name);
        }
        case 2: return ExportTdpToStoredPath(jobFile);
        case 3: ChooseTdpPath(); break;
        default: return false;
        }
    }
}

}  // namespace quor
