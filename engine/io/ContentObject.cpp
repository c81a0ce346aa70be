/*
 * Gives content objects a default clone that makes no copy and returns null.
 */
#include "engine/io/ContentObject.h"

CContentObject* CContentObject::clone() const
{
    return nullptr;
}
