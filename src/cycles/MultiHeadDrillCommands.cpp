#include "cycles/MultiHeadDrillCommands.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "cycles/DrillCommands.h"
#include "cycles/LayerPathBlocks.h"
#include "drawing/UndoStore.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "toolpath/CamErrors.h"
#include "toolpath/HoleCycles.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolProfilePanel.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/Pictures.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

constexpr u8 kMultiHeadToolMask = 31;
constexpr i16 kMultiHeadTitleColour = 261, kMultiHeadStatusBack = 260, kMultiHeadStatusText = 13;
constexpr i16 kMultiHeadSpindleOn = 12, kMultiHeadSpindleOff = 261;
constexpr i16 kMultiHeadValueColumn = 40, kMultiHeadNameColumn = 23;
constexpr i16 kMultiHeadToolRow = 8, kMultiHeadLayerRow = 9, kMultiHeadNameRow = 10;
constexpr u8 kMultiHeadF2 = 60;
constexpr i32 kMultiHeadSquare = 8;

struct TMultiHeadRect {
    i32 l, t, r, b;
    bool Has(i32 x, i32 y) const { return x >= l && x <= r && y >= t && y <= b; }
};

constexpr TMultiHeadRect kMultiHeadCancel{378, 4, 400, 26}, kMultiHeadOk{356, 4, 378, 26};
constexpr TMultiHeadRect kMultiHeadProfile{400, 4, 516, 203};
constexpr TMultiHeadRect kMultiHeadToolCell{320, 128, 386, 144}, kMultiHeadLayerCell{320, 144, 386, 160};
constexpr TMultiHeadRect kMultiHeadNameBox{184, 160, 386, 176};

std::string MultiHeadNumber(int v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*d", width, v);
    return buf;
}

// The window's drawing and its editing state.
struct TMultiHeadWindow {
    TScreenWindow w{};
    TButtonRec ok{}, cancel{};
    u16& mask;
    i16& tool;
    ShortString<40>& name;
    i16& layer;
    TToolRecord shown{};

