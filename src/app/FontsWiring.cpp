// The fonts and the text store: the font editor (9911) and its view, what the glyph layout draws through, the
// store's services to the shell at start-up and exit, the text layout for the
// CAM input's preview and the text options the shell tools ask for.
#include "app/SubsystemWiring.h"

#include <cstring>

#include "fonts/FontEditorWorkspace.h"
#include "fonts/CharacterCommands.h"
#include "fonts/DrawingGlyphCommands.h"
#include "fonts/GlyphDecode.h"
#include "fonts/GlyphExchange.h"
#include "fonts/GlyphEditCommands.h"
#include "fonts/FontReworkCommands.h"
#include "fonts/FontToolCommands.h"
#include "fonts/KerningCommands.h"
#include "fonts/QzeFont.h"
#include "fonts/TextLineLayout.h"
#include "fonts/TextOptionDialog.h"
#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "shell/MainLoop.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "shell/ShellServices.h"
#include "shell/ShellToolServices.h"
#include "toolpath/CamInput.h"

namespace quor {

namespace {

// Fills the global table that glyph drawing goes through, so the font code gets its pen moves,
// scale and window from here. The plain functions are stored as they are, while the small lambdas
// read the view's globals at the moment of each call.
void WireGlyphView() {
    TGlyphViewServices& g = GlyphViewServices;
    g.moveTo = ViewMoveTo;
    g.lineTo = ViewLineTo;
    g.pointMark = DrawPointMark;
    g.setDrawMode = SetDrawMode;
    // Read anew on each call, so a zoom after start-up is picked up; storing the number here would
    // freeze the scale of the moment of wiring.
    g.pixelsPerMm = [] { return ViewScaleX; };
    g.viewWindow = [](f32& minX, f32& minY, f32& maxX, f32& maxY) {
        minX = ViewOriginX;
        minY = ViewOriginY;
        maxX = ViewMaxX;
        maxY = ViewMaxY;
    };
    // The range test must stay in front of the array access: for -1 or kMaxLayers the && stops
    // early and the answer is false, with LayerVisible left unread.
    g.layerShown = [](int layer) { return layer >= 0 && layer < kMaxLayers && LayerVisible[layer] != 0; };
    g.textFramesShown = [] { return ShowTextFrames != 0; };
}

// A line of the store laid out onto the caller's channel in a colour.
void LayOutStoredLine(const u8* header, const u8* line, i32 channel, i16 colour) {
    // The caller hands over raw bytes, so both records are copied into properly typed locals
    // first. Each pointer must have at least the full size of its record behind it.
    TTextBlockHeader h;
    TTextLine l;
    std::memcpy(&h, header, sizeof h);
    std::memcpy(&l, line, sizeof l);
    TextLineToChannel(h, l, channel, colour);
}

// The text parameters of the store as it stands at start.
void LogStoredTextParams() {
    // The header is loaded before the logging call, so the order of these two lines matters.
    LoadTextBlockHeader();
    LogTextParams();
}

}  // namespace

// Only stores callbacks and registers handlers; the font operations themselves run later, when the
// shell or a command calls them.
void WireFonts() {
    WireGlyphView();
    TShellServices& s = ShellServices;
    s.resetFontEditorState = ResetFontEditState;
    // TargetFont is looked up when the callback runs, not at wiring, and the same holds for the
    // editor commands below.
    s.redrawGlyphView = [] { ShowGlyphView(TargetFont); };
    RegisterCommandHandler(9911, 9911, FontEditorCommand);
    RegisterCommandHandler(kCmdGraphicToFont, kCmdGraphicToFont, GraphicToFont);
    RegisterCommandHandler(kCmdNextGlyphInDrawing, kCmdNextGlyphInDrawing, NextGlyphInDrawing);
    RegisterCommandHandler(kCmdChooseEditFonts, kCmdChooseEditFonts, ChooseEditFonts);
    RegisterFontEditorCommand(8974, 8974, FetchGlyphForEdit);
    RegisterFontEditorCommand(8975, 8975, [] { StoreEditedGlyph(); });
    RegisterFontEditorCommand(8976, 8976, [] { EditGlyphLeftEdge(TargetFont); });
    RegisterFontEditorCommand(8977, 8977, [] { EditGlyphAdvance(TargetFont); });
    // 8980 and 8981 share one function and differ only in the first argument, 0 here and 1 on the
    // next line.
    RegisterFontEditorCommand(8980, 8980, [] { MoveCopyCharacters(0, TargetFont); });
    RegisterFontEditorCommand(8981, 8981, [] { MoveCopyCharacters(1, TargetFont); });
    RegisterFontEditorCommand(8982, 8982, [] { DeleteCharacters(TargetFont); });
    RegisterFontEditorCommand(8983, 8983, [] { CopyCharactersFromFont(TargetFont); });
    RegisterFontEditorCommand(8987, 8987, [] { FontInfoDialog(TargetFont); });
    RegisterFontEditorCommand(8990, 8990, [] { ShiftAllCharacters(TargetFont); });
    RegisterFontEditorCommand(kCmdConvertFontByTool, kCmdConvertFontByTool, [] { ConvertFontByTool(TargetFont); });
    RegisterFontEditorCommand(8979, 8979, [] { DirectionMenu(TargetFont); });
    RegisterFontEditorCommand(8986, 8986, [] { AskKerningGap(TargetFont, 1); });
    RegisterFontEditorCommand(8995, 8995, [] { ModifyFont(TargetFont); });
    // Resetting the font state and freeing the cache are the same action here; the editor's own
    // state has its separate hook above.
    s.resetFontState = FreeFontCache;
    s.freeFontCache = FreeFontCache;
    s.loadTextBlockHeader = LoadTextBlockHeader;
    s.countTextDataErrors = CountTextDataErrors;
    s.logTextParams = LogStoredTextParams;
    s.loadDefaultTextLine = LoadDefaultTextLine;
    s.resetTextStore = ResetTextStore;
    CamInputServices.textLineToVectors = LayOutStoredLine;
    ShellToolServices.textModeCaption = TextModeCaption;
    ShellToolServices.chooseAlignmentAtCursor = [](u8 start, const std::string& caption) {
        // The chooser works on this local copy, which is then returned; if it leaves the copy
        // untouched, the caller gets its start value back.
        u8 code = start;
        ChooseAlignmentAtCursor(caption, code);
        return code;
    };
}

}  // namespace quor
