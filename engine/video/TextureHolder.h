// What a material layer names: an object holding the driver texture to bind (the content layer's
// image textures). The holder may swap its texture, as when the driver is replaced; drivers bind
// whatever it holds when they draw.
#pragma once

class ITexture;

class ITextureHolder
{
public:
    // Null while there is no texture.
    virtual ITexture* getTexture() const = 0;

protected:
    ~ITextureHolder() = default;
};
