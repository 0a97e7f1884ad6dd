#include "fonts/FontEditorWorkspace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "drawing/CornerSmoothing.h"
#include "drawing/FontCatalogue.h"
#include "drawing/FontChooserDialog.h"
#include "drawing/ParkedSelection.h"
#include "drawing/RedrawCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/VectorFlattening.h"
#include "fonts/ByteFile.h"
#include "fonts/CharSets.h"
#include "fonts/FontImportCommands.h"
#include "fonts/GlyphDecode.h"
#include "fonts/OldFontImportCommands.h"
#include "fonts/QzeFont.h"
#include "foundation/base/CamState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/SharedVectorBuffer.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "shell/MenuBar.h"
#include "shell/PictureStore.h"
#include "shell/ReadCommand.h"
#include "shell/ScreenLayout.h"
#include "shell/SettingsMenu.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

TFontEditFont TargetFont;
TBackgroundFont BackgroundFont;

namespace {

constexpr TParamRecord kFontImportFolderRecord = 50;
constexpr i32 kFontImportFolderBytes = 256;
constexpr int kGlyphDrawBlock = 5000;
constexpr int kGlyphArcStepsMax = 1000;  // segments of one drawn arc at most
constexpr f32 kGuideYs[] = {11.25f, 10.15f, 10.0f, 0.0f, -0.15f, -3.25f, -3.4f};
constexpr i16 kGuideColour = 11, kOriginColour = 13, kArcArrowColour = 10, kCurveArrowColour = 9;
constexpr i16 kGridDotColour = 8;
constexpr const char* kUnnamedFont = "KeinName";

struct TFontEditorRange {
    TCommandCode first, last;
    TCommandHandler handler;
};
std::vector<TFontEditorRange> gFontEditorCommands;

// ---- drawing a glyph file ----

struct TGlyphPen {
    f64 x = 0, y = 0;
};

void GlyphArrowHead(f64 px, f64 py, f64 ex, f64 ey, i16 colour, i16 back) {
    const f64 dx = ex - px, dy = ey - py;
    const f64 d = std::hypot(dx, dy);
    if (!(d > 0) || !std::isfinite(d)) return;
    const f64 l = (f64(ViewMaxY) - f64(ViewOriginY)) / 180.0;
    const f64 bx = ex - dx * 2 * l / d, by = ey - dy * 2 * l / d;
    const f64 nx = -dy / d, ny = dx / d;
    SetDrawColor(colour);
    ViewMoveTo(f32(bx - l * nx), f32(by - l * ny));
    ViewLineTo(f32(ex), f32(ey));
    ViewLineTo(f32(bx + l * nx), f32(by + l * ny));
    ViewMoveTo(f32(ex), f32(ey));
    SetDrawColor(back);
}

bool GlyphRecordFinite(const TVectorRecord& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.value);
}

struct TGlyphDrawState {
    i16 colour = 0;
    bool arrows = false;
    TGlyphPen pen;
    TVectorRecord previous = MakeRecord(11, 0, 0);
    TVectorRecord bez1{}, bez2{};
    std::vector<TVectorRecord> smooth;  // smoothed curve: current, handle, points
    TGlyphCurveBuilder builder{};
    std::vector<TVectorRecord> scratch = std::vector<TVectorRecord>(kCurveRecordsMax + 1);
};

void GlyphDrawPolyline(TGlyphDrawState& s, const TVectorRecord* pts, int n, i16 arrowColour) {
    f64 lastX = s.pen.x, lastY = s.pen.y, prevX = s.pen.x, prevY = s.pen.y;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) continue;
        prevX = lastX;
        prevY = lastY;
        ViewDrawTo(pts[i].x, pts[i].y);
        lastX = pts[i].x;
        lastY = pts[i].y;
    }
    if (s.arrows && n > 0) GlyphArrowHead(prevX, prevY, lastX, lastY, arrowColour, s.colour);
    s.pen = {lastX, lastY};
}

