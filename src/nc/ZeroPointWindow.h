// The zero-point form: a preview of the data with nine buttons on the
// corners, edge middles and centre of its box, "ext" for a typed point, the
// ranges the data will have, Esc and OK. On OK the data file is moved so
// that the chosen point is the origin. The raster and photo output calls
// ChooseZeroPoint before it writes milling data.
#pragma once

#include <array>
#include <string>

#include "nc/ZeroPoint.h"
#include "platform/Pascal.h"
#include "ui/OwnButtons.h"

namespace quor {

// Shows the form modally over the dimmed screen for the data file (the
// output passes VekAR1.TMP) and moves the file unless the form was
// cancelled. ZeroPointCode holds the choice afterwards (255 cancelled).
void ChooseZeroPoint(const std::string& dataFile);

// The form's controls and state; positions on the screen.
struct TFrNullp {
    i32 left = 0, top = 0;
    TButtonRec Panel1{}, PaintBox1{}, Panel2{};
    // Button1..Button9 the nine points, Button10 "ext", Button11 "Esc",
    // Button12 "OK"; Button13 and Button14 the panel's cancel and OK.
    std::array<TButtonRec, 14> buttons{};
    std::array<bool, 10> bold{};
    std::array<std::string, 16> Label{};  // Label1..Label15 (0 unused)
    TButtonRec Edit1Box{}, Edit2Box{};
    std::string Edit1, Edit2;
    bool panelShown = false;
    bool timerOn = false;
    bool done = false;
    TZeroPointPreview preview;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void Button11Click();
    void Button12Click();
    void Button13Click();
    void Button14Click();
    void FormActivate();
    void Timer1Timer();
    void Paint();
};

// The form as ChooseZeroPoint lays it out for the current screen (before
// FormActivate places the preview); for scripts and tests.
void LayoutZeroPointForm(TFrNullp& f);
// Places the paint box and the nine buttons for the preview's size.
void LayoutZeroPointPreviewBox(TFrNullp& f);
// The open form (null when none).
TFrNullp* OpenZeroPointForm();

// Marks the code's button and shows the ranges on the open form.
void SetZeroPoint(u8 code);

}  // namespace quor
