/*
 * Turns a vhf command stream into 13-byte vector records and appends them to one or two vector
 * files. ReadVhfPlotterFile opens the input and the scratch files; TVhfReader cuts the text into
 * commands, handles each by its first character and gathers points in a buffer, while path headers
 * go straight to the scratch file. The buffer therefore has to be flushed before a header is
 * written or the output changes. The scratch records reach the targets only when no read or write
 * failed.
 */
#include "exchange/VhfImportCommands.h"

#include <cmath>
#include <memory>
#include <vector>

#include "drawing/ViewCommands.h"
#include "exchange/FileExchangeServices.h"
#include "exchange/HpglImport.h"
#include "exchange/PlainTextRuns.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolHeaderRecords.h"
#include "ui/FileSelection.h"

namespace quor {

namespace {

constexpr i32 kVhfFolderSize = 256;
constexpr i16 kVhfToolColour = 12;
constexpr i32 kVhfStationMax = 99;
constexpr std::size_t kVhfBlock = 5000;
constexpr u8 kVhfEnd = 9, kVhfPointZ = 12, kVhfTravel = 27;
// Index 0 belongs to outputB and index 1 to outputA, in step with targets in ReadVhfPlotterFile
// and with current_ in the reader.
constexpr const char* kVhfScratch[2] = {"VhfImpB.TMP", "VhfImpA.TMP"};

// One scratch output: the records go to a work file, the header position
// is remembered for the tool comments.
struct TVhfOutput {
    TFile file;
    bool open = false;
    // Counted in records, not bytes, because the file is opened with the record size; -1 until
    // this output gets its first tool.
    i32 headerPos = -1;
};

// One pass over one open input. The outputs array belongs to the caller and must outlive the
// reader; with twoOutputs false only its first element is touched.
class TVhfReader {
public:
    TVhfReader(TFile& in, TVhfOutput* outputs, bool twoOutputs)
        : in_(in), outs_(outputs), twoOutputs_(twoOutputs) {
        buf_.resize(std::size_t(kVhfReadBuffer));
    }

    TVhfReadResult Run() {
        std::string cmd;
        bool tooLong = false;
        while (NextCommand(cmd, tooLong)) {
            if (tooLong) {
                ++result_.malformed;
                continue;
            }
            Handle(cmd);
        }
        // The last partial block is still in memory when the input ends; without this it would
        // never reach the scratch file.
        Flush();
        return result_;
    }

private:
    // Characters up to ';' or CR (the CR kept), LF dropped; false at the end.
    bool NextCommand(std::string& cmd, bool& tooLong) {
        cmd.clear();
        tooLong = false;
        // Tells a last command without a terminator, which is still delivered, from the true end
        // of the file, where nothing was read.
        bool any = false;
        for (;;) {
            if (pos_ >= size_ && !Fill()) return any;
            const char c = buf_[pos_++];
            any = true;
            if (c == ';') return true;
            if (c == '\n') continue;
            // The kept CR counts towards the limit: 254 characters and a CR pass, 255 and a CR are
            // too long. Excess characters are dropped but still scanned, so that the next command
            // starts at the right place.
            if (cmd.size() < kVhfCommandMax) cmd += c;
            else tooLong = true;
            if (c == '\r') return true;
        }
    }

    // Refills the buffer. The length goes through a u16, so kVhfReadBuffer must stay at or below
    // 65535. A short or failed block is the last one, and the bytes it did deliver are still
    // parsed.
    bool Fill() {
        if (eof_) return false;
        u16 got = 0;
        CamError = 0;
        BlockRead(in_, buf_.data(), u16(kVhfReadBuffer), got);
        if (CamError != 0) readFailed_ = true;
        if (got < kVhfReadBuffer || CamError != 0) eof_ = true;
        pos_ = 0;
        size_ = got;
        return size_ > 0;
    }

    TVhfOutput& Out() { return outs_[current_]; }

    // Writes the waiting records to the current output. A short write is kept in writeFailed_
    // while CamError is cleared, so a later step does not take it for its own failure.
    void Flush() {
        if (waiting_.empty()) return;
        i32 done = 0;
        BlockWrL(Out().file, waiting_.data(), i32(waiting_.size()), done);
        if (done != i32(waiting_.size())) writeFailed_ = true;
        CamError = 0;
        waiting_.clear();
    }

    void Add(const TVectorRecord& r) {
        if (waiting_.size() >= kVhfBlock) Flush();
        waiting_.push_back(r);
        ++result_.records;
    }

    // The record number the next added record will get: what the file holds plus what still waits.
    i32 OutputPosition() { return FilePos(Out().file) + i32(waiting_.size()); }

    void SwitchTo(int k) {
        // Both outputs share waiting_, so it has to be emptied while current_ still names the file
        // its records belong to.
        Flush();
        if (twoOutputs_) current_ = k;
    }

