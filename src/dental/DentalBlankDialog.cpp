#include "dental/DentalBlankDialog.h"

#include <algorithm>
#include <array>
#include <string>

#include "foundation/files/MessageTexts.h"
#include "ui/ParamDialog.h"
#include "ui/PopupLists.h"

namespace quor {

namespace {

void BlankPicture(TParamField& f, const char* name, i16 width, i16 height) {
    f.PictureName = name;
    f.PictureWidth = width;
    f.PictureHeight = height;
}

void BlankChoice(TParamField& f, i16 label, i16 value, i16 first, i16 second, const char* picture, i16 width) {
    SetParamField(f, MessageText(label, -29), f32(std::clamp<i16>(value, 1, 2)), 'A', 1, 2, 8, 0);
    NewPopupList(f.List);
    f.List->Entries[0] = MessageText(first, -8);
    f.List->Entries[1] = MessageText(second, -8);
    BlankPicture(f, picture, width, 135);
}

i16 ChosenEntry(const TParamField& f) { return i16(std::clamp(Round(f.Value), 1, 2)); }

}  // namespace

void BlankDialog(TDentalJobParams& job, u8& result) {
    std::array<TParamField, kParamOutputRecord> f{};
    BlankChoice(f[0], kMsgBlankForm, job.BLFORM[0], kMsgBlankRectangle, kMsgBlankEllipse, "Olvix_BlankAReEl.GIF",
                216);
    SetParamField(f[1], MessageText(kMsgBlankSizeX, -29), job.MBLANX[0], 'S', 0.999f, 1000.0f, 8, 3);
    BlankPicture(f[1], "Olvix_BlankBAbm.GIF", 170, 135);
    SetParamField(f[2], MessageText(kMsgBlankSizeY, -29), job.MBLANY[0], 'S', 0.999f, 1000.0f, 8, 3);
    BlankPicture(f[2], "Olvix_BlankBAbm.GIF", 170, 135);
    SetParamField(f[3], MessageText(kMsgBlankThickness, -29), job.MSTAER[0], 'S', 0.999f, 100.0f, 8, 3);
    BlankPicture(f[3], "Olvix_BlankBAbm.GIF", 170, 135);
    BlankChoice(f[4], kMsgBlankScaling, job.MATSKAR, kMsgBlankNotScaled, kMsgBlankScaled, "Olvix_BlankCSkal.GIF",
                150);
    u8 code = 0;
    ParamDialog(MessageText(kMsgBlankTitle, -29), f, 5, 5, 0, code);
    if (code == 3 || code == 0) {
        result = kBlankCancelled;
        return;
    }
    job.BLFORM[0] = ChosenEntry(f[0]);
    job.MATSKAR = ChosenEntry(f[4]);
    job.MBLANX[0] = f[1].Value;
    job.MBLANY[0] = f[2].Value;
    job.MSTAER[0] = f[3].Value;
    for (int k = 1; k < 6; ++k) {
        job.BLFORM[k] = job.BLFORM[0];
        job.MBLANX[k] = job.MBLANX[0];
        job.MBLANY[k] = job.MBLANY[0];
    }
    job.BLANKNR = 1;
    job.MATX = job.MBLANX[0];
    job.MATY = job.MBLANY[0];
    job.MATZ = job.MSTAER[0];
    result = kBlankAccepted;
}

void ChooseBlank(TDentalJobParams& job, u8& result) { BlankDialog(job, result); }

}  // namespace quor
