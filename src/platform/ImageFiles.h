// Picture files to and from 32-bit images: BMP by our own code, JPEG through
// libjpeg, GIF through giflib, PNG through libpng. Paths are operating-system
// paths. Loaders return false and leave out empty on any fault.
#pragma once

#include <string>

#include "platform/Image.h"

namespace quor {

bool LoadBmp(const std::string& path, Image& out);
bool SaveBmp(const std::string& path, const Image& img);  // 24 bits per pixel
bool LoadJpeg(const std::string& path, Image& out);
bool LoadGif(const std::string& path, Image& out);        // first frame
bool LoadPng(const std::string& path, Image& out);
bool SavePng(const std::string& path, const Image& img);
// By the file's first bytes.
bool LoadImageFile(const std::string& path, Image& out);

}  // namespace quor