void GlyphDrawArc(TGlyphDrawState& s, const TVectorRecord& r) {
    const f64 radius = r.x, start = r.y, sweep = r.value;
    const f64 cx = s.pen.x - radius * std::cos(start), cy = s.pen.y - radius * std::sin(start);
    const f64 steps = std::min(56.0, radius * f64(ViewScaleX) / 10.0);
    std::vector<TVectorRecord> pts;
    const f64 product = std::fabs(sweep * steps);
    if (product > 2 && steps > 0) {
        // A damaged arc (huge sweep) draws at most this many segments.
        const long n = std::min<long>(std::lround(product), kGlyphArcStepsMax);
        const f64 step = (sweep < 0 ? -1.0 : 1.0) * std::max(1.0 / steps, std::fabs(sweep) / f64(n));
        for (long i = 1; i < n; ++i) {
            const f64 a = start + f64(i) * step;
            pts.push_back(MakeRecord(10, f32(cx + radius * std::cos(a)), f32(cy + radius * std::sin(a))));
        }
    } else {
        const f64 a = start + sweep / 2;
        pts.push_back(MakeRecord(10, f32(cx + radius * std::cos(a)), f32(cy + radius * std::sin(a))));
    }
    pts.push_back(MakeRecord(10, f32(cx + radius * std::cos(start + sweep)), f32(cy + radius * std::sin(start + sweep))));
    GlyphDrawPolyline(s, pts.data(), int(pts.size()), kArcArrowColour);
}

void GlyphDrawRecord(TGlyphDrawState& s, const TVectorRecord& r) {
    if (!GlyphRecordFinite(r)) return;  // damaged records are left out
    switch (r.kind) {
    case 10:
        if (s.previous.kind == 11) DrawPointMark(11, s.previous.x, s.previous.y);
        if (std::fabs(r.x - s.pen.x) > 0.002 || std::fabs(r.y - s.pen.y) > 0.002) {
            SetDrawColor(s.colour);
            ViewDrawTo(r.x, r.y);
            if (s.arrows) GlyphArrowHead(s.pen.x, s.pen.y, r.x, r.y, kGlyphColour, s.colour);
            s.pen = {r.x, r.y};
        }
        break;
    case 11:
        ViewMoveTo(r.x, r.y);
        s.pen = {r.x, r.y};
        s.smooth.clear();
        break;
    case 13: GlyphDrawArc(s, r); break;
    case 14: s.bez1 = r; break;
    case 15: s.bez2 = r; break;
    case 16: {
        i16 n = 0;
        const TVectorRecord from = MakeRecord(10, f32(s.pen.x), f32(s.pen.y));
        CubicBezierToRecords(from, s.bez1, s.bez2, r, CurveSteps, s.scratch.data(), n);
        GlyphDrawPolyline(s, s.scratch.data(), std::min<int>(n, kCurveRecordsMax), kCurveArrowColour);
        break;
    }
    case 17:
        if (s.smooth.empty()) {
            s.smooth.push_back(MakeRecord(10, f32(s.pen.x), f32(s.pen.y)));
            s.smooth.push_back(r);
        } else {
            s.smooth.push_back(r);
            std::vector<TVectorRecord> pts;
            if (s.smooth.size() >= 5) pts = SmoothCurveRecords(s.smooth, CurveSteps > 0 ? CurveSteps : 1);
            else if (s.smooth.size() == 4) pts.push_back(s.smooth[2]);
            GlyphDrawPolyline(s, pts.data(), int(pts.size()), kCurveArrowColour);
            s.smooth.clear();
        }
        break;
    case 18:
        if (!s.smooth.empty() && s.smooth.size() < 10000) s.smooth.push_back(r);
        break;
    case 25: PushGlyphPoint(s.builder, r); break;
    case 26: {
        const TVectorRecord from = MakeRecord(10, f32(s.pen.x), f32(s.pen.y));
        AddCurvePoint(s.builder, from, r);
        GlyphDrawPolyline(s, s.builder.out, std::min<int>(s.builder.outCount, kCurveRecordsMax), kCurveArrowColour);
        break;
    }
    default: return;
    }
    s.previous = r;
}

// ---- the information line and label ----

std::string HeaderFontName() { return FontHeader.fontName.Str(); }

std::string WidthField(f64 v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%6.2f", v);
    return buf;
}

void FontEditorMenuEntryNone() {}

// ---- the command table ----

void Command1107() {
    TExtent2D rect{};
    bool ok = false;
    InputRectangle(rect, ok);
    if (!ok) return;
    ZoomToBox(rect);
    DrawViewBackground();
    DrawGlyphGuides(TargetFont);
    DrawGlyphFile(kGlyphWorkFile, kRopCopy, kGlyphColour, true);
}

