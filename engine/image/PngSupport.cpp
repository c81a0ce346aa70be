/*
 * Fatal libpng errors are logged at level 3 and then leave the failed call by longjmp, warnings
 * are dropped, and other PNG problems are logged with the image's name.
 */
#include "engine/image/PngSupport.h"

#include "engine/core/Logger.h"

namespace
{
void logPngFatal(const char* message)
{
    // A null message logs the prefix alone.
    CLogger::getInstance()->log(String("PNG FATAL ERROR: ") + String(message ? message : ""), 3);
}
} // namespace

void pngFatalError(png_structp png, png_const_charp message)
{
    logPngFatal(message);
    png_longjmp(png, 1);
}

void pngIgnoreWarning(png_structp, png_const_charp) {}

void logPngProblem(const char* prefix, const StringW& name)
{
    CLogger::getInstance()->log(StringW(prefix) + name, 3);
}
