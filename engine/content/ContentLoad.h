// Typed access to loaded content: a content object is taken as class T only when it reports T's
// content type, so a foreign object cached under a path never gets read as the wrong class.
#pragma once

#include "engine/content/ContentManager.h"
#include "engine/core/String.h"
#include "engine/io/ContentObject.h"

// object as a T (no reference added), or null when it is null or of another content type.
template <class T> T* contentAs(CContentObject* object)
{
    return object && object->getContentType() == T::kContentType ? static_cast<T*>(object) : nullptr;
}

// Loads content of T's type; the result carries one reference for the caller. Null when nothing
// loaded or the manager handed out an object of another class (its reference is released then).
template <class T> T* loadContentAs(CContentManager* manager, const StringW& path, bool usePrefix)
{
    if (!manager)
        return nullptr;
    CContentObject* object = manager->load(T::kContentType, path, usePrefix);
    T* typed = contentAs<T>(object);
    if (object && !typed)
        object->drop();
    return typed;
}

// loadFromFile with the same check.
template <class T> T* loadContentFromFileAs(CContentManager* manager, IReadFile* file)
{
    if (!manager)
        return nullptr;
    CContentObject* object = manager->loadFromFile(T::kContentType, file);
    T* typed = contentAs<T>(object);
    if (object && !typed)
        object->drop();
    return typed;
}
