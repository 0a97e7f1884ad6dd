// The clipboard of the platform helpers, served by the window backend:
// text as Windows-1252 bytes (UTF-8 at the backend) and pictures.
#pragma once

namespace quor {

// Installs the clipboard hooks unless a test installed its own.
void InitClipboard();

}  // namespace quor