    void DrawProfile() {
        GetTool(shown, std::clamp<int>(tool, 0, 199));
        GdiFillRect(kMultiHeadProfile.l, kMultiHeadProfile.t, kMultiHeadProfile.r, kMultiHeadProfile.b,
                    ColorCodeToRgb(kWhite));
        DrawToolProfile(kMultiHeadProfile.l, kMultiHeadProfile.t, kMultiHeadProfile.r, 2, shown,
                        kMultiHeadProfile.b);
    }
    void DrawToolCell() {
        CellText(kMultiHeadValueColumn, kMultiHeadToolRow, MultiHeadNumber(tool, 8), kWhite, i16(shown.colour),
                 false);
    }
    void DrawLayerCell() {
        CellText(kMultiHeadValueColumn, kMultiHeadLayerRow, MultiHeadNumber(layer, 8), kWhite, LayerColor(layer),
                 false);
    }
    void DrawName() {
        std::string n(name.View());
        n.resize(std::size_t(kMultiHeadNameWidth), ' ');
        CellText(kMultiHeadNameColumn, kMultiHeadNameRow, n, kWhite, kBlack, false);
    }
    void DrawSpindles() {
        for (int k = 1; k <= kMultiHeadSpindles; ++k) {
            i32 x = 0, y = 0;
            MultiHeadSpindleCorner(k, x, y);
            const bool on = (mask >> (k - 1)) & 1u;
            GdiFillRect(x, y, x + kMultiHeadSquare, y + kMultiHeadSquare,
                        ColorCodeToRgb(on ? kMultiHeadSpindleOn : kMultiHeadSpindleOff));
        }
        CellText(1, 5, "Drill# " + MultiHeadNumber(mask, 3), kMultiHeadStatusBack, kMultiHeadStatusText, false);
    }
    void Open(const std::string& title) {
        w.left = 0;
        w.top = 0;
        w.right = 520;
        w.bottom = 207;
        w.rows = 13;
        HideMouseCursor();
        OpenScreenWindow(w);
        DrawRaisedFrame(w.left, w.top, w.right, w.bottom);
        GdiFillRect(4, 4, 356, 25, ColorCodeToRgb(kMultiHeadTitleColour));
        SetDrawMode(kRopCopy, kWhite);
        TextOutPlain(8, 11, title);
        cancel = TButtonRec{1, i16(kMultiHeadCancel.l), i16(kMultiHeadCancel.t), i16(kMultiHeadCancel.r),
                            i16(kMultiHeadCancel.b)};
        ok = TButtonRec{1, i16(kMultiHeadOk.l), i16(kMultiHeadOk.t), i16(kMultiHeadOk.r), i16(kMultiHeadOk.b)};
        DrawPictureByName("Abbruch", cancel.left + 3, cancel.top + 3, 16, 16, -1);
        DrawPictureByName("OK", ok.left + 3, ok.top + 3, 16, 16, -1);
        DrawPictureByName("_MULTIHEADBOHR", 308, 32, 80, 80, -1);
        SetDrawMode(kRopCopy, kBlack);
        TextOutSmall(8, 36, MessageText(kMsgMultiHeadNote1, 39));
        TextOutSmall(8, 52, MessageText(kMsgMultiHeadNote2, 39));
        TextOutSmall(8, 68, MessageText(kMsgMultiHeadNote3, 39));
        CellTextPlain(1, kMultiHeadToolRow, MessageText(kMsgMultiHeadTool, 20), kFace, kBlack);
        CellTextPlain(1, kMultiHeadLayerRow, MessageText(kMsgMultiHeadLayer, 20), kFace, kBlack);
        CellTextPlain(1, kMultiHeadNameRow, MessageText(kMsgMultiHeadName, 20), kFace, kBlack);
        DrawProfile();
        DrawToolCell();
        DrawLayerCell();
        DrawName();
    }
    void EditTool(TFieldResult& res) {
        InputIntField(tool, 199, 0, 8, kMultiHeadValueColumn, kMultiHeadToolRow, res);
        if (res == 6 && tool > 0) --tool;
        if (res == 7 && tool < 199) ++tool;
        if (res == 9) {
            EditToolTable(tool, 199, 0);
            res = 0;
        }
        DrawProfile();
        DrawToolCell();
    }
    void EditLayer(TFieldResult& res) {
        InputIntField(layer, i16(LayerCount), 0, 8, kMultiHeadValueColumn, kMultiHeadLayerRow, res);
        if (res == 6 && layer > 0) --layer;
        if (res == 7 && layer < LayerCount) ++layer;
        if (res == 9) {
            PickLayer(layer);
            WaitMouseRelease();
            res = 0;
        }
        DrawLayerCell();
    }
    void EditName(TFieldResult& res) {
        ShortStr text(name.View());
        EditTextField(kMultiHeadNameColumn, kMultiHeadNameRow, kMultiHeadNameWidth, 0, text, kWhite, kBlack, res);
        if (text.len <= kMultiHeadNameWidth) name = text.View();
        DrawName();
    }
    u8 Run(const std::string& title) {
        Open(title);
        int state = 4;
        u8 result = 0;
        while (result != 3 && result != 8) {
            DrawSpindles();
            TFieldResult res = 0;
            switch (state) {
            case 1: result = 3; break;
            case 2: result = 8; break;
            case 3:
                EditToolTable(tool, 199, 0);
                DrawProfile();
                DrawToolCell();
                break;
            case 4: EditTool(res); break;
            case 5: EditLayer(res); break;
            case 15: EditName(res); break;
            default:
                if (state >= 6 && state <= 14) mask = u16(mask ^ (1u << (state - 6)));
                break;
            }
            if (result == 3 || result == 8) break;
            if (state != 4 && state != 5 && state != 15) state = 4;
            if (ButtonCode == 2) {
                // A click: the region under the pointer becomes the state.
                const int hit = MultiHeadHitRegion(MouseX, MouseY);
                WaitMouseRelease();
                if (hit != 0) {
                    state = hit;
                    continue;
                }
            } else if (ButtonCode == 4 || ButtonCode == 6) {
                WaitMouseRelease();
                result = 3;
                break;
            }
            if (res == 3) result = 3;
            else if (res == 8) result = 8;
            else if (res == 2 || res == 5) state = state == 4 ? 5 : state == 5 ? 15 : 4;
            else if (res == 4) state = state == 15 ? 5 : 4;
        }
        CloseScreenWindow(w);
        return result;
    }
};

}  // namespace

void BuildMultiHeadMenu(TMenuList& list, const TMultiHeadTable& table) {
    for (int k = 0; k < kMultiHeadEntries; ++k) {
        list.Captions[std::size_t(k)] = table[std::size_t(k)].name.View();
        list.Keywords[std::size_t(k)] = "_MultHeadDrill";
    }
    SetMenuListStates(list, 1);
    list.States[0] = 2;
}

void InitMultiHeadMenu(TMenuList& list, i16 x, i16 y) {
    InitMenuList(list);
    list.X = x;
    list.Y = i16(y - 32);
    list.Title = MessageText(kMsgMultiHeadTitle, 39);
}

TMultiHeadTable ReadMultiHeadTable() {
    TMultiHeadTable t{};
    ReadParamRecord(kMultiHeadRecord, t.data(), i32(sizeof t));
    for (TMultiHeadEntry& e : t) {
        e.tool = i16(std::clamp<int>(e.tool, 0, 199));
        e.mask = u16(e.mask & ((1u << kMultiHeadSpindles) - 1));
    }
    return t;
}

void WriteMultiHeadTable(const TMultiHeadTable& table) {
    WriteParamRecord(kMultiHeadRecord, table.data(), i32(sizeof table));
}

