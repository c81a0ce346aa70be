// The libpng callbacks and log lines shared by the PNG reader and writer.
#pragma once

#include "engine/core/String.h"

#include <png.h>

// Logs "PNG FATAL ERROR: " and the message, then leaves the failed libpng call by longjmp. The
// logging is finished in a nested call before the jump, so the jump skips no destructor.
void pngFatalError(png_structp png, png_const_charp message);

// Warnings (unknown chunks, sRGB profiles) stop neither decoding nor encoding.
void pngIgnoreWarning(png_structp png, png_const_charp message);

// Logs prefix followed by the image's name as an error.
void logPngProblem(const char* prefix, const StringW& name);
