// Export preparation: the job file of 13-byte records that every NC,
// plotter and machine writer reads. For each chosen layer in turn the path
// blocks it already holds are copied, or a block is opened with the layer's
// tool, its contours become paths (milled where they are marked for cutter
// correction, outline milling or a machining property) and its text lines
// are laid out into the block. The outcome is in CamError: 1 cancelled, 100
// an empty job, 103 a contour whose service is missing, above 0 an error of
// the services, 0 or below a usable job.
//
// The milling services of other subsystems, the tool box and the tool dialog
// come through ExportJobServices. While a service a contour needs is still
// its stand-in the contour is marked as failed, a log line names the
// service, and the job ends with CamError 103: a marked contour is never
// written raw.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/TextStore.h"
#include "foundation/base/StandIns.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/DrillProperties.h"
#include "toolpath/MachiningPasses.h"
#include "toolpath/ToolTable.h"

namespace quor {

// Layer lists end with this entry; parameter record 19 holds one.
constexpr u8 kLayerListEnd = 255;
constexpr int kLayerListSize = 51;
using TLayerList = std::array<u8, kLayerListSize>;

// CamError of an empty job and of a contour whose service is missing.
constexpr i32 kJobEmpty = 100;
constexpr i32 kJobServiceMissing = 103;

// Results of the tool box: 0 Esc, 1 cancel, 2 go on, 3 the tool dialog.
enum TToolBoxAnswer : i16 { tbEsc = 0, tbCancel = 1, tbGoOn = 2, tbChooseTool = 3 };

struct TExportJobServices {
    // The pass builder of the machining cycles (appends to the output).
    QUOR_SEAM(ExportJobServices, buildMachiningPasses,
              void (*)(std::string_view contourFile, std::string_view boundaryFile, std::string_view outputFile,
                       const TPassParams& p));
    // Makes a contour file ready for hatching, then fills it with lines.
    QUOR_SEAM(ExportJobServices, prepareHatchFile, void (*)(const std::string& file));
    QUOR_SEAM(ExportJobServices, addHatchFill, void (*)(const std::string& file, i16 colour, f32 spacing));
    // The hole cycles into VekAR2.TMP; false when nothing was written.
    QUOR_SEAM(ExportJobServices, holeForTool,
              bool (*)(f32 x, f32 y, const TToolRecord& tool, i16 colour, f32 holeRadius, f32 toolRadius));
    QUOR_SEAM(ExportJobServices, helicalBoreForTool,
              bool (*)(f32 x, f32 y, const TToolRecord& tool, i16 colour, f32 holeRadius, f32 depthPerTurn,
                       u8 finish, f32 toolRadius));
    QUOR_SEAM(ExportJobServices, steppedHoleForTool,
              bool (*)(f32 x, f32 y, const TToolRecord& tool, i16 colour, f32 counterboreDepth,
                       f32 counterboreRadius, f32 coneAngleDegrees, f32 holeRadius, f32 toolRadius));
    // The property type and stored values of the block a start z links.
    QUOR_SEAM(ExportJobServices, readPropertyValues, TDrillProperty (*)(f32 z));
    // The thinned copy of a vector file.
    QUOR_SEAM(ExportJobServices, copyThinnedVectorFile,
              void (*)(const std::string& source, const std::string& dest, i16 colour, f32 tolerance, f32 mode,
                       f32 multiplier, f32 reserved));
    // The three-button tool box (cancel, go on, tool dialog).
    QUOR_SEAM(ExportJobServices, toolBox, i16 (*)(const std::string& caption, const std::string& text));
    // The tool dialog on the working table, starting at slot index; true
    // and the chosen slot when a tool was chosen.
    QUOR_SEAM(ExportJobServices, chooseTool, bool (*)(const std::string& title, TToolTable& table, i16& index));
    // Draws records as they go into the job, in the layer's colour; called
    // with no records when the job is complete (draws what is buffered).
    QUOR_SEAM(ExportJobServices, showJobRecords, void (*)(const TVectorRecord* records, i32 n, i16 colour));
    // Shows a failed contour (the file's records) in the view.
    QUOR_SEAM(ExportJobServices, showFailedContour, void (*)(const std::string& file));
    // The signal by the sound setting (a layer's first depth-step note).
    QUOR_SEAM(ExportJobServices, noteSignal, void (*)());
    // Waits ms with the screen shown (the note stays readable).
    QUOR_SEAM(ExportJobServices, pause, void (*)(i32 ms));
};
extern TExportJobServices ExportJobServices;

// Builds the job file from the layers of the list (ended by 255) with the
// text lines of the store. generate: turn contours into paths in blocks of
// the layers' tools; markers: a kind-128 marker ahead of each layer (only
// without generation). A selection present when jobFile is the selection
// file is merged into its layer first. askStations false: a layer whose
// tool has no station goes into the job without a path header, unasked
// (a printout of lines or areas, where no station matters).
void PrepareExportJob(const std::string& textStore, const std::string& jobFile, const TLayerList& layers,
                      bool generate, bool markers, bool askStations = true);

// The layer list of parameter record 19.
TLayerList ReadLayerListParam();

// ---- Serial numbers -----------------------------------------------------

// Character that marks a serial number in a text.
constexpr char kSerialMarker = 8;

enum class TSerialResult : u8 { NoMarker, Changed, TooLarge };
// The text with its serial number advanced by step (see IncrementSerialNumber);
// TooLarge leaves the text as it was.
TSerialResult AdvanceSerialText(ShortString<100>& text, i64 step);

// Advances the serial number of line n (1-based) of the store by the serial
// step of the text-block header and writes the line back. The old text is
// kept so that RestoreSerialNumbers can put it back. A number that no longer
// fits leaves the line unchanged, with an information box.
void IncrementSerialNumber(const std::string& textStore, TTextLine& line, int n);
// Puts back the texts of the lines counted up since the last job began
// (a job that ends with CamError above 0 does this itself; the export
// entries call it for an output cancelled or failed afterwards).
void RestoreSerialNumbers();
// Forgets the kept texts (a finished output keeps its numbers).
void KeepSerialNumbers();
// While held, a new job does not forget the texts kept so far: several jobs
// written as one output get all their numbers back with one restore.
void HoldSerialNumbers(bool on);

// ---- Pieces, for tests and the other export steps ----------------------

// Contours that could not be milled in the last job (marked in the view).
i32 FailedContoursOfLastJob();

void InitExportJob();

}  // namespace quor
