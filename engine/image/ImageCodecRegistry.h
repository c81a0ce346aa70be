// The image loaders and writers: turns image files into software images and writes images to files.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventListener.h"
#include "engine/core/SharedService.h"
#include "engine/core/Types.h"
#include "engine/image/ImageLoader.h"
#include "engine/image/ImageWriter.h"
#include "engine/io/ContentRef.h"

class CSoftwareImage;
class IReadFile;
class IWriteFile;

class CImageCodecRegistry : public CEventListener
{
public:
    // Loaders JPEG, ".jpga", PNG, ".qimg"; writers JPEG, PNG.
    CImageCodecRegistry();
    ~CImageCodecRegistry() override;

    // First the loaders that take the file's extension, then every loader whose content test passes.
    CSoftwareImage* loadImage(IReadFile* file, const ContentRef& ref) const;
    // quality: used by the JPEG writer; null means 100.
    bool writeImage(const CSoftwareImage* image, IWriteFile* file, const s32* quality) const;

    CImageCodecRegistry(const CImageCodecRegistry&) = delete;
    CImageCodecRegistry& operator=(const CImageCodecRegistry&) = delete;

private:
    Array<IImageLoader*> loaders;
    Array<IImageWriter*> writers;
};

// The service registry's codecs, for code below the application; null before start-up.
inline CImageCodecRegistry* getSharedImageCodecs()
{
    return SharedService<CImageCodecRegistry>::get();
}
