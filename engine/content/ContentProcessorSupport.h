// Steps the XML-based content processors share: a reader or writer over the file from the file
// system, with the file's name on the content manager's path-prefix stack while it is used, so that
// paths inside the file resolve against it.
#pragma once

#include "engine/content/ContentManager.h"
#include "engine/core/RefCounted.h"
#include "engine/io/FileSystem.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"

// Calls read(reader) with the prefix pushed; false when no reader could be made.
template <typename Read>
bool readXmlContent(IFileSystem* fileSystem, CContentManager* manager, IReadFile* file, Read&& read)
{
    if (!fileSystem || !file)
        return false;
    RefPtr<IXMLReader> reader(fileSystem->createXMLReader(file));
    if (!reader)
        return false;
    if (manager)
        manager->pushPathPrefix(file->getFileName());
    read(reader.get());
    if (manager)
        manager->popPathPrefix();
    return true;
}

// Writes the XML header, then calls write(writer), with the prefix pushed when pushPrefix is set.
// False when no writer could be made or a write did not go through in full.
template <typename Write>
bool writeXmlContent(IFileSystem* fileSystem, CContentManager* manager, IWriteFile* file, bool pushPrefix,
                     Write&& write)
{
    if (!fileSystem || !file)
        return false;
    RefPtr<IXMLWriter> writer(fileSystem->createXMLWriter(file));
    if (!writer)
        return false;
    writer->writeXMLHeader();
    const bool push = pushPrefix && manager;
    if (push)
        manager->pushPathPrefix(file->getFileName());
    write(writer.get());
    if (push)
        manager->popPathPrefix();
    return writer->getFailedWriteCount() == 0;
}

// Holds one reference to a service and swaps it on driver events.
template <class T> void replaceService(T*& held, T* next)
{
    if (next)
        next->grab();
    if (held)
        held->drop();
    held = next;
}
