/*
 * Turns a file kind into the filter text and the allowed-extension list of a file selection, and
 * tests chosen names against that list. Most kinds come from a constant table whose captions may
 * hold message numbers; kinds 0 and 10 are built from the caller's extension, and whatever has no
 * row falls back to "*.*". The allowed list is one string of dotted entries that
 * NextAllowedExtension walks through. The check of a name and the refusal text both use that walk,
 * so they agree on what is taken. The read position belongs to the caller, and nothing is kept
 * between calls.
 */
#include "ui/FileKinds.h"

#include <array>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"

namespace quor {

namespace {

// The kind number is the row index, so rows must keep their order; a new kind goes at the end and
// raises kFileKindCount.
struct TKindRow {
    const char* filter;   // null: built from the extension or described elsewhere
    // Entries follow each other with no separator but their dots. NextAllowedExtension reads a dot
    // and at most four characters, so a longer extension would be split in two.
    const char* allowed;
    bool preview;
};

constexpr const char* kAnyFilter = "*.*|*.*|";
// The blanks are trimmed on reading, which leaves ".*"; its "*" lets CheckChosenExtension pass
// every name, even one without an extension.
constexpr const char* kAnyAllowed = ".*  ";

// Kinds 0..29; kinds 0 and 10 are built from the extension. A description
// in words is a message text: "{n}" stands for text n (32190-32199: the
// stereolithography, the unpacked and packed relief, the ISO and probe data
// and the support-point files).
constexpr std::array<TKindRow, kFileKindCount> kKinds = {{
    {nullptr, nullptr, false},
    {"Tekvol-Data TM1, Q2R|*.tm1;*.q2r|TM1|*.tm1|Q2R|*.q2r|", ".TM1.Q2R", true},
    {"TM1|*.tm1|", ".TM1", true},
    {"Q2R|*.q2r|", ".Q2R", true},
    {"Tekvol-Data SLD, TM1, Q2R|*.sld;*.tm1;*.q2r|SLD|*.sld|TM1|*.tm1|Q2R|*.q2r|", ".SLD.TM1.Q2R", true},
    {"PLI|*.pli|", ".PLI", true},
    {"QRL|*.qrl|", ".QRL", true},
    {"PCX|*.pcx|", ".PCX", true},
    {"PCX, TIF, BMP|*.pcx;*.tif;*.bmp|PCX|*.pcx|TIF|*.tif|BMP|*.bmp|", ".PCX.TIF.BMP", true},
    {"Postscript Vector EPS, AI|*.eps;*.ai|EPS|*.eps|AI |*.ai|", ".EPS.AI ", false},
    {nullptr, nullptr, false},
    {"WZB|*.wzb|", ".WZB", false},
    {"Type 1 PFB, PFA, T1|*.pfb;*.pfa;*.t1|PFB|*.pfb|PFA|*.pfa|T1 |*.t1|", ".PFB.PFA.T1 ", false},
    {"Tekvol Relief QRP(packed), QRL(unpacked)|*.qrp;*.qrl|QRP|*.qrp|QRl|*.qrl|", ".QRP.QRL", true},
    {"Tekvol Project PRO, SLD, TM1, Q2R|*.pro;*.sld;*.tm1;*.q2r|PRO|*.pro|SLD|*.sld|TM1|*.tm1|Q2R|*.q2r|",
     ".PRO.SLD.TM1.Q2R", true},
    {"PCX, BMP, GIF, JPG, JPEG, TIF, TIFF, PNG|*.pcx;*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;*.png|PCX|*.pcx|"
     "BMP|*.bmp|GIF|*.gif|JPG|*.jpg;*.jpeg|TIF|*.tif;*.tiff|PNG|*.png|",
     ".PCX.BMP.GIF.JPG.JPEG.TIF.TIFF.PNG", true},
    {"QRL, QRP, PCX, BMP, GIF, JPG, JPEG|*.qrl;*.qrp;*.pcx;*.bmp;*.gif;*.jpg;*.jpeg|QRL|*.qrl|QRP|*.qrp|"
     "PCX|*.pcx|BMP|*.bmp|GIF|*.gif|JPG|*.jpg;*.jpeg|",
     ".QRL.QRP.PCX.BMP.GIF.JPG.JPEG", true},
    {"AKV|*.akv|", ".AKV", false},
    {"Relief QRL, QRP, QRS, RLF|*.qrl;*.qrp;*.qrs;*.rlf|QRL|*.qrl|QRP|*.qrp|QRS|*.qrs|RLF|*.rlf|",
     ".QRL.QRP.QRS.RLF", true},
    {"HPGL PLT, HPG|*.plt;*.hpg|PLT|*.plt|HPG|*.hpg|", ".PLT.HPG", false},
    {"Prograv SOR|*.sor|", ".SOR", true},
    {"BMP, GIF, JPG|*.bmp;*.gif;*.jpg|BMP|*.bmp|GIF|*.gif|JPG|*.jpg|", ".PCX.BMP.GIF.JPG", false},
    {"BMP, GIF, JPG, JPEG, TIF, TIFF, PCX, STL, DXF, QRL, QRP, RLF|*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;*.pcx;"
     "*.stl;*.dxf;*.qrl;*.qrp;*.rlf|BMP - Windows Bitmap|*.bmp|GIF - CompuServ Bitmap|*.gif|JPG - JPEG Bitmap|"
     "*.jpg;*.jpeg|TIF - TIFF Bitmap|*.tif;*.tiff|PCX - Paintbrush Bitmap|*.pcx|STL - {32190}|*.stl|"
     "DXF - AutoCAD 3D-Face|*.dxf|QRL - {32191}|*.qrl|QRP - {32192}|*.qrp|"
     "RLF - TARM Relief|*.rlf|",
     ".BMP.GIF.JPG.JPEG.TIF.TIFF.PCX.STL.DXF.QRL.QRP.QRS.RLF", true},
    {"CNC, MES|*.cnc;*.mes|CNC - {32193}|*.cnc|MES - {32194}|*.mes|", ".CNC.MES", false},
    {"NC, DXF|*.nc;*.dxf|NC  - {32195}|*.nc |DXF - {32196}|*.dxf|", ".NC .DXF", false},
    {"ASC, DXF, IBL, MF|*.asc;*.dxf;*.ibl;*.mf|ASC - {32197}|*.asc|DXF - {32198}|*.dxf|"
     "IBL - {32199}|*.ibl|MF  - Scantech Meta|*.mf |",
     ".ASC.DXF.IBL.MF ", false},
    {"JPG, JPEG, AVI, mpg, MOV, mp4|*.jpg;*.jpeg;*.avi;*.mpg;*.mov;*.mp4|JPG - JPEG Bitmap|*.jpg;*.jpeg|"
     "AVI - AVI-Movie|*.avi|mpg - mgg-Movie|*.mpg|MOV - MOV-Movie|*.MOV|mp4 - mp4-Movie|*.mp4|",
     ".JPG.JPEG.AVI.MPG.MOV.mp4", false},
    {"BMP, GIF, JPG, JPEG, PCX, TIF, TIFF, QRL, QRP, RLF|*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;*.pcx;*.qrl;"
     "*.qrp;*.rlf|BMP - Windows Bitmap|*.bmp|GIF - CompuServ Bitmap|*.gif|JPG - JPEG Bitmap|*.jpg;*.jpeg|"
     "TIF - TIFF Bitmap|*.tif;*.tiff|PCX - Paintbrush Bitmap|*.pcx|QRL - {32191}|*.qrl|"
     "QRP - {32192}|*.qrp|RLF - TARM Relief|*.rlf|",
     ".BMP.GIF.JPG.JPEG.TIF.TIFF.PCX.QRL.QRP.QRS.RLF", true},
    {"SLD, TM1, Q2R, AI, EPS, PLT, DXF, WMF|*.sld;*.tm1;*.q2r;*.ai;*.eps;*.plt;*.dxf;*.wmf|SLD - Tekvol|*.sld|"
     "TM1 - TARM|*.tm1|Q2R - Tekvol|*.q2r|AI  - Adobe Illustrator|*.ai|EPS - Adobe Illustrator|*.eps|"
     "PLT - HP-GL|*.plt|DXF - AutoCAD|*.dxf|WMF - Windows|*.wmf|",
     ".SLD.TM1.Q2R.AI .EPS.PLT.DXF.WMF", false},
    {"Drill files DRL, XLN, TXT, NCD|*.drl;*.xln;*.txt;*.ncd|DRL - Excellon|*.drl|XLN - Excellon|*.xln|"
     "TXT - Drill file|*.txt|NCD - Drill file|*.ncd|",
     ".DRL.XLN.TXT.NCD", false},
}};

// Compared exactly, so a caller must pass the extension in upper case: ".sld" gets no preview.
constexpr std::array<const char*, 9> kKindZeroPreviews = {".SLD", ".TM1", ".Q2R", ".QRL", ".QRP",
                                                          ".QRS", ".RLF", ".SOR", ".STL"};

// The filter of the table with its "{n}" replaced by message text n.
std::string FilterWithTexts(std::string_view filter) {
    std::string out;
    for (std::size_t at = 0; at < filter.size();) {
        const std::size_t open = filter.find('{', at);
        // Without a further "{", or with one that is never closed, close is npos and the rest is
        // copied as it stands.
        const std::size_t close = open == std::string_view::npos ? open : filter.find('}', open);
        if (close == std::string_view::npos) {
            out += filter.substr(at);
            break;
        }
        out += filter.substr(at, open - at);
        // stoi throws when no number stands between the braces, so the table may use braces for
        // message numbers only, and these must fit an i16. "STL - {32190}|*.stl|" becomes "STL -
        // ", text 32190 and "|*.stl|".
        out += MessageText(i16(std::stoi(std::string(filter.substr(open + 1, close - open - 1)))), -39);
        at = close + 1;
    }
    return out;
}

void SingleExtensionFilter(std::string_view extension, std::string& filter, std::string& allowed) {
    // ".sld" gives "sld|*.sld|". The caption takes at most three characters after the dot while
    // the pattern keeps them all, so ".jpeg" gives "jpe|*.jpeg|".
    filter = PCopy(extension, 2, 3) + "|*" + std::string(extension) + "|";
    allowed = std::string(extension);
}

}  // namespace

void BuildFileFilter(std::string_view extension, TFileKind kind, std::string& filter, std::string& allowed) {
    // Kind 10 without a definite extension fails this test, finds the null filter in its row and
    // so ends at "*.*".
    if (kind == 0 || (kind == 10 && !extension.empty() && extension != ".*")) {
        SingleExtensionFilter(extension, filter, allowed);
    } else if (kind < kFileKindCount && kKinds[kind].filter) {
        filter = FilterWithTexts(kKinds[kind].filter);
        allowed = kKinds[kind].allowed;
    } else {
        filter = kAnyFilter;
        allowed = kAnyAllowed;
    }
    // The table rows are far shorter than this; the cut can only touch an extension handed in by
    // the caller.
    if (allowed.size() > 255) allowed.resize(255);
}

bool KindHasPreview(std::string_view extension, TFileKind kind, TFileDialogMode mode) {
    if (mode == 1) return false;
    // Kind 0 has no fixed extension, so its table row cannot answer and the extension itself
    // decides.
    if (kind == 0) {
        for (const char* e : kKindZeroPreviews)
            if (extension == e) return true;
        return false;
    }
    // The range test must come first, as a u8 kind can lie beyond the table.
    return kind < kFileKindCount && kKinds[kind].preview;
}

std::string FileDialogTitle(TFileDialogMode mode) {
    switch (mode) {
    case 1: return MessageText(kMsgSaveTitle, -12);
    case 2: return MessageText(kMsgDeleteTitle, -20);
    case 3: return MessageText(kMsgCopyTitle, -20);
    default: return MessageText(kMsgOpenTitle, -29);
    }
}

// Looks at five characters, a dot and up to four more, and ends the entry before the next dot. In
// ".TM1.Q2R" position 1 sees ".TM1.", finds the dot at 5, returns ".TM1" and moves to 5; the next
// call returns ".Q2R" and moves past the end, so the third returns an empty string.
std::string NextAllowedExtension(std::string_view allowed, int& position) {
    if (position < 1 || position > int(allowed.size())) return std::string();
    std::string piece = PCopy(allowed, position, 5);
    int cut = 0;  // 1-based position of the next "." within characters 2..5
    for (int i = 2; i <= int(piece.size()); ++i)
        if (piece[std::size_t(i - 1)] == '.') {
            cut = i;
            break;
        }
    if (cut == 0) {
        // Either the entry fills all five characters, as ".JPEG" does, and the position lands on
        // the next dot, or the list ends here.
        position += 5;
    } else {
        piece.resize(std::size_t(cut - 1));
        position += cut - 1;
        // Two dots in a row leave no extension between them. The empty result reads as the end of
        // the list to the callers.
        if (cut == 2) piece.clear();
    }
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    UpperCaseUml(piece);
    return piece;
}

bool CheckChosenExtension(std::string& name, std::string_view allowed) {
    if (name.empty()) return true;
    std::string folder, base, extension;
    SplitFileName(name, folder, 255, base, 255, extension, 255);
    UpperCaseUml(extension);
    // The name is put together again before the test, so the caller gets the upper-case extension
    // back even when the name is refused.
    name = folder + base + extension;
    int position = 1;
    // Ends for every list, because each call that returns an entry moves position on by at least
    // one.
    for (;;) {
        const std::string entry = NextAllowedExtension(allowed, position);
        if (entry.empty()) return false;
        if (entry == extension || PCopy(entry, 2, 1) == "*" || entry == ".???") return true;
    }
}

std::string ExtensionRefusalText(std::string_view allowed) {
    std::string text = MessageText(kMsgExtensionRefused, -29);
    text += "\r\n" + MessageText(kMsgExtensionsTaken, -39);
    int position = 1;
    // For ".TM1.Q2R" the second line of the message ends in " .TM1 .Q2R".
    for (std::string e = NextAllowedExtension(allowed, position); !e.empty(); e = NextAllowedExtension(allowed, position))
        text += " " + e;
    return text;
}

bool FilterTakesNote(std::string_view filter) {
    // An exact comparison, case included. The first text is what kind 0 builds from ".SLD", the
    // others are the rows of kinds 11 and 17; a changed spelling there would stop the match.
    return filter == "SLD|*.SLD|" || filter == "WZB|*.wzb|" || filter == "AKV|*.akv|";
}

}  // namespace quor
