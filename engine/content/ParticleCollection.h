// A file of several particle-emitter descriptions. Reading it caches every named emitter under its
// name, where particle-system nodes find and clone them later.
#pragma once

#include "engine/core/Map.h"
#include "engine/core/String.h"
#include "engine/io/ContentObject.h"

class BaseEmitter;
class IXMLReader;
class IXMLWriter;

class ParticleCollection : public CContentObject
{
public:
    static constexpr u32 kContentType = ContentType::ParticleCollection;

    explicit ParticleCollection(const ContentRef& ref);
    ~ParticleCollection() override;
    ParticleCollection(const ParticleCollection&) = delete;
    ParticleCollection& operator=(const ParticleCollection&) = delete;

    u32 getContentType() const override { return kContentType; }

    // Reads up to the closing "ParticleCollection" or the end of the document. Emitters of unknown
    // types and unnamed emitters are dropped; a name used twice keeps the first emitter.
    void readXML(IXMLReader* reader);
    // Writes the emitters in ascending name order.
    void writeXML(IXMLWriter* writer) const;

    const StringW& getFileName() const { return fileName; }
    void setFileName(const StringW& name) { fileName = name; }
    const Map<StringW, BaseEmitter*>& getEmitters() const { return emitters; }
    // No reference added; null when the name is not in the collection.
    BaseEmitter* getEmitter(const StringW& name) const;

private:
    void releaseEmitters();

    StringW fileName;
    Map<StringW, BaseEmitter*> emitters;
};
