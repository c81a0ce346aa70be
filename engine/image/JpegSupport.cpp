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

} // namespace

jpeg_error_mgr* initJpegErrorManager(JpegErrorManager* manager)
{
    jpeg_error_mgr* error = jpeg_std_error(&manager->pub);
    error->error_exit = errorExit;
    // The standard emit routine stays: it sends the first corrupt-data warning of an image (a file
    // cut short, say) through outputMessage, so a picture that decodes only partly leaves a line.
    error->output_message = outputMessage;
    return error;
}
