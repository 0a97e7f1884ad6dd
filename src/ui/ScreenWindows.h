// Screen windows: rectangles of the main window whose pixels are saved when
// they open and put back when they close, so that what lay under them comes
// back without a redraw. Windows that must survive a full view redraw keep a
// repaint callback in a table of 16 slots.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr u8 kNoRepaintSlot = 255;
constexpr int kRepaintSlots = 16;

struct TScreenWindow {
    i16 left = 0, right = 0, top = 0, bottom = 0;
    i16 textX = 0, textY = 0;  // origin of the contents: left + 8, top + 38
    i16 rows = 0;              // the saved background covers rows x 16 pixel rows
    u32 saved = 0;             // bitmap of the saved background, 0 = nothing saved
    u8 rowSized = 0;           // laid out on the 8 x 16 grid (drags snap to it)
    u8 repaintSlot = kNoRepaintSlot;
};

using RepaintCallback = void (*)();

struct TRepaintSlot {
    RepaintCallback callback = nullptr;  // null: the slot is free
    i16 left = 0, right = 0, top = 0, rows = 0;
};

extern TRepaintSlot RepaintTable[kRepaintSlots];

// The view state a sub-view or a modal operation puts back.
struct TViewStateSnapshot {
    f32 scaleX = 0, scaleY = 0, originX = 0, originY = 0, maxX = 0, maxY = 0;
    f32 penX = 0, penY = 0;
    i16 screenWidth = 0, screenHeight = 0, topStripHeight = 0;
    u8 viewFlag = 0;  // the view rectangle's switch (rulers)
    i16 viewLeft = 0, viewTop = 0, viewRight = 0, viewBottom = 0;
};

struct TSubViewWindow {
    i16 left = 0, right = 0, top = 0, bottom = 0;
    u32 saved = 0;
    u8 repaintSlot = kNoRepaintSlot;
    i16 rows = 0;
    TViewStateSnapshot view;
};

extern TScreenWindow* ViewSaveWindow;  // allocated by SaveViewArea

void InitScreenWindows();

void OpenScreenWindow(TScreenWindow& w);
void OpenScreenWindowCB(RepaintCallback callback, TScreenWindow& w);
void SaveWindowArea(i16 left, i16 right, i16 top, u32& saved, i16 rows);
void SaveWindowWithRepaint(RepaintCallback callback, TScreenWindow& w);
void RestoreWindowArea(i16 left, i16 top, u32& saved);
void CloseScreenWindow(TScreenWindow& w);
void CloseScreenWindowCB(TScreenWindow& w);
// The picture under an open window was drawn anew (the view redrawn while
// the window stood over it): the background it saved is stale. Drops it
// and saves what lies there now; the caller paints the window again.
void ResaveScreenWindow(TScreenWindow& w);

// A free slot for the callback, or 255. A null callback sets CamError 1; a
// full table leaves CamError alone and reports kMsgRepaintTableFull.
void AllocRepaintSlot(RepaintCallback callback, u8& slot);
void RecordRepaintRect(const TScreenWindow& w);
void FreeRepaintSlot(TScreenWindow& w);
void RunRepaintCallbacks();
void ClearRepaintTable();

void DrawScreenWindowFrame(const TScreenWindow& w, const std::string& caption);
void OpenScreenWindowAt(TScreenWindow& w, i16 width, const std::string& caption);
void OpenViewWindow(TScreenWindow& w, const std::string& caption);
void OpenDefaultWindow(TScreenWindow& w);
i16 RowsForHeight(i32 h);

void SaveViewArea();
void RestoreViewArea();
void FreeViewArea();
void SaveViewState(TViewStateSnapshot& s);
void RestoreViewState(const TViewStateSnapshot& s);

void DragScreenWindow(TScreenWindow& w);

void OpenSubView(TSubViewWindow& s, i16 left, i16 top, const TExtent2D& box, i16 bottom, i16 right);
void BeginSubViewDrawing(TSubViewWindow& s, bool clear);
void EndSubViewDrawing(TSubViewWindow& s);
void CloseSubView(TSubViewWindow& s);

void ShowArrowCursor();
void ResetCursorMode();
void ScreenCentre(i16& x, i16& y);

}  // namespace quor
