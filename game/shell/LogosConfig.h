// The start-up logos, read once from "logos/Logos.xml": each logo's picture, how long it shows,
// whether the player may skip it, whether it is stretched to the screen and its background
// colour. The logos scene takes the logos out of the list as it shows them.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2.h"

class IXMLReader;

class GLogosConfig : public CRefCounted
{
public:
    struct Logo
    {
        String image;
        s32 time = 0; // ms
        bool skippable = false;
        bool stretched = false;
        Color bgColor{0u};
    };

    // A logo that links to a web page; read and kept.
    struct LinkedLogo
    {
        String image;
        Vector2 pos;
        String url;
    };

    GLogosConfig() = default;
    GLogosConfig(const GLogosConfig&) = delete;
    GLogosConfig& operator=(const GLogosConfig&) = delete;

    // Appends the "Logo" and "KVLogo" elements up to the end tag "Logos".
    void read(IXMLReader* reader);

    Array<Logo>& getLogos() { return logos; }
    const Array<Logo>& getLogos() const { return logos; }
    const Array<LinkedLogo>& getLinkedLogos() const { return linkedLogos; }

private:
    Array<Logo> logos;
    Array<LinkedLogo> linkedLogos;
};