TCommandHandler OwnFontEditorHandler(TCommandCode code) {
    switch (code) {
    case 1092: return ColourSettingsMenu;
    case 1105:
    case 1106: return [] { ShowGlyphView(TargetFont); };
    case 1107: return Command1107;
    case 8971:
        return [] {
            EraseTargetFontBackup();
            ImportFontMenu();
        };
    case 8972: return FontEditorMenuEntryNone;
    case 8973:
        return [] {
            EraseTargetFontBackup();
            ChooseTargetFont();
        };
    case 8984:
        return [] {
            EraseTargetFontBackup();
            CreateTargetFont();
        };
    case 8988: return [] { FontOverview(TargetFont); };
    case 8994: return NameUnnamedFonts;
    case 8996: return ParkedGraphicMenu;
    default: return nullptr;
    }
}

std::string FileNameWithoutExtension(const std::string& path) {
    std::string s = path;
    const std::size_t slash = s.find_last_of("\\/:");
    if (slash != std::string::npos) s.erase(0, slash + 1);
    const std::size_t dot = s.rfind('.');
    if (dot != std::string::npos) s.erase(dot);
    return s;
}

void EmptyGlyphFiles() {
    CreateEmptyFile(kGlyphWorkFile);
    CreateEmptyFile(kGlyphScratchFile);
}

}  // namespace

// ---- state ----

void ResetFontEditState() {
    TargetFont.name = "";
    TargetFont.state = 255;
    TargetFont.current = 65;
    TargetFont.width = 0;
}

void InitFontEditor() {
    ResetFontEditState();
    BackgroundFont = TBackgroundFont{};
}

bool TargetFontChosen(const TFontEditFont& font) {
    if (font.name.Empty() || font.state != 1) {
        ShowErrorNumber(kMsgFontEdNoTargetFont);
        return false;
    }
    return true;
}

std::string FontImportFolder() {
    ShortString<255> folder;
    ReadParamRecord(kFontImportFolderRecord, &folder, kFontImportFolderBytes);
    return folder.Str();
}

void StoreFontImportFolder(const std::string& chosen) {
    ShortString<255> folder(FileDirOf(chosen));
    WriteParamRecord(kFontImportFolderRecord, &folder, kFontImportFolderBytes);
}

void EraseTargetFontBackup() {
    if (TargetFont.name.Empty()) return;
    std::string backup;
    BackupFileName(TargetFont.name.View(), backup);
    EraseIfExists(backup);
}

void CopyGlyphVectors(const std::string& source, const std::string& target) {
    f32 tolerance = 0;
    u8 settings[31] = {};
    ReadParamRecord(0, settings, i32(sizeof settings));
    std::memcpy(&tolerance, settings + 27, 4);
    if (std::isfinite(tolerance) && tolerance > 0) {
        ReduceAndFitArcs(source, target, 0, 10000.0f, tolerance, 6.2831855f);
        return;
    }
    TransferVectorFile(source, target, kTransferReplace, 0);
}

// ---- the label ----

std::string CharacterCode(int code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d", code);
    std::string s = buf;
    for (char& ch : s) {
        if (ch != ' ') break;
        ch = '0';
    }
    return s;
}

std::string CharacterLabelChar(int code) {
    if (code == 32) return "\"SPACE\"";
    return std::string("\"") + char(u8(code)) + "\"    ";
}

std::string CharacterLabel(int code) { return CharacterCode(code) + " " + CharacterLabelChar(code); }

std::string GlyphInfoLine(TFontEditFont& font) {
    if (font.name.Empty() || font.state != 1) return MessageText(i16(kMsgFontEdNoFontChosen), -39);
    LoadFont(font.name.View());
    font.width = GlyphAdvance(font.current);
    return font.name.Str() + " " + HeaderFontName() + " #" + CharacterCode(font.current) + " " +
           CharacterLabelChar(font.current) + " >" + WidthField(font.width);
}

// ---- the view ----

void DrawGlyphGuides(TFontEditFont& font) {
    SetDrawMode(kRopCopy, kGuideColour);
    for (f32 y : kGuideYs) {
        ViewMoveTo(kGlyphBoxMinX, y);
        ViewLineTo(kGlyphBoxMaxX, y);
    }
    ViewMoveTo(0, kGlyphBoxMinY);
    ViewLineTo(0, kGlyphBoxMaxY);
    SetDrawColor(kGridDotColour);
    for (int y = -5; y <= 15; ++y) {
        for (int x = -3; x <= 24; ++x) {
            i32 sx = 0, sy = 0;
            WorldToScreen32(f32(x), f32(y), sx, sy);
            if (sx < ViewLeft || sx > ViewRight || std::abs(sy) >= 1000) continue;
            GdiLine(sx, sy, sx + 1, sy);
        }
    }
    SetDrawColor(kOriginColour);
    DrawPointMark(1, 0, 0);
    CopyPenMode();
    ClearPromptArea();
    CellText(1, 2, GlyphInfoLine(font), kFace, kBlack, false);
}

