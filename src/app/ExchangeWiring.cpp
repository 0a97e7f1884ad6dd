// File exchange: the formats the import and export dispatcher reaches, the
// format menus, the text-path export commands and the hand-off of NC files.
#include "app/SubsystemWiring.h"

#include "drawing/DocumentCommands.h"
#include "drawing/PartFileCommands.h"
#include "exchange/BaublysCommands.h"
#include "exchange/CaddMcr.h"
#include "exchange/CaddMcrCommands.h"
#include "exchange/ClipCommands.h"
#include "exchange/DatronCommands.h"
#include "exchange/DxfExport.h"
#include "exchange/DxfExportCommands.h"
#include "exchange/AptImportCommand.h"
#include "exchange/AsciiExchangeCommands.h"
#include "exchange/DrillImportCommands.h"
#include "exchange/DxfImportCommands.h"
#include "exchange/EpsExport.h"
#include "exchange/EpsExportCommands.h"
#include "exchange/ExportImportCommands.h"
#include "exchange/FormatMenus.h"
#include "exchange/HpglExport.h"
#include "exchange/HpglImport.h"
#include "exchange/IselAdiExportCommands.h"
#include "exchange/RolandPrinterCommands.h"
#include "exchange/VhfImportCommands.h"
#include "exchange/IllustratorImport.h"
#include "exchange/IllustratorImportCommand.h"
#include "exchange/NciExport.h"
#include "exchange/MastercamCommands.h"
#include "exchange/NciImport.h"
#include "exchange/NillRitzCommands.h"
#include "exchange/NcHandoffCommand.h"
#include "exchange/PdfImportCommand.h"
#include "exchange/PictureExportCommands.h"
#include "exchange/ExchangeServices.h"
#include "exchange/ExportAidsMenu.h"
#include "exchange/ExportAidsServices.h"
#include "exchange/PlateTilingCommands.h"
#include "exchange/LaserOutputCommands.h"
#include "exchange/PlotterOutputCommands.h"
#include "exchange/PrintCommands.h"
#include "exchange/SorCommands.h"
#include "exchange/SorExport.h"
#include "exchange/SorImport.h"
#include "exchange/SvgImport.h"
#include "exchange/SvgImportCommand.h"
#include "exchange/Stl.h"
#include "exchange/TdpExportCommands.h"
#include "exchange/TextPathExportCommands.h"
#include "exchange/VectorListingCommand.h"
#include "exchange/VolumeViewCommands.h"
#include "exchange/WmfImportCommands.h"
#include "exchange/ZeiExchangeCommands.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/settings/ParamStore.h"
#include "machine/MachineWindow.h"
#include "nc/DinIsoExportCommands.h"
#include "nc/DinIsoImport.h"
#include "nc/DinIsoWriter.h"
#include "relief/PathMillingCommands.h"
#include "relief/ReliefHandEditCommands.h"
#include "relief/TiffRelief.h"
#include "relief_tools/ReliefObjectCommands.h"
#include "relief_tools/ReliefView3DDisplay.h"
#include "shell/MainLoop.h"
#include "shell/ShellServices.h"
#include "ui/FilePreviews.h"

