/*
 * Turns a spreadsheet's text export into a work file of numbered rows and hands single rows on as
 * cells. The export is first copied line by line, then numbered, after which rows are looked up by
 * the number written in front of them and split at tabs. The row count and the last row used are
 * kept inside a larger parameter record, which the numbering and counting functions update.
 */
#include "text/SpreadsheetRows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "drawing/TextLineExchange.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

constexpr TParamRecord kSpreadsheetRecord = 4;
constexpr i32 kExportReadBlock = 65536;

// Splits a byte stream into lines block by block: a CR at the end of one
// block may be followed by the LF of the next.
struct TExportLineCutter {
    std::string line;
    // Must survive between Feed calls, so one cutter has to serve the whole stream, with Finish
    // called once at the end.
    bool afterCr = false;
    template <typename Sink>
    void Feed(std::string_view bytes, Sink&& sink) {
        for (const char c : bytes) {
            if (afterCr) {
                afterCr = false;
                if (c == '\n') continue;
            }
            if (c == '\r' || c == '\n') {
                sink(line);
                line.clear();
                afterCr = c == '\r';
                continue;
            }
            // A zero byte becomes a space, so the line keeps its length.
            line.push_back(c == '\0' ? ' ' : c);
        }
    }
    template <typename Sink>
    void Finish(Sink&& sink) {
        // Only an unterminated last line is still pending here: "a" followed by CR LF gives one
        // line, not a second empty one.
        if (!line.empty()) sink(line);
        line.clear();
    }
};

i32 ClampedRowState(i32 v) { return std::max<i32>(v, 0); }

}  // namespace

TSpreadsheetState LoadSpreadsheetState() {
    TSpreadsheetState s;
    const i32 size = ParamRecordSize(kSpreadsheetRecord);
    // A record too short for both values leaves the state at its defaults.
    if (size < kSpreadsheetStateAt + 8) return s;
    std::vector<u8> rec(std::size_t(size), 0);
    ReadParamRecord(kSpreadsheetRecord, rec.data(), size);
    std::memcpy(&s.rowCount, rec.data() + kSpreadsheetStateAt, 4);
    std::memcpy(&s.lastRow, rec.data() + kSpreadsheetStateAt + 4, 4);
    return s;
}

void StoreSpreadsheetState(const TSpreadsheetState& s) {
    const i32 size = ParamRecordSize(kSpreadsheetRecord);
    if (size < kSpreadsheetStateAt + 8) return;
    std::vector<u8> rec(std::size_t(size), 0);
    // The whole record is read and written back, so the bytes around the two values are preserved.
    ReadParamRecord(kSpreadsheetRecord, rec.data(), size);
    std::memcpy(rec.data() + kSpreadsheetStateAt, &s.rowCount, 4);
    std::memcpy(rec.data() + kSpreadsheetStateAt + 4, &s.lastRow, 4);
    WriteParamRecord(kSpreadsheetRecord, rec.data(), size);
}

i32 ProposedSpreadsheetRow(const TSpreadsheetState& s) {
    if (s.rowCount <= 0) return 0;
    // Widened to 64 bits so that adding 1 cannot overflow. With 10 rows, last row 4 proposes 5,
    // and last row 10 proposes 10 again.
    const i64 next = i64(ClampedRowState(s.lastRow)) + 1;
    return i32(std::min<i64>(next, s.rowCount));
}

std::vector<std::string> SplitExportLines(std::string_view bytes) {
    std::vector<std::string> out;
    TExportLineCutter cutter;
    auto sink = [&](const std::string& l) { out.push_back(l); };
    cutter.Feed(bytes, sink);
    cutter.Finish(sink);
    return out;
}

TExportCopy CopyExportToWorkFile(const std::string& exportFile) {
    TExportCopy c;
    if (!FileExistsStr(exportFile)) return c;
    TFile in;
    Assign(in, exportFile);
    Reset(in, 1, 0);
    if (!in.IsOpen()) return c;
    TTextFile out;
    Assign(out, kSpreadsheetFile);
    RewriteT(out);
    if (!out.IsOpen()) {
        Close(in);
        return c;
    }
    TExportLineCutter cutter;
    auto sink = [&](const std::string& l) {
        sys::WriteLn(out, l);
        ++c.rows;
        c.longest = std::max<i32>(c.longest, i32(std::min<std::size_t>(l.size(), 0x7FFFFFFF)));
        if (l.find('\t') != std::string::npos) c.hasTab = true;
    };
    std::string block(std::size_t(kExportReadBlock), '\0');
    const i32 size = FileSize(in);
    bool readOk = true;
    for (i32 at = 0; at < size;) {
        i32 done = 0;
        BlockRdL(in, block.data(), std::min<i32>(kExportReadBlock, size - at), done);
        // Without this exit a read that delivers nothing would loop forever. The lines read so far
        // still reach the work file, but ok is not set.
        if (done <= 0) {
            readOk = false;
            break;
        }
        cutter.Feed(std::string_view(block.data(), std::size_t(done)), sink);
        at += done;
    }
    cutter.Finish(sink);
    Close(in);
    Close(out);
    c.ok = readOk && CheckIOResult() == 0;
    return c;
}

