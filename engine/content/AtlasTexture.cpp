/*
 * Represents one atlas frame. It holds a reference on its page texture for its lifetime and splits
 * its own path into a base name, a trailing frame number and an extension. getFrameName joins
 * those parts back to name the sibling frames.
 */
#include "engine/content/AtlasTexture.h"

#include "engine/content/ImageTexture.h"

#include <cstdio>

CAtlasTexture::CAtlasTexture(const ContentRef& ref, CImageTexture* page, const Rectf& frameUV,
                             const Vector2& before, const Vector2& after)
    : CContentObject(ref, ContentSharing::Shared), imageTexture(page), uv(frameUV), marginBefore(before),
      marginAfter(after)
{
    if (imageTexture)
        imageTexture->grab();
    splitFramePath(ref.getPath(), baseName, frameNumber, extension);
}

CAtlasTexture::~CAtlasTexture()
{
    if (imageTexture)
        imageTexture->drop();
}

void CAtlasTexture::splitFramePath(const StringW& path, StringW& base, s32& number, StringW& ext)
{
    const s32 length = s32(path.length());
    const s32 dot = path.findLast(u'.');
    s32 position;
    // Only a dot after the first character starts the extension, and the digit scan walks backward
    // from the character just before it.
    if (dot > 0)
    {
        ext = path.subString(u32(dot), length - dot);
        position = dot - 1;
    }
    else
    {
        ext = StringW();
        position = dot; // -1 without a dot, 0 when the only dot comes first
    }

    number = -1;
    if (position >= 0)
    {
        s32 value = 0;
        s32 scale = 1;
        s32 digits = 0;
        // At most four digits are taken: "walk12345.png" gives number 2345, base "walk1" and
        // extension ".png".
        while (digits < 4 && position >= 0 && path[u32(position)] >= u'0' && path[u32(position)] <= u'9')
        {
            value += s32(path[u32(position)] - u'0') * scale;
            scale *= 10;
            ++digits;
            --position;
        }
        if (digits > 0)
            number = value;
    }
    base = position >= 0 ? path.subString(0, position + 1) : StringW();
}

StringW CAtlasTexture::getFrameName(s32 number) const
{
    char digits[16];
    // %04d pads to four digits, so frame 7 becomes "0007"; numbers above 9999 are written in full.
    std::snprintf(digits, sizeof(digits), "%04d", number);
    StringW name(baseName);
    name.append(StringW(digits));
    name.append(extension);
    return name;
}
