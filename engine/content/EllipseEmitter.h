// Emits on an ellipse outline around the origin, its semi-axes drawn from XRange and YRange.
#pragma once

#include "engine/content/BaseEmitter.h"

class EllipseEmitter : public BaseEmitter
{
public:
    static constexpr s32 kTypeId = 3;

    explicit EllipseEmitter(const ContentRef& ref) : BaseEmitter(ref) {}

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
    BaseEmitter* createEmpty(const ContentRef& ref) const override { return new EllipseEmitter(ref); }
    void copyShapeFrom(const BaseEmitter& other) override;
};