    void Handle(std::string& cmd) {
        // The switch does not end the handling: the same command goes on to Point as a 'G'. Of
        // "GA,,,18000" the three empty fields give the last x, y and z and the fourth is not read,
        // so the newly chosen output starts with a travel record at the last position.
        if (cmd == "GA,,,18000") SwitchTo(0);
        else if (cmd == "GA,,,0") SwitchTo(1);
        if (cmd.empty()) return;
        switch (cmd[0]) {
            case '/': return ToolComment(cmd);
            case 'G': return Point(cmd, kVhfTravel);
            case 'P': return Point(cmd, kVhfPointZ);
            case 'T': return Tool(cmd);
            default: return;
        }
    }

    // Missing fields repeat the previous point's, so "PA5000" after (1, 2, 3) gives (5, 2, 3). One
    // bad field drops the whole point and leaves last_ as it was. Commands whose second character
    // is not 'A' are ignored without counting as malformed.
    void Point(std::string& cmd, u8 kind) {
        if (cmd.size() < 2 || cmd[1] != 'A') return;
        cmd.erase(0, 2);
        bool error = false;
        const f64 x = ReadVhfNumber(cmd, 0.001, last_.x, error);
        const f64 y = ReadVhfNumber(cmd, 0.001, last_.y, error);
        const f64 z = ReadVhfNumber(cmd, 0.001, last_.value, error);
        if (error || !PlainFitsF32(x) || !PlainFitsF32(y) || !PlainFitsF32(z)) {
            ++result_.malformed;
            return;
        }
        last_ = MakeRecord(kind, f32(x), f32(y), f32(z));
        Add(last_);
    }

    // Walks the comment key by key in steps of four characters. Only "Spd=" leaves the loop
    // towards the writing below; a comment that runs out first, or meets "/Bla", changes nothing.
    // Unknown keys lose their four characters and the walk goes on. Values not named keep what
    // InitToolRecord set.
    void ToolComment(std::string& cmd) {
        TToolRecord tool{};
        InitToolRecord(tool, kVhfToolColour);
        bool error = false;
        for (;;) {
            if (cmd.rfind("/T", 0) == 0) {
                cmd.erase(0, 4);
            } else {
                const std::string key = cmd.substr(0, 4);
                cmd.erase(0, 4);
                if (key.empty() || key == "/Bla") return;
                if (key == "FrS=") tool.FrS = f32(ReadVhfNumber(cmd, 1, 0, error));
                else if (key == "FrK=") tool.FrK = f32(ReadVhfNumber(cmd, 1, 0, error));
                else if (key == "FWi=") tool.FWi = f32(ReadVhfNumber(cmd, 1, 0, error));
                else if (key == "SnR=") tool.SnR = f32(ReadVhfNumber(cmd, 1, 0, error));
                else if (key == "FEt=") tool.FEt = f32(ReadVhfNumber(cmd, 1, 0, error));
                else if (key == "VXY=") tool.VXY = f32(ReadVhfNumber(cmd, 0.001, 0, error));
                else if (key == "VEZ=") tool.EVZ = f32(ReadVhfNumber(cmd, 0.001, 0, error));
                else if (key == "Spd=") {
                    tool.Spd = f32(ReadVhfNumber(cmd, 1, 0, error));
                    break;
                }
            }
            const std::size_t blanks = cmd.find_first_not_of(' ');
            cmd.erase(0, blanks == std::string::npos ? cmd.size() : blanks);
        }
        if (error) {
            ++result_.malformed;
            return;
        }
        // Before the first tool there is no block whose values it could set.
        if (Out().headerPos < 0) return;
        // The header is rewritten in place, which moves the file position. The waiting records go
        // out first, and the Seek below returns to the end; otherwise the next block would
        // overwrite records behind the header.
        Flush();
        tool.WSt = u16(station_);
        tool.colour = LayerColor(station_);
        if (!WriteToolHeaderRecords(Out().file, Out().headerPos + 4, tool)) writeFailed_ = true;
        CamError = 0;
        Seek(Out().file, FileSize(Out().file));
    }

