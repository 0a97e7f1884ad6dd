// The short-piece check of the stamp workspace's work layers, with the
// crossing marks it draws.
#pragma once

namespace quor {

// The whole check over the files of layers 0..9: loose short pieces are
// removed and become crossing marks (record 37, drawn at once).
void CheckShortPieces();

}  // namespace quor
