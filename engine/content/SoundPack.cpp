/*
 * Holds the cues read from a sound pack file, one reference each, and hands them to a sound
 * manager on request.
 */
#include "engine/content/SoundPack.h"

#include "engine/content/SoundCue.h"
#include "engine/content/SoundManager.h"
#include "engine/io/XMLReader.h"

SoundPack::SoundPack(const ContentRef& ref) : CContentObject(ref, ContentSharing::Shared) {}

SoundPack::~SoundPack()
{
    for (SoundCue* cue : cues)
        cue->drop();
}

void SoundPack::readXML(IXMLReader* reader)
{
    if (!reader)
        return;
    while (reader->read())
    {
        const XmlNodeType type = reader->getNodeType();
        const StringW& nodeName = reader->getNodeName();
        if (type == XmlNodeType::ElementEnd && nodeName == u"SoundPack")
            break;
        if (type != XmlNodeType::Element || !(nodeName == u"SoundCue"))
            continue;
        // Each cue reads its own attributes and children up to its end element, so this loop
        // resumes at the next sibling.
        SoundCue* cue = new SoundCue(NameId(String(reader->getAttributeValue(StringW(u"Name")).c_str())));
        cue->readXML(reader, source.owner);
        cues.append(cue);
    }
}

void SoundPack::registerCues(CSoundManager* manager) const
{
    if (!manager)
        return;
    // The manager takes its own reference for each cue it accepts; the pack keeps its references
    // either way.
    for (SoundCue* cue : cues)
        manager->addCue(cue);
}