    void Tool(std::string& cmd) {
        if (cmd == "T10" || cmd == "T20") return;
        if (cmd == "T0") return Add(MakeRecord(kVhfEnd, 0, 0, 0));
        cmd.erase(0, 1);
        bool error = false;
        const f64 n = ReadVhfNumber(cmd, 1, 0, error);
        if (error) {
            ++result_.malformed;
            return;
        }
        // Stations are 1..99; anything else is no station of a machine.
        if (!(std::nearbyint(n) >= 1 && std::nearbyint(n) <= kVhfStationMax)) {
            ++result_.malformed;
            return;
        }
        station_ = i16(std::nearbyint(n));
        // Closes the block before, if this output has one. It must be added before the flush, so
        // that the new header starts behind it.
        if (Out().headerPos >= 0) Add(MakeRecord(kVhfEnd, 0, 0, 0));
        Flush();
        TToolRecord tool{};
        InitToolRecord(tool, kVhfToolColour);
        tool.WSt = u16(station_);
        Out().headerPos = OutputPosition();
        TPathHeader h;
        BuildPathHeader(0, tool, h, kPathKindImported);
        i32 done = 0;
        BlockWrL(Out().file, &h[0], kPathHeaderRecords, done);
        if (done != kPathHeaderRecords) writeFailed_ = true;
        CamError = 0;
        // The header bypasses Add, so its records are counted here.
        result_.records += kPathHeaderRecords;
    }

public:
    // Once set, these stay set; ReadVhfPlotterFile looks at them after Run to decide whether the
    // targets may be written.
    bool writeFailed_ = false, readFailed_ = false;

private:
    TFile& in_;
    TVhfOutput* outs_;
    bool twoOutputs_;
    int current_ = 0;
    std::vector<char> buf_;
    std::size_t pos_ = 0, size_ = 0;
    bool eof_ = false;
    std::vector<TVectorRecord> waiting_;
    // The source of omitted coordinates. It starts at zero and carries over from tool to tool and
    // from one output to the other.
    TVectorRecord last_{};
    i16 station_ = 0;
    TVhfReadResult result_;
};

}  // namespace

// With factor 0.001, "1500,200" gives 1.5 and leaves "200". Taking the separator along is what
// lets an empty field be recognised by a leading ','.
f64 ReadVhfNumber(std::string& command, f64 factor, f64 defaultValue, bool& error) {
    if (command.empty() || command[0] == ',') {
        if (!command.empty()) command.erase(0, 1);
        return defaultValue;
    }
    std::size_t start = 0;
    while (start < command.size() && !PlainNumberChar(command[start])) ++start;
    std::size_t end = start;
    while (end < command.size() && PlainNumberChar(command[end])) ++end;
    f64 v = 0;
    const bool ok = PlainRunToReal(std::string_view(command).substr(start, end - start), v);
    command.erase(0, std::min(command.size(), end + 1));
    if (!ok) {
        error = true;
        return defaultValue;
    }
    return v * factor;
}

TVhfReadResult ReadVhfPlotterFile(const std::string& vhfFile, const std::string& outputA,
                                  const std::string& outputB) {
    TVhfReadResult result;
    HideMouseCursor();
    CamError = 0;
    TFile in;
    Assign(in, vhfFile);
    Reset(in, 1, 0);
    if (CamError != 0 || !in.IsOpen()) return result;
    // Equal names share one scratch file, which keeps the records in the order of the input across
    // the switch commands.
    const bool two = !SameFileName(outputA, outputB);
    const std::string targets[2] = {outputB, outputA};
    auto outs = std::make_unique<TVhfOutput[]>(2);
    bool opened = true;
    for (int k = 0; k < (two ? 2 : 1); ++k) {
        Assign(outs[k].file, WorkDir + kVhfScratch[k]);
        Rewrite(outs[k].file, 13);
        outs[k].open = CamError == 0 && outs[k].file.IsOpen();
        opened = opened && outs[k].open;
    }
    if (opened) {
        TVhfReader reader(in, outs.get(), two);
        result = reader.Run();
        result.read = !reader.writeFailed_ && !reader.readFailed_;
    }
    Close(in);
    for (int k = 0; k < 2; ++k)
        if (outs[k].open) Close(outs[k].file);
    // The scratch records after what the targets hold.
    for (int k = 0; k < (two ? 2 : 1) && result.read; ++k) {
        std::vector<TVectorRecord> recs;
        if (!ReadWholeFile(WorkDir + kVhfScratch[k], recs)) {
            result.read = false;
            break;
        }
        // An output that received nothing is left alone, so its target is not created either.
        if (recs.empty()) continue;
        if (!sys::FileExists(targets[k])) CreateEmptyFile(targets[k]);
        if (!WriteRecordsAside(targets[k], 13, recs.data(), i64(recs.size()), true)) result.read = false;
    }
    // Runs after a failure as well, so no scratch file stays behind.
    for (int k = 0; k < 2; ++k) DeleteFileIfExists(WorkDir + kVhfScratch[k]);
    if (!result.read) ShowErrorNumber(8);
    else if (result.malformed > 0) ShowErrorNumber(u16(kMsgVhfMalformed));
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
    // Malformed commands set CamError to 1 although the good records have been appended; callers
    // tell the two cases apart by result.read.
    CamError = result.read && result.malformed == 0 ? 0 : 1;
    return result;
}

void ImportVhfPlotterFile(const std::string& outputA, const std::string& outputB) {
    ShortString<255> folder;
    ReadParamRecord(kPlotterImportFolderRecord, &folder, kVhfFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), ".PLT", kPlotterFileKind, 0, chosen);
    // A cancelled dialog leaves the remembered folder unchanged.
    if (chosen.empty()) return;
    folder = FileDirOf(chosen);
    WriteParamRecord(kPlotterImportFolderRecord, &folder, kVhfFolderSize);
    const std::string layer = CurrentLayerFile();
    // With both names empty the two outputs are the same file, so the reader works with a single
    // output.
    ReadVhfPlotterFile(chosen, outputA.empty() ? layer : outputA, outputB.empty() ? layer : outputB);
}

}  // namespace quor
