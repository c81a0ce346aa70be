// The objects configuration: every building level, unique upgrade, worker kind and the market,
// read from the "ObjectsConfiguration" documents under "levels/common/". The game object owns the
// one instance for the whole run; the loading scene clears and refills it before a level.
//
// The descriptions belong to the buildings and the level configuration, which fill in the
// element readers; here the document is walked to its end.
#pragma once

#include "engine/core/RefCounted.h"

class IXMLReader;

class GObjectsConfig : public virtual CRefCounted
{
public:
    GObjectsConfig() = default;
    ~GObjectsConfig() override;
    GObjectsConfig(const GObjectsConfig&) = delete;
    GObjectsConfig& operator=(const GObjectsConfig&) = delete;

    // Releases every description and the market.
    void clear();
    // Adds the document's descriptions to those held; true when the end tag
    // "ObjectsConfiguration" was reached, false when the document ended first.
    bool read(IXMLReader* reader);
};
