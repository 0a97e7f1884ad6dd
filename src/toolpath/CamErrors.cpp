#include "toolpath/CamErrors.h"

#include "foundation/base/CommandState.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"

namespace quor {

namespace {

constexpr const char* kCrLf = "\r\n";

TCamErrorMessage Literal(TCamErrorBox box, std::string text) {
    TCamErrorMessage m;
    m.box = box;
    m.text = std::move(text);
    return m;
}

TCamErrorMessage Numbered(TCamErrorBox box, u16 number) {
    TCamErrorMessage m;
    m.box = box;
    m.number = number;
    return m;
}

// The correction core's advice after too many vectors or points.
std::string ReduceAdvice() {
    return std::string(kCrLf) + "Reduzieren Sie die Datenmenge und/oder" + kCrLf +
           "erh\xF6hen Sie den Abrundungswinkel!";
}

}  // namespace

TCamErrorMessage CamErrorMessage(i32 code) {
    using B = TCamErrorBox;
    switch (code) {
    case ceTooManyPathVectors: return Literal(B::Error, "QRKORRD : zuviele Vektoren pro Bahn");
    case ceTooManyContours: return Literal(B::Error, "QRKORRD : zuviele Konturen (>20000)");
    case ceCorrectionDiskError: return Literal(B::Error, "QRKORRD : Plattenfehler");
    case ceCorrectionCrossing:
    case ceCorrectionCrossing2:
    case ceCorrectionCrossing3:
        return Literal(B::Error, "QRKORRD : \xDC" "berschneidung in Bahn(en)?");
    case ceTooManyControlVectors:
        return Literal(B::Info, "QRKORRD : zuviele Kontrollvektoren!" + ReduceAdvice());
    case ceRecursionTooDeep: return Literal(B::Error, "QRKORRD : Rechentiefe \xFC" "berschritten");
    case ceTooMany3DVectors:
        return Literal(B::Error, std::string("QRKORRD :") + kCrLf + "Zu viele 3D-Vektoren aus einem Konturvektor!");
    case ceTooManyPoints: return Literal(B::Info, "QRKORRD Zu viele Punkte." + ReduceAdvice());
    case ceContourFault: return Literal(B::Error, "QRKORRD : Fehler in der Kontur!");
    case ceCorrectionMemory: return Literal(B::Error, "QRKORRD : Zu wenig Speicher!");
    case ceHatchBounds: return Literal(B::Error, "QSCHRAFF : falsche Abr\xE4umgrenze");
    case ceHatchNoData: return Literal(B::Error, "QSCHRAFF : keine Daten - leeres Feld");
    case ceHatchBadData: return Literal(B::Error, "QSCHRAFF : falsche Abr\xE4umdaten");
    case ceHatchError23: return Literal(B::Error, "QSCHRAFF : Fehler 23");
    case ceHatchTooManyPaths: return Literal(B::Error, "QSCHRAFF : zuviele Abr\xE4umbahnen");
    case ceHatchBadAngle: return Literal(B::Error, "QSCHRAFF : falscher Abr\xE4umwinkel");
    case ceDepthPath: return Numbered(B::ErrorNumber, kMsgCamDepthPath);
    case ceToolTooNarrow: return Numbered(B::ErrorNumber, kMsgCamToolTooNarrow);
    case ceNoToolAngle: return Literal(B::Error, "Kein Werkzeugwinkel!");
    case ceSharpCorner: return Numbered(B::ErrorNumber, kMsgCamSharpCorner);
    case ceError60: return Numbered(B::ErrorNumber, kMsgCamError60);
    case ceNoData: return Literal(B::Error, "KONTBILD : keine Daten");
    case ceTooManyPieces: return Literal(B::Error, "KONTBILD : zuviele Teilbahnen");
    case cePathPieces: return Numbered(B::ErrorNumber, kMsgCamDepthPath);
    case cePathImpossible:
    case cePathImpossible2:
        return Literal(B::Error, "KONTBILD : Bahnerzeugung unm\xF6glich");
    case ceInfo105: return Numbered(B::InfoNumber, kMsgCamInfo105);
    case ceImageFormat: return Literal(B::Info, "Dieses Bildformat wird nicht unterst\xFCtzt!");
    case ceSpiralCrossing: return Literal(B::Info, "Umek Konturspirale: Schnittpunkt mit Kontur!");
    default: break;
    }
    if (code >= ceNumberedFirst && code <= ceNumberedLast)
        return Literal(B::Error, "Error: " + std::to_string(code));
    if (code >= ceIoFirst && code <= ceIoLast)
        return Numbered(B::ErrorNumber, u16(code + kFileErrorNumberBase));
    return {};
}

void ReportCamError() {
    const i32 code = CamError;
    if (code == ceNone) return;
    const TCamErrorMessage m = CamErrorMessage(code);
    switch (m.box) {
    case TCamErrorBox::None: break;
    case TCamErrorBox::Error: ShowError(m.text); break;
    case TCamErrorBox::ErrorNumber: ShowErrorNumber(m.number); break;
    case TCamErrorBox::Info: ShowInfo(m.text); break;
    case TCamErrorBox::InfoNumber: ShowInfo(MessageText(i16(m.number), -39)); break;
    }
    if (code >= ceIoFirst && code <= ceIoLast) {
        LogCommand(0, "IOFehler " + std::to_string(code));
        CamError = ceNone;
        return;
    }
    // The abort mark goes on the command's own line, so before our line.
    // Marking clears CamError; the cancel stays pending for the caller.
    if (code == ceCancelled) {
        MarkCommandAborted(CurrentCommand);
        CamError = code;
    }
    LogCommand(0, "Fehler " + std::to_string(code));
}

void SetCamErrorFromHatch(u8 hatchError) {
    if (hatchError == 0) return;
    // Error 3 is the hatcher's Esc; EscPressed has already set the cancel.
    CamError = hatchError == 3 ? i32(ceCancelled) : i32(hatchError) + 20;
}

}  // namespace quor
