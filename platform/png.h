// Minimal PNG writer: 8-bit RGB, zlib with stored deflate blocks.
#pragma once

#include "platform/types.h"

bool png_write_rgb(const char* path, const u8* rgb, int width, int height);