void DrawGlyphFile(const std::string& file, i16 rop, i16 colour, bool arrows) {
    if (FileSizeOf(file) < i64(sizeof(TVectorRecord))) return;
    const SharedVectorBufferScope vectorBuffer;
    i32 ch = 0;
    OpenChannel(file, 1, ch, 0);
    if (ch != 0) {
        TGlyphDrawState s;
        s.colour = colour;
        s.arrows = arrows;
        SetDrawMode(rop, colour);
        ViewMoveTo(0, 0);
        std::vector<TVectorRecord> block;
        for (;;) {
            i32 got = 0;
            ReadChannel(ch, kGlyphDrawBlock, got);
            if (got <= 0) break;
            block.assign(VectorBuf13, VectorBuf13 + got);
            for (const TVectorRecord& r : block) GlyphDrawRecord(s, r);
            if (got < kGlyphDrawBlock) break;
        }
        CloseChannel(ch);
        CopyPenMode();
    }
}

void ShowGlyphView(TFontEditFont& font) {
    const TExtent2D box = MakeBox(kGlyphBoxMinX, kGlyphBoxMinY, kGlyphBoxMaxX, kGlyphBoxMaxY);
    ZoomToBox(box);
    DrawViewBackground();
    DrawGlyphGuides(font);
    DrawGlyphFile(kGlyphWorkFile, kRopCopy, kGlyphColour, true);
}

int OverviewSize(double total) {
    int g = 6;
    while (g > 1 && double(g - 1) * (g - 1) * 24 > total) --g;
    while (double(g) * g * 24 < total) ++g;
    return g;
}

void FontOverview(TFontEditFont& font) {
    if (!TargetFontChosen(font)) return;
    LoadFont(font.name.View());
    double total = 1;
    for (int c = 32; c <= 255; ++c)
        if (GlyphPresent(c)) total += GlyphAdvance(c) + 1;
    const int g = OverviewSize(total);
    ZoomToBox(MakeBox(0, 0, f32(24 * g), f32(16 * g)));
    DrawViewBackground();
    const f32 right = f32(24 * g);
    f64 x = 0, y = (g - 0.667) * 16;
    font.width = 0;
    const SharedVectorBufferScope vectorBuffer;
    i32 ch = 0;
    OpenChannel(kGlyphScratchFile, 2, ch, 2);
    for (int c = 32; c <= 255 && y >= 0; ++c) {
        if (!GlyphPresent(c)) continue;
        const f32 advance = GlyphAdvance(c);
        if (x + advance > right) {
            y -= 16;
            x = 0;
            if (y < 0) break;
        }
        font.width = advance;
        TGlyphPlacement place{};
        place.channel = u16(ch > 0 ? ch : 0);
        place.code = u16(c);
        place.x = f32(x);
        place.y = f32(y);
        place.scale = 1;
        place.widthFactor = 1;
        place.drawFlag = 1;
        SetDrawMode(kRopCopy, kGlyphColour);
        DecodeGlyph(place);
        FlushGlyphRecords();
        i32 sx = 0, sy = 0;
        WorldToScreen32(f32(x), f32(y + 12), sx, sy);
        SetDrawColor(1);
        TextOutDos(sx + 1, sy, std::string(1, char(u8(c))));
        x += advance + 1;
    }
    if (ch != 0) CloseChannel(ch);
    CopyPenMode();
}

// ---- choosing and creating ----

void ChooseTargetFont() {
    std::string chosen = TargetFont.name.Str();
    ChooseFont(chosen, std::string());
    if (chosen.empty()) return;
    TargetFont.name = chosen;
    TargetFont.state = 1;
    LoadFont(chosen);
    ShowGlyphView(TargetFont);
}

void CreateTargetFont() {
    std::string name;
    SelectFileHook(FullPathName(""), ".QZE", 0, 1, name);
    if (name.empty()) return;
    TargetFont.name = name;
    TargetFont.current = 1;
    TargetFont.state = 1;
    NewFont();
    bytefile::Create(name, &FontHeader, kQzeHeaderSize);
    FreeFontCache();
    SetCurrentFontFile(name);
    ReloadFont();
    BuildFontCatalogue(true);
    ShowGlyphView(TargetFont);
}

