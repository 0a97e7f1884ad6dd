// The welcome window at start with its six choices, and the advert window
// before it (shown only when an advert server is configured).
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// The choice of the last start window: -1 none, 1..6.
extern i32 StartChoice;
// The picture rotation ran in this run.
extern u8 AdvertRequested;

// The local advert picture, ProgramDir + "QMedia\TekvolW.jpg".
std::string AdvertPictureFile();
// The server's picture n: TekvolW00.jpg .. TekvolW04.jpg for 0..4,
// TekvolW05.jpg otherwise.
std::string AdvertPictureName(i32 n);
// Fetches the next picture over the local one (kept unless the download is
// complete and decodes) and advances the advert number of record 69.
void RotateAdvertPicture();
// Shown only with an advert server; rotates the picture once per run.
void AdvertWindow();

// The window's six choice rows: where choice n (1..6) lies.
struct TStartLayout {
    i32 left = 0, top = 0;
    i32 rowTop[6] = {};
};
TStartLayout StartWindowLayout();
// Runs the action of a choice.
void RunStartChoice(i32 choice);
// Called once by the main command loop at start.
void StartWindow();

void InitStartWindow();

}  // namespace quor
