// Mouse cursor shapes: system cursors and cursors drawn in XOR mode, with
// the discipline that every drawing routine hides an XOR cursor first.
#pragma once

#include "platform/Pascal.h"

namespace quor {

extern u8 CursorMode;         // low 7 bits select the kind
extern u8 DefaultCursorMode;
extern u8 LastCursorMode;
extern bool CursorShown;
extern i16 CursorPosX, CursorPosY;
extern u16 CrosshairPattern;  // 0x7070: the system arrow instead of a crosshair
extern u8 BoxCursorHalfWidth, BoxCursorHalfHeight;

void InitMouseCursor();
void DrawMouseCursor(i16 x, i16 y);
void HideMouseCursor();
// The crosshair of a pattern code (record 3 byte 62): 0 solid, 1 dashed,
// 2 the system arrow, 3 leaves it as it is.
void SetCrosshairPattern(u8 code);

}  // namespace quor