bool NameUnnamedFont(const std::string& file) {
    TQzeHeader h{};
    if (bytefile::ReadAt(file, 0, &h, kQzeHeaderSize) != kQzeHeaderSize) return false;
    const std::string current = h.fontName.Str();
    if (!current.empty() && current != kUnnamedFont) return false;
    std::string name = "-> " + FileNameWithoutExtension(file);
    if (name.size() > 32) name.resize(32);
    h.fontName = name;
    return bytefile::WriteAt(file, 0, &h, kQzeHeaderSize);
}

void NameUnnamedFonts() {
    std::string chosen;
    SelectFileHook(FontImportFolder(), ".QZE", 0, 0, chosen);
    if (chosen.empty()) return;
    StoreFontImportFolder(chosen);
    const std::string folder = FileDirOf(chosen);
    CellText(1, 2, std::string(20, ' '), kFace, kBlack, false);
    std::vector<std::string> files;
    TFindEntry search;
    for (i32 rc = FindFirstEntry(folder + "*.QZE", faArchive, search); rc == 0; rc = FindNextEntry(search))
        files.push_back(folder + search.rec.Name);
    FindCloseEntry(search);
    for (const std::string& f : files) {
        CellText(1, 2, DisplayPath(f), kFace, kBlack, false);
        NameUnnamedFont(f);
        if (KernelEscPressed()) break;
    }
    // The cache may hold one of the renamed fonts.
    FreeFontCache();
}

// ---- importing ----

void ImportBinFont(bool shortVariant) {
    std::string chosen;
    SelectFileHook(FontImportFolder(), ".BIN", 0, 0, chosen);
    if (chosen.empty()) return;
    StoreFontImportFolder(chosen);
    if (!ConvertPackedFont(chosen, shortVariant)) return;
    TargetFont.name = FontFileName(FileNameNoExt(chosen));
    TargetFont.state = 1;
    BuildFontCatalogue(true);
}

void ImportLz1Font() {
    std::string chosen;
    SelectFileHook(FontImportFolder(), ".LZ1", 0, 0, chosen);
    if (chosen.empty()) return;
    StoreFontImportFolder(chosen);
    if (!ConvertLz1Font(chosen)) return;
    TargetFont.name = FontFileName(chosen);
    BuildFontCatalogue(true);
}

void ImportCharSetAsFont(TFontEditFont& font) {
    FreeCharSet();
    std::string chosen;
    SelectFileHook(FontImportFolder(), ".ZEI", 0, 0, chosen);
    if (chosen.empty()) return;
    StoreFontImportFolder(chosen);
    LoadCharSetFile(chosen);
    std::string fontFile = FileNameWithoutExtension(chosen);
    if (fontFile.size() > 12) fontFile.resize(12);
    fontFile += ".QZE";
    ConvertCharSetToFont(chosen, fontFile, true);
    BuildFontCatalogue(true);
    font.name = fontFile;
    font.state = 1;
}

void FillImportFontMenu(TMenuList& list, i32 mouseX, i32 mouseY) {
    InitMenuList(list);
    list.X = i16(mouseX);
    list.Y = i16(mouseY - 32);
    list.Title = MessageText(i16(kMsgFontEdImportTitle), -20);
    const std::string captions[7] = {MessageText(i16(kMsgFontEdImportType1), -39), MessageText(i16(kMsgFontEdImportTrueType), -39),
                                     MessageText(i16(kMsgFontEdImportBin), -39),   MessageText(i16(kMsgFontEdImportBinShort), -39),
                                     MessageText(i16(kMsgFontEdImportCharSet), -39), MessageText(i16(kMsgFontEdImportLz1), -39),
                                     MessageText(i16(kMsgFontEdImportCatalogue), -39)};
    for (int i = 0; i < 7; ++i) list.Captions[std::size_t(i)] = captions[i];
    list.Result = 1;
}

void ImportFontMenu() {
    TargetFont.state = 255;
    TMenuList list;
    FillImportFontMenu(list, MouseX, MouseY);
    RunMenuList(list);
    switch (list.Result) {
    case 1: ImportType1Font(TargetFont); break;
    case 2: ImportTrueTypeFont(); break;
    case 3: ImportBinFont(false); break;
    case 4: ImportBinFont(true); break;
    case 5: ImportCharSetAsFont(TargetFont); break;
    case 6: ImportLz1Font(); break;
    case 7: BuildFontCatalogue(true); break;
    default: break;
    }
    if (TargetFont.state == 1) ShowGlyphView(TargetFont);
}

