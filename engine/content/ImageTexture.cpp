/*
 * Wraps one driver texture with its source file name and margins, holding a reference to the
 * texture.
 */
#include "engine/content/ImageTexture.h"

#include "engine/video/Texture.h"

CImageTexture::CImageTexture(const ContentRef& ref, const StringW& textureName, ITexture* newTexture)
    : CContentObject(ref, ContentSharing::Shared), texture(newTexture), name(textureName)
{
    if (texture)
    {
        texture->grab();
        // keepImage records whether the first texture kept its software image; setTexture applies
        // the same choice to later textures.
        keepImage = texture->getImage() != nullptr;
    }
}

CImageTexture::~CImageTexture()
{
    if (texture)
        texture->drop();
}

void CImageTexture::setTexture(ITexture* newTexture)
{
    // The grab comes before the drop, so setting the same texture again does not free it.
    if (newTexture)
        newTexture->grab();
    if (texture)
        texture->drop();
    texture = newTexture;
    if (texture && !keepImage)
        texture->dropImage();
}

CSoftwareImage* CImageTexture::image() const
{
    return texture ? texture->getImage() : nullptr;
}

void CImageTexture::setMargins(s32 left, s32 top, s32 right, s32 bottom)
{
    marginLeft = left;
    marginTop = top;
    marginRight = right;
    marginBottom = bottom;
}
