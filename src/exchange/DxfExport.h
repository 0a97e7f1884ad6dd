// The DXF export: a prepared job (13-byte vector records) written as a DXF
// file holding only an ENTITIES section, either as LINE and ARC entities or
// as POLYLINE entities with VERTEX and SEQEND, each on the DXF layer named
// by the system's layer (or tool-station) number. Export code 3104 asks for
// the file and the two settings (DxfExportCommands); the hand-off to a control program writes
// the same format with the stored settings and no questions.
//
// The file is written under a second name and put in place only when it is
// complete: an unreadable job, a failed write or Esc leaves the user's old
// file as it was.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kDxfExportCommand = 3104;
constexpr i16 kMsgDxfDecimals = 1890, kMsgDxfEntities = 1891, kMsgDxfTitle = 1892;
// Parameter record 21: decimals (3..8) and entity mode (1 LINE/ARC, 2 POLYLINE).
constexpr i32 kDxfDecimalsAt = 281, kDxfModeAt = 282;
constexpr i32 kDxfDecimalsMin = 3, kDxfDecimalsMax = 8;
// Entity modes of WriteDxfFile.
constexpr int kDxfLinesArcs = 1, kDxfPolylines = 2, kDxfLinesArcsLayerOne = 3;
constexpr i32 kDxfBufferSize = 10000;
constexpr i32 kDxfReadBlock = 5000;
// Values beyond this are refused (the record is skipped): their text would
// not fit the 20 characters a number may take.
constexpr f64 kDxfLargestValue = 1e9;
constexpr const char* kDxfFittedJob = "VekAR2.TMP";

// The text of one number: fixed point with the decimals given, no padding,
// no sign on a value that rounds to zero.
std::string DxfNumber(f64 v, int decimals);

// The entity writer on records, output through a 10000-byte buffer that is
// handed to sink whenever the next text would not fit (and at the end).
struct TDxfWriter {
    int mode = kDxfLinesArcs;
    int decimals = 3;      // LINE and VERTEX coordinates
    int arcDecimals = 4;   // ARC values: at least 4
    f64 scale = 1.0;
    i16 layer = 0;
    f64 prevX = 0, prevY = 0;
    bool afterArc = false;
    u8 lastKind = 0;       // POLYLINE mode: 0, 10 or 11
    i32 skipped = 0;       // records refused for values that are no numbers or too large
    std::array<char, kDxfBufferSize> buffer{};
    i32 fill = 0;
    bool writeError = false;
    // Writes n bytes; false when fewer were stored.
    bool (*sink)(void* context, const char* bytes, i32 n) = nullptr;
    void* context = nullptr;

    void Begin(int entityMode, int decimalPlaces, f64 factor, i16 startLayer);
    std::string layerText = "0";
    void SetLayer(i16 l);
    void Put(std::string_view text);
    void PutNumber(f64 v, int places);
    void Flush();
    void Record(const TVectorRecord& r);
    // Closes an open polyline, ends the section and the file, flushes.
    void End();
};

// Writes the job as DXF. Modes: 1 LINE/ARC, 2 POLYLINE, 3 LINE/ARC starting
// on layer 1; any other writes the section frame alone. True when the file
// was replaced by a complete drawing. Esc leaves CamError 1; a failed write
// shows message 8; a job that cannot be opened or read shows its file error.
// The old file stays in every such case.
bool WriteDxfFile(const std::string& input, const std::string& output, int decimals, f64 scale, int mode);
// The stored settings without a dialog (the hand-off to a control program).
bool ExportDxfWithSettings(const std::string& jobFile, const std::string& dxfFile);

// Records of the last WriteDxfFile that were skipped.
i32 LastDxfSkippedRecords();

// Esc during the writing (confirmed; the kernel signal); replaceable by tests.
extern bool (*DxfEscPressed)();

}  // namespace quor