namespace quor {

// Import and export: the formats the dispatcher reaches, the menus, the
// text-path export commands and the hand-off. Formats not registered here
// answer with the not-available line.
void WireExchange() {
    // The PDF import's errors of one conversion, in one box.
    ExchangeServices.showPdfErrors = [](const std::string& text) {
        BoxSpec box;
        box.caption = "pdfImport";
        box.text = text;
        box.buttons = {kIdOk};
        RunBox(box);
    };
    RegisterExportWriter(3107, [](const std::string& job, bool direct) {
        const bool ran = direct ? ExportDinIsoStoredDialect(job) : ExportDinIsoPickDialect(job);
        return ran && LastDinIsoProgramComplete();
    });
    RegisterExportWriter(kDxfExportCommand, [](const std::string& job, bool) { return ExportDxf(job); });
    // Illustrator-style EPS for drawing programs.
    RegisterExportWriter(kEpsExportCommand, [](const std::string& job, bool) { return ExportEps(job); });
    // Illustrator paths into the layers, one Illustrator layer per layer.
    RegisterImportReader(kIllustratorImportCommand, &ImportIllustrator);
    // Generic CADD macro files both ways.
    RegisterExportWriter(kMcrExportCommand, [](const std::string& job, bool) { return ExportCaddMcr(job); });
    RegisterImportReader(kMcrImportCommand, &ImportMcr);
    RegisterExportWriter(3112, [](const std::string& job, bool) {
        return ExportDinIsoAuto(job) && LastDinIsoProgramComplete();
    });
    // The plotter dialects: the stored dialect again, or the dialect list.
    RegisterExportWriter(3109, [](const std::string& job, bool direct) {
        return direct ? RunStoredPlotterDialect(job) : ChoosePlotterDialect(job);
    });
    // The laser engraver: the menu, or the machine type used last.
    RegisterExportWriter(3115, [](const std::string& job, bool direct) {
        return direct ? LaserOutputDirect(job) : LaserMenu(job);
    });
    RegisterExportWriter(3110, [](const std::string& job, bool) { return ExportQ2RFile(job); });
    RegisterExportWriter(3111, [](const std::string& job, bool) { return ExportQ2RFile(job); });
    RegisterExportWriter(kHandOffCommand, [](const std::string& job, bool) { return HandOffNcFile(job); });
    RegisterExportWriter(3106, [](const std::string& job, bool) {
        SavePartFile(job);
        return true;
    });
    RegisterExportWriter(3131, [](const std::string& job, bool) {
        ExportDocumentCopy(job, 1);
        return true;
    });
    RegisterExportWriter(3132, [](const std::string& job, bool) {
        ExportDocumentCopy(job, 2);
        return true;
    });
    // The direct plot on the printer at 1:1 (the direct flag skips the setup).
    RegisterExportWriter(3134, [](const std::string& job, bool direct) {
        PrintVectorFileDirect(job, direct);
        return true;
    });
    // The text editor's Printer setup and Print.
    ShellServices.printSetup = [] { PrintSetupDialog(); };
    ShellServices.printPlainText = PrintPlainText;
    // Kuhlmann SOR programs, and the file dialog's preview of them.
    RegisterExportWriter(kSorExportCommand, [](const std::string& job, bool) { return ExportSorProgram(job); });
    RegisterImportReader(kSorImportCommand, &ImportSorProgram);
    // DATRON milling programs.
    RegisterExportWriter(kDatronExportCommand, [](const std::string& job, bool) { return ExportDatron(job); });
    // Baublys engraving files: TK3 and DIG both ways, ".3" out.
    RegisterExportWriter(kTk3ExportCommand, [](const std::string& job, bool) { return ExportTk3(job); });
    RegisterExportWriter(kDigExportCommand, [](const std::string& job, bool) { return ExportDig(job); });
    RegisterExportWriter(kBaublys3ExportCommand, [](const std::string& job, bool) { return Export3(job); });
    RegisterImportReader(kTk3ImportCommand, &ImportTk3);
    RegisterImportReader(kDigImportCommand, &ImportDig);
    FilePreviewServices.sorToVectors = SorPreviewToVectors;
    // The machine window runs on the job with the stored machine type.
    RegisterExportWriter(kMachineWindowCommand, [](const std::string& job, bool) {
        MachineWindow(job, -1);
        return true;
    });
    // Mastercam NCI toolpaths out; in, with the ASCII point lists, from one menu.
    RegisterExportWriter(kNciExportCommand, [](const std::string& job, bool) { return ExportNciFile(job); });
    RegisterImportReader(kNciImportCommand, &ImportMastercamMenu);
    RegisterImportReader(3014, [](const std::string&) { OpenDocumentDialog(kOpenInsert); });
    RegisterImportReader(3007, &RunPdfImport);
    // DXF drawings into the layers, their texts into the text store.
    RegisterImportReader(kDxfImportCommand, &ImportDxf);
    // Drill files of PCB programs: each tool's holes onto its own layer.
    RegisterImportReader(3009, &ImportGerberDrill);
    RegisterImportReader(3023, &ImportExcellon);
    // APT cutter locations as one path block in the current layer.
    RegisterImportReader(3028, &ImportApt);
    // The outlines of Windows metafiles into the current layer.
    RegisterImportReader(kWmfImportCommand, &ImportWmf);
    // TDriver projects for the ZRK machines: a chosen file or the stored path.
    RegisterExportWriter(kTdpExportCommand, [](const std::string& job, bool) { return ExportTdpMenu(job); });
    // Drawings and projects as .ZEI character sets, both ways.
    RegisterExportWriter(kZeiDrawingExportCommand, [](const std::string& job, bool) { return ExportZeiDrawing(job); });
    RegisterExportWriter(kZeiProjectExportCommand, [](const std::string& job, bool) { return ExportZeiProject(job); });
    RegisterImportReader(kZeiCharacterImportCommand, &ImportZeiCharacter);
    RegisterImportReader(kZeiProjectImportCommand, &ImportZeiProject);
    // Nill & Ritz LOG engraving jobs both ways.
    RegisterImportReader(kNillRitzImportCommand, [](const std::string&) { ImportNillRitzFile(); });
    RegisterExportWriter(kNillRitzExportCommand, [](const std::string& job, bool) { return ExportNillRitzFile(job); });
    // The job saved as a BMP, GIF or JPEG picture.
    RegisterExportWriter(kPictureExportCommand, [](const std::string& job, bool) {
        ExportPicture(job);
        return true;
    });
    // Vector records as text lines, out of the job and back into the layer.
    RegisterExportWriter(3105, [](const std::string& job, bool) { return ExportAscii(job); });
    RegisterExportWriter(kHpglExportCommand, [](const std::string& job, bool) { return ExportPlainHpgl(job, 1); });
    RegisterExportWriter(kIselExportCommand, [](const std::string& job, bool) { return ExportIselAdi(job); });
    // A Roland engraver installed as a printer: its menu, then the queue.
    RegisterExportWriter(kRolandExportCommand, [](const std::string& job, bool) { return RolandPrinterMenu(job); });
    RegisterImportReader(3016, &ImportAscii);
    // HP-GL plotter files into the layers, one layer per pen.
    RegisterImportReader(kHpglImportCommand, &ImportPlotterFile);
    // vhf controller files as path blocks after the layer's drawing.
    RegisterImportReader(kVhfImportCommand, [](const std::string& target) { ImportVhfPlotterFile(target, target); });
    // DIN/ISO (G-code) programs back into the current layer.
    RegisterImportReader(3027, &ImportDinIsoCommand);
    // SVG drawings into the current layer (the Import formats menu).
    RegisterCommandHandler(kImportSvgCommand, kImportSvgCommand, ImportSvg);
    // The pull-downs' format codes (the dispatcher's 3113 is the hand-off,
    // reached from the export commands only: 3113 stays the save command).
    for (TCommandCode code = 3002; code <= 3030; ++code)
        if (IsImportCode(code)) RegisterCommandHandler(code, code, ImportFormatCommand);
    for (TCommandCode code = 3101; code <= 3200; ++code)
        if (IsExportCode(code) && code != kHandOffCommand) RegisterCommandHandler(code, code, ExportFormatCommand);
    RegisterCommandHandler(3184, 3185, [] { DinIsoPresetExport(CurrentCommand); });
    RegisterCommandHandler(3186, 3186, [] {
        SetOutputMode(1);
        RepeatedTextExport();
    });
    RegisterCommandHandler(3189, 3189, DirectMillCommand);
    // The volume view of the current layer's paths (menu and status bar).
    RegisterCommandHandler(1203, 1203, VolumeViewCommand);
    RegisterCommandHandler(1841, 1841, VolumeViewCommand);
    RegisterCommandHandler(3196, 3196, DirectMachineExport);
    RegisterCommandHandler(3198, 3198, [] {
        SetOutputMode(1);
        ExportTextPaths(7);
    });
    RegisterCommandHandler(3199, 3199, [] {
        SetOutputMode(1);
        ExportTextPaths(8);
    });
    RegisterCommandHandler(3232, 3232, [] { ExportTextPaths(kExportPrint | 8); });
    RegisterCommandHandler(9925, 9925, [] { ImportMenu(true); });
    // Meshes and grey pictures for the file previews (their own files) and
    // the relief tools.
    RegisterCommandHandler(kPrintListingCommand, kPrintListingCommand, PrintListingCommand);
    FilePreviewServices.stlToVectors = StlToTriangleFile;
    FilePreviewServices.stlCut = [] { return LastStlReadEnd().cut; };
    FilePreviewServices.tiffToRelief = TiffToReliefFile;
    ExchangeServices.importTiffAsRelief = ImportTiffAsReliefResult;
    // The layer clip menu (the special-functions menu's clipping list).
    RegisterCommandHandler(kClipMenuCommand, kClipMenuCommand, ClipMenu);
    RegisterCommandHandler(kPlateTilingCommand, kPlateTilingCommand, PlateTilingExport);
    RegisterExportWriter(kExportAidsCommand, [](const std::string& job, bool) {
        ExportAidsMenu(job);
        return false;  // the aids write nothing themselves
    });
    // The listings, the start chooser, the single tool block, the point
    // smoothing, the object inspector and the 3D path view come from the
    // wiring of their own subsystems.
    // The volume view: what a vector file's paths mill, as a new working
    // relief (the old one waits in its backup until the view restores it).
    // Mode 1 keeps the paths' extent, mode 0 joins the layout limits. The
    // relief is shown by the relief subsystems' viewers: the lit surface
    // (the default display and the display menu's 3D view), the cursor
    // height and the height sections.
    ExportAidsServices.volumeView = VolumeView;
    ExportAidsServices.volumeRelief = [](const std::string& file, u8 mode, u8 resolution) {
        bool aborted = false;
        MillPathFile(file, mode == 1, resolution, 1, aborted);
        return !aborted;
    };
    ExportAidsServices.shadedReliefViewer = ReliefSurfaceView3D;
    ExportAidsServices.relief3DView = ReliefSurfaceView3D;
    ExportAidsServices.showReliefCursorHeight = ShowReliefCursorHeight;
    ExportAidsServices.showReliefSection = ShowReliefSection;
}

}  // namespace quor