void MultiHeadSpindleCorner(int k, i32& x, i32& y) {
    if (k <= 5) {
        x = 374;
        y = 38 + 15 * (k - 1);
    } else {
        x = 374 - 15 * (k - 5);
        y = 98;
    }
}

int MultiHeadHitRegion(i32 x, i32 y) {
    if (kMultiHeadCancel.Has(x, y)) return 1;
    if (kMultiHeadOk.Has(x, y)) return 2;
    if (kMultiHeadProfile.Has(x, y)) return 3;
    if (kMultiHeadToolCell.Has(x, y)) return 4;
    if (kMultiHeadLayerCell.Has(x, y)) return 5;
    for (int k = 1; k <= kMultiHeadSpindles; ++k) {
        i32 sx = 0, sy = 0;
        MultiHeadSpindleCorner(k, sx, sy);
        if (TMultiHeadRect{sx, sy, sx + kMultiHeadSquare, sy + kMultiHeadSquare}.Has(x, y)) return 5 + k;
    }
    if (kMultiHeadNameBox.Has(x, y)) return 15;
    return 0;
}

void MultiHeadDrillDialog(const std::string& title, u16& mask, i16& tool, u8& result, ShortString<40>& name,
                          i16& layer) {
    TMultiHeadWindow window{{}, {}, {}, mask, tool, name, layer, {}};
    result = window.Run(title);
}

u8 EditMultiHeadEntry(TMultiHeadEntry& entry) {
    u16 mask = entry.mask;
    i16 tool = entry.tool, layer = entry.layer;
    ShortString<40> name = entry.name;
    u8 result = 3;
    MultiHeadDrillDialog(MessageText(kMsgMultiHeadTitle, 39), mask, tool, result, name, layer);
    if (result != 3) {
        entry.mask = mask;
        entry.tool = tool;
        entry.layer = layer;
        entry.name = name;
    }
    return result;
}

bool WriteMultiHeadDrill(const TMultiHeadEntry& entry, const TQ2RRecord& point) {
    TToolRecord t{};
    GetTool(t, std::clamp<int>(entry.tool, 0, 199));
    // The header of this drilling alone names the spindles; the stored tool
    // keeps its own station.
    TToolRecord head = t;
    head.WSt = u16(MultiHeadStation(entry.mask));
    const f32 peck = t.Smx < 0.01f ? t.FEt : t.Smx;
    const i16 layer = i16(std::clamp<int>(entry.layer, 0, kMaxLayers - 1));
    SaveUndoLayer(u8(layer));
    TPathHeader header{};
    i32 start = 0, end = 0;
    OpenLayerPathBlockForTool(layer, head, start, end, header);
    if (start < 0) return false;
    TPeckParams pk;
    pk.type = 1;
    pk.x = point.x;
    pk.y = point.y;
    pk.startDepth = 0.0f;
    pk.finalDepth = t.FEt;
    pk.depthStep = peck;
    pk.retract = t.BrZ;
    const bool written = PeckDrillingForTool(LayerTmpName(layer), head, pk, 100.0f);
    CloseLayerPathBlock(layer, start, end, header);
    return written;
}

void RunMultiHeadEntry(const TMultiHeadEntry& entry) {
    if (entry.mask == 0) {
        ShowInfo(MessageText(kMsgMultiHeadNoSpindles, 39));
        return;
    }
    TToolRecord t{};
    GetTool(t, std::clamp<int>(entry.tool, 0, 199));
    if (!CheckToolWithMessage(t, kMultiHeadToolMask)) return;
    TQ2RRecord p{};
    PickDrillPoint(MessageText(kMsgMultiHeadTitle, 39), p);
    if (p.kind == 10) {
        SetDrawMode(kRopCopy, LayerColor(entry.layer));
        DrawPointMark(kMarkSingleHole, p.x, p.y);
        WriteMultiHeadDrill(entry, p);
    }
    RestoreToolBar();
}

void MultiHeadDrillCommand() {
    TMultiHeadTable table = ReadMultiHeadTable();
    TMenuList list;
    InitMultiHeadMenu(list, CursorPosX, CursorPosY);
    for (;;) {
        BuildMultiHeadMenu(list, table);
        RunMenuList(list);
        if (list.Result == 0) break;
        if (list.Result < 1 || list.Result > kMultiHeadEntries) continue;
        TMultiHeadEntry& e = table[std::size_t(list.Result - 1)];
        if (list.LastKey == kMultiHeadF2) {
            EditMultiHeadEntry(e);
            continue;
        }
        if (e.mask == 0) {
            ShowInfo(MessageText(kMsgMultiHeadNoSpindles, 39));
            if (EditMultiHeadEntry(e) == 3) continue;
        }
        RunMultiHeadEntry(e);
    }
    WriteMultiHeadTable(table);
    CamError = 0;
}

}  // namespace quor
