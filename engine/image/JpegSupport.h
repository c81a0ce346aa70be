// The libjpeg error manager shared by the JPEG reader and writer.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

struct JpegErrorManager
{
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Fills the manager: errors are logged as "JPEG FATAL ERROR: " and leave by longjmp to jump; the first
// warning of an image is logged the same way and decoding goes on.
jpeg_error_mgr* initJpegErrorManager(JpegErrorManager* manager);
