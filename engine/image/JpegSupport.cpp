#include "engine/image/JpegSupport.h"

#include "engine/core/Logger.h"

namespace
{

void outputMessage(j_common_ptr cinfo)
{
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
    CLogger::getInstance()->log(String("JPEG FATAL ERROR: ") + String(buffer), 3);
}

void errorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

void emitMessage(j_common_ptr cinfo, int level)
{
    // Corrupt-data warnings are counted but not logged: the decoder recovers from them.
    if (level < 0)
        ++cinfo->err->num_warnings;
}

} // namespace

jpeg_error_mgr* initJpegErrorManager(JpegErrorManager* manager)
{
    jpeg_error_mgr* error = jpeg_std_error(&manager->pub);
    error->error_exit = errorExit;
    error->output_message = outputMessage;
    error->emit_message = emitMessage;
    return error;
}
