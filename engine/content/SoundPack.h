// A sound pack file ("SoundPack" with "SoundCue" elements, each with "Sound" variants): content
// "sndp", shared by the content manager. Its cues join the sound manager through registerCues.
#pragma once

#include "engine/core/Array.h"
#include "engine/io/ContentObject.h"

class CSoundManager;
class IXMLReader;
class SoundCue;

class SoundPack : public CContentObject
{
public:
    static constexpr u32 kContentType = ContentType::SoundPack;

    explicit SoundPack(const ContentRef& ref);
    ~SoundPack() override;
    SoundPack(const SoundPack&) = delete;
    SoundPack& operator=(const SoundPack&) = delete;

    u32 getContentType() const override { return kContentType; }

    // Reads every "SoundCue" up to the end of "SoundPack"; sounds load through the pack's
    // content manager, relative to the pack's file.
    void readXML(IXMLReader* reader);
    // Adds every cue to the manager, in file order; a name the manager knows keeps its first cue.
    void registerCues(CSoundManager* manager) const;

    const Array<SoundCue*>& getCues() const { return cues; }

private:
    Array<SoundCue*> cues; // one reference each
};
