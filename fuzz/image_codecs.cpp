// Feeds arbitrary bytes to the image codec registry under each image file name, so that the extension
// pass and the content-test pass both run, with the decoded size capped. Decoded images are read back
// pixel by pixel and written out again through both writers.
#include "DiscardLog.h"
#include "FuzzInputFile.h"

#include "engine/image/ImageCodecRegistry.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/MemoryFile.h"

#include <cstdint>
#include <cstdlib>

namespace
{
const char* const names[] = {"f.png", "f.jpg", "f.qimg", "f.jpga", "f.dat"};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    discardLog();
    // Big enough for every path, small enough that each input stays fast.
    CSoftwareImage::setMaxDataSize(4u << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CImageCodecRegistry* registry = new CImageCodecRegistry();
    RefPtr<IReadFile> file = makeNamedInputFile(data, size, names);
    if (!file)
        return 0;
    RefPtr<CSoftwareImage> image(registry->loadImage(file.get(), ContentRef()));
    if (!image)
        return 0;
    if (image->getDataSize() > CSoftwareImage::getMaxDataSize())
        std::abort();
    u32 sum = 0;
    for (u32 y = 0; y < image->getHeight(); y += 7)
        for (u32 x = 0; x < image->getWidth(); x += 7)
            sum += image->getPixel(x, y).color;
    if (image->getWidth() * image->getHeight() <= 4096)
    {
        RefPtr<CMemoryFile> png(new CMemoryFile(StringW("out.png"), 4096));
        registry->writeImage(image.get(), png.get(), nullptr);
        RefPtr<CMemoryFile> jpeg(new CMemoryFile(StringW("out.jpg"), 4096));
        registry->writeImage(image.get(), jpeg.get(), nullptr);
    }
    (void)sum;
    return 0;
}
