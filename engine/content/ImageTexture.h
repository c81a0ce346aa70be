// One whole driver texture made from an image file: the page that atlas frames cut rectangles from,
// and what material layers name to draw with it.
#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/io/ContentObject.h"
#include "engine/video/TextureHolder.h"

class CSoftwareImage;

class CImageTexture : public CContentObject, public ITextureHolder
{
public:
    // Takes a reference to texture (null allowed); margins start at 0.
    CImageTexture(const ContentRef& ref, const StringW& name, ITexture* texture);
    ~CImageTexture() override;
    CImageTexture(const CImageTexture&) = delete;
    CImageTexture& operator=(const CImageTexture&) = delete;

    static constexpr u32 kContentType = ContentType::ImageTexture;
    u32 getContentType() const override { return kContentType; }

    // Null while there is no video driver.
    ITexture* getTexture() const override { return texture; }
    // Replaces the driver texture (null allowed); a page that started without its software image
    // has the new texture drop its image too.
    void setTexture(ITexture* newTexture);
    // The software image kept by the texture, or null; no reference added.
    CSoftwareImage* image() const;

    // The file the texture was made from, to make it again after a driver replacement.
    const StringW& getName() const { return name; }
    bool getKeepImage() const { return keepImage; }

    void setMargins(s32 left, s32 top, s32 right, s32 bottom);
    s32 getMarginLeft() const { return marginLeft; }
    s32 getMarginTop() const { return marginTop; }
    s32 getMarginRight() const { return marginRight; }
    s32 getMarginBottom() const { return marginBottom; }

private:
    ITexture* texture = nullptr;
    StringW name;
    bool keepImage = false;
    s32 marginLeft = 0;
    s32 marginTop = 0;
    s32 marginRight = 0;
    s32 marginBottom = 0;
};
