/*
 * Moves the old part of a sensor file to the history file of the same name and puts both files
 * back when a step fails. MoveToHistory renames the sensor file to a backup, reads that line by
 * line, appends lines older than the cut-off to the history and, from the first newer line on,
 * writes a new sensor file. The split relies on data lines standing in ascending time order. A
 * failed read or write ends the loop and leads to the rollback, which needs the history length
 * taken beforehand.
 */
#include "utilities/SensorHistory.h"

#include "foundation/base/CamState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "platform/PascalFile.h"
#include "utilities/UtilitySettings.h"

namespace quor {

namespace {

constexpr u16 kMsgHistoryPath2 = 17308;
constexpr u16 kMsgHistoryRestored = 17309;
constexpr i64 kEmptyHistorySource = 100;
constexpr std::size_t kShortHistoryLine = 8;

std::string HistoryText(u16 n) { return MessageText(i16(n), -kMessageTextLength); }

// Writes a line; false (the result logged) when it failed.
bool HistoryWrite(TTextFile& f, const std::string& line) {
    sys::WriteLn(f, line);
    return CheckIOResult() == 0;
}

// A file that is not open counts as success, so MoveToHistory can close both outputs at its end
// whichever of them it got to.
bool HistoryClose(TTextFile& f) {
    if (!f.IsOpen()) return true;
    sys::Close(f);
    return CheckIOResult() == 0;
}

// Cuts the history file back to the length it had before the move.
void CutHistoryBack(const std::string& path, i64 length) {
    TFile f;
    sys::Assign(f, path);
    const u8 mode = FileMode;
    // Truncate needs the file open for reading and writing. The shared FileMode is put back before
    // the result is tested, so the early return leaves it unchanged.
    FileMode = 2;
    // Record size 1 makes Seek count in bytes, the unit of length.
    sys::Reset(f, 1);
    FileMode = mode;
    if (IOResult() != 0) return;
    sys::Seek(f, length);
    sys::Truncate(f);
    sys::Close(f);
    IOResult();
}

}  // namespace

bool HistoryLineOlder(const std::string& line, i64 cutoff) {
    // Without a semicolon the whole line is parsed. A time equal to the cut-off is not older.
    const std::size_t semi = line.find(';');
    i32 err = 0;
    i64 t = ValInt64(line.substr(0, semi), err);
    if (err != 0) t = 0;
    return t < cutoff;
}

THistoryMove MoveToHistory(const std::string& name, i64 cutoff, const std::string& measurementFolder) {
    const std::string sensorPath = measurementFolder + name;
    if (FileSizeOf(sensorPath) <= kEmptyHistorySource) return THistoryMove::Skipped;
    const std::string historyPath = UtilityFolder(kHistoryFolderSetting) + name;
    if (UtilityFolder(kHistoryFolderSetting).empty() || !sys::FileExists(historyPath)) {
        ShowError(HistoryText(kMsgHistoryPath2));
        return THistoryMove::NoHistoryFile;
    }
    const i64 historyLength = FileSizeOf(historyPath);
    std::string backupPath = sensorPath;
    // Searching for dot and backslash together finds an extension only in the name itself:
    // "D:\log.old\T1" becomes "D:\log.old\T1.BAK".
    const std::size_t dot = backupPath.find_last_of(".\\");
    if (dot != std::string::npos && backupPath[dot] == '.') backupPath.resize(dot);
    backupPath += ".BAK";
    CamError = 0;
    ReNameFile(sensorPath, backupPath);
    if (CamError != 0) return THistoryMove::Failed;

    bool ok = true;
    TTextFile in, history, sensor;
    Assign(in, backupPath);
    ok = ResetTX(in);
    if (ok) {
        sys::Assign(history, historyPath);
        sys::AppendText(history);
        ok = CheckIOResult() == 0;
    }
    std::string separator, header, line;
    bool headerPending = false, newer = false;
    while (ok && !sys::Eof(in)) {
        sys::ReadLine(in, line);
        if (CheckIOResult() != 0) {
            ok = false;
            break;
        }
        // After the first newer line the rest is copied as it stands, blank lines and headers
        // included.
        if (newer) {
            ok = HistoryWrite(sensor, line);
            continue;
        }
        // Short lines and lines without a semicolon are not copied here; they set the separator
        // that is written ahead of the next header.
        if (line.size() <= kShortHistoryLine) {
            separator = " ";
        } else if (line.compare(0, 5, "Name:") == 0) {
            header = line;
            headerPending = true;
        } else if (line.find(';') == std::string::npos) {
            separator = " ";
        } else if (HistoryLineOlder(line, cutoff)) {
            // A header waits until its first data line shows which file it belongs to.
            if (headerPending) {
                ok = HistoryWrite(history, separator) && HistoryWrite(history, header);
                separator.clear();
                headerPending = false;
            }
            ok = ok && HistoryWrite(history, line);
        } else {
            ok = HistoryClose(history);
            sys::Assign(sensor, sensorPath);
            sys::RewriteText(sensor);
            ok = ok && CheckIOResult() == 0;
            if (ok && headerPending) {
                ok = HistoryWrite(sensor, separator) && HistoryWrite(sensor, header);
                separator.clear();
                headerPending = false;
            }
            ok = ok && HistoryWrite(sensor, line);
            newer = true;
        }
    }
    // The close stands before "&& ok" so that it runs after a failure too.
    ok = HistoryClose(history) && ok;
    ok = HistoryClose(sensor) && ok;
    sys::Close(in);
    IOResult();
    if (ok) {
        TFile backup;
        Assign(backup, backupPath);
        Erase(backup);
        return THistoryMove::Moved;
    }
    // Nothing is lost: the backup is the sensor file again, and the history
    // file loses what this move appended.
    CutHistoryBack(historyPath, historyLength);
    if (sys::FileExists(sensorPath)) {
        TFile partial;
        sys::Assign(partial, sensorPath);
        sys::Erase(partial);
        IOResult();
    }
    ReNameFile(backupPath, sensorPath);
    ShowError(HistoryText(kMsgHistoryRestored) + "\r\n" + DisplayPath(sensorPath));
    if (CamError == 0) CamError = kErrRename;
    return THistoryMove::Failed;
}

}  // namespace quor
