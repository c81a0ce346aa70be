// Emits from a disc around the origin: a radius drawn from RadiusRange at a whole-degree angle.
#pragma once

#include "engine/content/BaseEmitter.h"

class PointEmitter : public BaseEmitter
{
public:
    static constexpr s32 kTypeId = 1;

    explicit PointEmitter(const ContentRef& ref) : BaseEmitter(ref) {}

    const PropertyTable& getPropertyTable() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override { return kTypeId; }

    Vector2 emitPosition() override;
    void saveProperties(CPropertySet* set) const override;
    void loadProperties(const CPropertySet* set) override;

    Vector2 radiusRange;

protected:
    BaseEmitter* createEmpty(const ContentRef& ref) const override { return new PointEmitter(ref); }
    void copyShapeFrom(const BaseEmitter& other) override;
};