std::string SpreadsheetRowPrefix(i32 row) {
    char buf[24];
    // Row 7 gives "0007: "; numbers above 9999 simply grow longer.
    std::snprintf(buf, sizeof buf, "%04d: ", int(row));
    return buf;
}

bool SpreadsheetRowNumber(std::string_view line, i32& row) {
    std::size_t d = 0;
    i64 v = 0;
    // Ten digits are enough for any i32 and cannot overflow the i64; an eleventh digit fails the
    // ": " test below.
    while (d < line.size() && line[d] >= '0' && line[d] <= '9' && d < 10) {
        v = v * 10 + (line[d] - '0');
        ++d;
    }
    // The test on d also rejects a line of digits alone. On failure row is left untouched.
    if (d == 0 || d + 1 >= line.size() + 1 || line.substr(d, 2) != ": " || v > 0x7FFFFFFF) return false;
    row = i32(v);
    return true;
}

// Renames the work file to the backup name and writes it anew with prefixes. Run it once per copy,
// because existing prefixes are not recognised and a second run would add another.
i32 NumberSpreadsheetRows() {
    EraseIfExists(kSpreadsheetBackup);
    ReNameFile(kSpreadsheetFile, kSpreadsheetBackup);
    i32 count = 0;
    TTextFile in, out;
    Assign(in, kSpreadsheetBackup);
    if (ResetTX(in)) {
        Assign(out, kSpreadsheetFile);
        RewriteT(out);
        if (out.IsOpen()) {
            std::string line;
            while (!Eof(in)) {
                ReadLnL(in, line);
                ++count;
                sys::WriteLn(out, SpreadsheetRowPrefix(count) + line);
            }
            Close(out);
        }
        Close(in);
    }
    EraseIfExists(kSpreadsheetBackup);
    TSpreadsheetState s = LoadSpreadsheetState();
    s.rowCount = count;
    StoreSpreadsheetState(s);
    return count;
}

// Counts without rewriting, for a file already numbered; a missing file stores a count of 0.
i32 CountSpreadsheetRows() {
    i32 count = 0;
    if (FileExistsStr(kSpreadsheetFile)) {
        TTextFile in;
        Assign(in, kSpreadsheetFile);
        if (ResetTX(in)) {
            std::string line;
            while (!Eof(in)) {
                ReadLnL(in, line);
                ++count;
            }
            Close(in);
        }
    }
    TSpreadsheetState s = LoadSpreadsheetState();
    s.rowCount = count;
    StoreSpreadsheetState(s);
    return count;
}

std::string ReadSpreadsheetRow(i32 n) {
    if (n < 1 || !FileExistsStr(kSpreadsheetFile)) return {};
    TTextFile in;
    Assign(in, kSpreadsheetFile);
    if (!ResetTX(in)) return {};
    std::string line, found;
    while (!Eof(in)) {
        ReadLnL(in, line);
        i32 row = 0;
        // The written number decides, not the position in the file, and the first match wins.
        if (SpreadsheetRowNumber(line, row) && row == n) {
            // Only digits precede the first ": ", so later ones in the row's text do no harm. A
            // blank row and a missing one both return an empty string.
            found = line.substr(line.find(": ") + 2);
            break;
        }
    }
    Close(in);
    return found;
}

std::string FindSpreadsheetRow(const std::vector<std::string>& numberedLines, i32 n) {
    for (const std::string& line : numberedLines) {
        i32 row = 0;
        if (SpreadsheetRowNumber(line, row) && row == n) return line.substr(line.find(": ") + 2);
    }
    return {};
}

std::vector<std::string> SplitSpreadsheetCells(std::string_view row) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    // Empty cells between tabs are kept, but a tab at the very end adds none: "a", tab, tab, "b"
    // gives three cells, "a", tab gives one. Cells past the limit are dropped.
    while (from < row.size() && int(cells.size()) < kMaxSpreadsheetCells) {
        const std::size_t tab = row.find('\t', from);
        if (tab == std::string_view::npos) {
            cells.emplace_back(row.substr(from));
            break;
        }
        cells.emplace_back(row.substr(from, tab - from));
        from = tab + 1;
    }
    return cells;
}

bool WriteCellsToExchange(const std::vector<std::string>& cells) {
    TTextFile out;
    Assign(out, kTextExchangeFile);
    RewriteT(out);
    if (!out.IsOpen()) return false;
    // One line per cell; an empty cell is written as a space, so it still holds its place with a
    // non-empty line.
    for (const std::string& cell : cells) sys::WriteLn(out, cell.empty() ? std::string(" ") : cell);
    Close(out);
    return CheckIOResult() == 0;
}

i32 SpreadsheetRowsPerSign(i32 textLines, i32 cellsPerRow) {
    if (cellsPerRow <= 0 || textLines <= 0) return 0;
    // Only whole rows count: 10 text lines with 3 cells per row take 3 rows, and one line is left
    // over.
    return textLines / cellsPerRow;
}

}  // namespace quor
