// Interfaces of the sound loaders, one per decodable format, and of the sound writers, that the
// sound loader registry asks in turn.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/String.h"

struct ContentRef;
class CSoundDecoder;
class IReadFile;
class IWriteFile;

class ISoundLoader : public virtual CRefCounted
{
public:
    // extension: the lower-cased text after the last '.' of the file's name.
    virtual bool isLoadableExtension(const StringW& extension) const = 0;
    // Looks at the file's bytes; the caller seeks to 0 first.
    virtual bool isLoadableContent(IReadFile* file) const = 0;
    // A decoder (one reference for the caller) with a non-zero length, or null.
    virtual CSoundDecoder* createDecoder(IReadFile* file, const ContentRef& ref) const = 0;
};

class ISoundWriter : public virtual CRefCounted
{
public:
    virtual bool isWritableFileName(const StringW& fileName) const = 0;
    // Writes the whole sound of the decoder; false when any part could not be written.
    virtual bool writeSound(IWriteFile* file, CSoundDecoder* decoder) const = 0;
};
