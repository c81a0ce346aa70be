/*
 * Builds a set of emitters from XML. Each "ParticleEmitter" element is made by the shared emitter
 * factory and reads itself. A named emitter is then cached with the owning content manager and
 * kept in the name-keyed map, which holds one reference to it. Reading again replaces what was
 * there before. Writing puts each emitter's own XML inside a "ParticleCollection" element.
 */
#include "engine/content/ParticleCollection.h"

#include "engine/content/BaseEmitter.h"
#include "engine/content/ContentManager.h"
#include "engine/content/EmitterFactory.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"

ParticleCollection::ParticleCollection(const ContentRef& ref) : CContentObject(ref, ContentSharing::Uncached)
{
}

ParticleCollection::~ParticleCollection()
{
    releaseEmitters();
}

void ParticleCollection::releaseEmitters()
{
    // The drops run on the moved-out map, so they never run while the member itself is being
    // iterated.
    Map<StringW, BaseEmitter*> old = std::move(emitters);
    for (auto it = old.getIterator(); it != old.end(); ++it)
        it->value->drop();
}

BaseEmitter* ParticleCollection::getEmitter(const StringW& name) const
{
    const auto* node = emitters.findNode(name);
    return node ? node->value : nullptr;
}

void ParticleCollection::readXML(IXMLReader* reader)
{
    // Earlier emitters are given back first, even when reading then stops at once for a missing
    // owner, reader or factory.
    releaseEmitters();
    CContentManager* owner = source.owner;
    CEmitterFactory* factory = getSharedEmitterFactory();
    if (!owner || !reader || !factory)
        return;
    while (reader->read())
    {
        const XmlNodeType type = reader->getNodeType();
        const StringW& nodeName = reader->getNodeName();
        // Stopping at the collection's own end tag leaves the reader just after it, so any XML
        // that follows is not consumed.
        if (type == XmlNodeType::ElementEnd && nodeName == u"ParticleCollection")
            break;
        if (type != XmlNodeType::Element || !(nodeName == u"ParticleEmitter"))
            continue;
        BaseEmitter* emitter =
            factory->createEmitter(reader->getAttributeValue(StringW(u"Type")), ContentRef(owner, StringW()));
        if (!emitter)
            continue;
        emitter->loadXml(reader);
        if (!emitter->getName().empty())
        {
            const StringW& name = emitter->getName();
            owner->cacheAs(ContentRef(owner, name), emitter);
            // The map takes its own reference only when the name was not already there. The
            // reference from createEmitter is given back just below on every path that gets this
            // far.
            if (emitters.insert(name, emitter).inserted)
                emitter->grab();
        }
        emitter->drop();
    }
}

void ParticleCollection::writeXML(IXMLWriter* writer) const
{
    if (!writer)
        return;
    writer->writeElement(u"ParticleCollection", false);
    writer->writeLineBreak();
    for (auto it = emitters.getIterator(); it != emitters.end(); ++it)
        it->value->saveXml(writer);
    writer->writeClosingTag(u"ParticleCollection");
    writer->writeLineBreak();
}
