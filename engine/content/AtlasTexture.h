// One atlas frame: a rectangle of an image texture with the margins trimmed off its picture. Every
// picture the engine draws is drawn through one of these.
#pragma once

#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2.h"
#include "engine/io/ContentObject.h"

class CImageTexture;

class CAtlasTexture : public CContentObject
{
public:
    // Takes a reference to imageTexture (null allowed) and splits the path of ref into base name,
    // frame number and extension.
    CAtlasTexture(const ContentRef& ref, CImageTexture* imageTexture, const Rectf& uv,
                  const Vector2& marginBefore, const Vector2& marginAfter);
    ~CAtlasTexture() override;
    CAtlasTexture(const CAtlasTexture&) = delete;
    CAtlasTexture& operator=(const CAtlasTexture&) = delete;

    static constexpr u32 kContentType = ContentType::AtlasTexture;
    u32 getContentType() const override { return kContentType; }

    CImageTexture* getImageTexture() const { return imageTexture; }
    // The frame's rectangle in fractions of the texture's actual size.
    const Rectf& getUV() const { return uv; }
    // Pixels trimmed off the left and top, and off the right and bottom.
    const Vector2& getMarginBefore() const { return marginBefore; }
    const Vector2& getMarginAfter() const { return marginAfter; }

    const StringW& getBaseName() const { return baseName; }
    const StringW& getExtension() const { return extension; }
    // Up to four digits right before the extension; -1 when there are none.
    s32 getFrameNumber() const { return frameNumber; }
    // The path of frame number of the same animation: base name, the number as "%04d", extension.
    StringW getFrameName(s32 number) const;

    // Splits a frame path as the constructor does.
    static void splitFramePath(const StringW& path, StringW& baseName, s32& frameNumber, StringW& extension);

private:
    CImageTexture* imageTexture = nullptr;
    Rectf uv;
    Vector2 marginBefore;
    Vector2 marginAfter;
    StringW baseName;
    StringW extension;
    s32 frameNumber = -1;
};
