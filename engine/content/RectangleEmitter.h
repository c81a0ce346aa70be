// Emits inside a rectangular frame around the origin: XRange and YRange give the inner and outer
// half-width and half-height, and one of the frame's four bands is chosen for each particle.
#pragma once

#include "engine/content/BaseEmitter.h"

class RectangleEmitter : public BaseEmitter
{
public:
    static constexpr s32 kTypeId = 2;

    explicit RectangleEmitter(const ContentRef& ref) : BaseEmitter(ref) {}

    const PropertyTable& getPropertyTable() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override { return kTypeId; }

    Vector2 emitPosition() override;
    // The scale range's start, varied by up to ScaleVariation either way.
    f32 startScale() override;
    void saveProperties(CPropertySet* set) const override;
    void loadProperties(const CPropertySet* set) override;

    Vector2 xRange;
    Vector2 yRange;

protected:
    BaseEmitter* createEmpty(const ContentRef& ref) const override { return new RectangleEmitter(ref); }
    void copyShapeFrom(const BaseEmitter& other) override;
};
