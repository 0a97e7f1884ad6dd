#include "shell/StartWindow.h"

#include <cstring>

#include "foundation/base/ProgramDirs.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/FileReplace.h"
#include "platform/ImageFiles.h"
#include "platform/PascalFile.h"
#include "shell/DialogFields.h"
#include "shell/HelpInfoMenu.h"
#include "shell/HtmlHelp.h"
#include "shell/OwnForms.h"
#include "shell/PatternLibraryWindow.h"
#include "shell/ShellServices.h"
#include "shell/StartServices.h"
#include "shell/WebAccess.h"
#include "ui/Pictures.h"
#include "ui/PromptStrip.h"

namespace quor {

i32 StartChoice = -1;
u8 AdvertRequested = 0;

namespace {

constexpr i16 kMsgWelcome = 1153, kMsgOffersButton = 21204;
constexpr i16 kChoiceTexts[6] = {1148, 1149, 1150, 4084, 2396, 1152};
constexpr const char* kChoiceIcons[6] = {"StartNeu", "StartOeffnen", "StartLetzte",
                                         "StartMuster", "StartAnleitung", "StartNichtMehr"};
constexpr int kAdvertRecord = 69;
constexpr i32 kStartLabelColour = 0x800000;  // 0x00BBGGRR

std::string AdvertServerFolder() {
    std::string base = WebAddress(TWebAddress::AdvertServer);
    if (!base.empty() && base.back() != '/') base += '/';
    return base;
}

// True when the file decodes as a whole picture (a JPEG that ends before
// its end marker decodes with grey rows: not whole).
bool AdvertPictureDecodes(const std::string& file) {
    std::string os;
    if (sys::ToOsPath(file, false, os) != 0) return false;
    DecodedImage img;
    return DecodePictureFile(os, img) && !img.cut;
}

// Downloads picture n beside the local picture and puts it in place only
// when complete and decodable.
bool FetchAdvertPicture(i32 n) {
    const std::string base = AdvertServerFolder();
    if (base.empty()) return false;
    sys::CreateDir(ProgramDir + "QMedia");
    const std::string local = AdvertPictureFile();
    const std::string fresh = sys::BesideName(local);
    if (!DownloadFile(base + "bilder/" + UrlEscapeName(AdvertPictureName(n)), fresh)) return false;
    const bool placed = sys::PlaceBeside(local, AdvertPictureDecodes(fresh));
    IOResult();
    return placed;
}

}  // namespace

void InitStartWindow() {
    StartChoice = -1;
    AdvertRequested = 0;
}

std::string AdvertPictureFile() { return ProgramDir + "QMedia\\TekvolW.jpg"; }

std::string AdvertPictureName(i32 n) {
    if (n < 0 || n > 4) n = 5;
    return "TekvolW0" + std::to_string(n) + ".jpg";
}

void RotateAdvertPicture() {
    u8 r[3] = {};
    ReadParamRecord(kAdvertRecord, r, 3);
    i16 n;
    std::memcpy(&n, r + 1, 2);
    if (n < 0) n = 0;
    if (n > 5) n = 5;
    if (n < 1) n = 1;
    FetchAdvertPicture(n);  // a failure keeps the old picture
    n = i16(n + 1);
    if (n > 5) n = 1;
    std::memcpy(r + 1, &n, 2);
    WriteParamRecord(kAdvertRecord, r, 3);
}

void AdvertWindow() {
    if (AdvertServerFolder().empty()) return;  // no server: no window, no connection
    if (!sys::FileExists(AdvertPictureFile()) && !FetchAdvertPicture(0)) return;
    const i32 width = 569, height = 450;
    TOwnForm f;
    OpenOwnForm(f, (ScreenWidth - width) / 2, (ScreenHeight - height) / 2, width, height,
                MsgCut(kMsgWelcome, 39) + " QUOR", true);
    GdiFillRect(f.left + 8, f.top + 32, f.left + 8 + 553, f.top + 32 + 410, TopStripColor);
    DrawPictureFile(AdvertPictureFile(), f.left + 8, f.top + 32, f.left + 8 + 550, f.top + 32 + 410, 0);
    const TButtonRec offers = ButtonRec(1, f.left + 8 + 376, f.top + 32 + 376, f.left + 8 + 531, f.top + 32 + 401);
    DrawTextButton(MsgCut(kMsgOffersButton, 20), offers, 0, 274, false);
    PresentIfChanged();
    // The next start shows the picture fetched now.
    if (!AdvertRequested) {
        AdvertRequested = 1;
        RotateAdvertPicture();
    }
    for (;;) {
        u8 key = 255;
        if (WaitFormInput({offers}, key) != 0) break;
        OpenDocument(AdvertServerFolder() + "ANGEBOTE.HTM");
    }
    CloseOwnForm(f);
}

TStartLayout StartWindowLayout() {
    TStartLayout l;
    l.left = ScreenWidth / 2 - 240;
    l.top = (ScreenHeight - 355) / 2;
    for (int k = 0; k < 6; ++k) l.rowTop[k] = l.top + 13 + 50 * k;
    return l;
}

void RunStartChoice(i32 choice) {
    switch (choice) {
    case 1: ShellServices.saveQuestion(0, 1); break;  // as the new-drawing command: cancel clears nothing
    case 2:
        if (StartServices.askSaveBeforeOpen()) {
            StartServices.openDocumentCommand(0);
            ClearPromptArea();
        }
        break;
    case 4: PatternLibrary(); break;
    case 5: OpenHtmlHelpStart(); break;
    case 6:
        if (StartWindowSwitchedOn()) SetStartWindowSwitch(false);
        break;
    default: break;  // 3: the work files of the last run are in place
    }
}

void StartWindow() {
    AdvertWindow();
    if (!StartWindowSwitchedOn()) return;
    StartChoice = -1;
    const TStartLayout l = StartWindowLayout();
    TOwnForm f;
    OpenOwnForm(f, l.left, l.top, 480, 355, MsgCut(kMsgWelcome, 39) + " QUOR", true);
    GdiFillRect(f.left + 2, f.top + 24, f.right - 2, f.bottom - 2, TopStripColor);
    std::vector<TButtonRec> rows;
    for (int k = 0; k < 6; ++k) {
        const i32 y = l.rowTop[k] + 16;  // below the caption bar
        DrawNamedBitmap(l.left + 33, y, 50, 50, kChoiceIcons[k], kSrcCopy);
        FormText(l.left + 118, y + 17, MsgCut(kChoiceTexts[k], k == 4 ? 20 : 39), kStartLabelColour);
        rows.push_back(ButtonRec(1, l.left + 33, y, l.left + 470, y + 49));
    }
    u8 key = 255;
    const int hit = WaitFormInput(rows, key);
    if (hit >= 0) StartChoice = hit + 1;
    CloseOwnForm(f);
    RunStartChoice(StartChoice);
}

}  // namespace quor