void ImportParkedGraphic() {
    if (FileRecordCount(kParkedFile) < 1) return;
    if (!TransferVectorFile(kParkedFile, kGlyphScratchFile, kTransferReplace, 0)) return;
    CopyGlyphVectors(kGlyphScratchFile, kGlyphWorkFile);
    ShowGlyphView(TargetFont);
}

void FillParkedGraphicMenu(TMenuList& list, i32 mouseX, i32 mouseY) {
    InitMenuList(list);
    list.X = i16(mouseX);
    list.Y = i16(mouseY);
    list.Title = MessageText(i16(kMsgFontEdParkedTitle), -39);
    list.Captions[0] = MessageText(i16(kMsgFontEdParkedNew), -39);
    list.Captions[1] = MessageText(i16(kMsgFontEdParkedPaste), -39);
    list.Captions[2] = MessageText(i16(kMsgFontEdParkedExport), -16);
    if (FileRecordCount(kParkedFile) < 1) list.States[1] = 3;
}

void ParkedGraphicMenu() {
    TMenuList list;
    FillParkedGraphicMenu(list, MouseX, MouseY);
    RunMenuList(list);
    switch (list.Result) {
    case 1:
        EmptyGlyphFiles();
        ShowGlyphView(TargetFont);
        break;
    case 2:
        if (list.States[1] != 3) ImportParkedGraphic();
        break;
    case 3: FlattenCurves(kGlyphWorkFile, kParkedFile, 12, 0); break;
    default: break;
    }
}

// ---- the workspace ----

void RegisterFontEditorCommand(TCommandCode first, TCommandCode last, TCommandHandler handler) {
    gFontEditorCommands.erase(std::remove_if(gFontEditorCommands.begin(), gFontEditorCommands.end(),
                                             [&](const TFontEditorRange& r) { return r.first == first && r.last == last; }),
                              gFontEditorCommands.end());
    if (handler) gFontEditorCommands.push_back({first, last, handler});
}

TCommandHandler FontEditorHandlerOf(TCommandCode code) {
    for (auto it = gFontEditorCommands.rbegin(); it != gFontEditorCommands.rend(); ++it)
        if (code >= it->first && code <= it->last) return it->handler;
    return OwnFontEditorHandler(code);
}

void FontEditorLoop() {
    ToolBarKind = 2;
    const f32 gridX = GridStepX, gridY = GridStepY;
    GridStepX = 0;
    GridStepY = 0;
    const TExtent2D savedWindow = ViewWindow;

    SetMenuGroups(0);
    ResetViewLayout();
    const i16 set = CurrentMenuSet;
    DrawingWorkspaceActive = 0;
    // The editor's list stands in the icon panel's place until it ends.
    std::optional<TOwnMenuListScope> ownList(std::in_place);
    SelectMenuWithPicture(kFontEditorMenuSet, kFontEditorPicture);

    if (TargetFont.state == 1 && !TargetFont.name.Empty() && bytefile::Exists(TargetFont.name.View())) {
        LoadFont(TargetFont.name.View());
    } else {
        ResetFontEditState();
    }
    EmptyGlyphFiles();
    ShowGlyphView(TargetFont);
    ViewKind = kFontEditorViewKind;
    ImportParkedGraphic();

    do {
        ReadCommand();
        CamError = 0;
        const TCommandCode code = CurrentCommand;
        if (TCommandHandler h = FontEditorHandlerOf(code)) h();
        CursorMode = 0;
        WaitMouseRelease();
    } while (CurrentCommand < 9900);

    const TCommandCode leaving = CurrentCommand;
    EraseIfExists(kGlyphWorkFile);
    EraseIfExists(kGlyphScratchFile);
    EraseIfExists(kGlyphScratchFile2);
    EraseTargetFontBackup();
    ToolBarKind = 1;
    ClearPromptArea();
    SetMenuGroups(7);
    ApplyRulerSettings();
    DrawingWorkspaceActive = 1;
    ownList.reset();
    SelectMenu(set);
    GridStepX = gridX;
    GridStepY = gridY;
    ViewKind = 2;
    RedrawView(std::string(), savedWindow, 2);
    CurrentCommand = leaving;
}

void FontEditorCommand() {
    ParkSelection();
    FontEditorLoop();
    RestoreParkedSelection();
    DrawVectorFile(kSelectionFile, kRopCopy, 12, 0);
}

}  // namespace quor
