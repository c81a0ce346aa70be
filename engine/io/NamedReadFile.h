// A disk read file that reports the name it was asked for rather than its disk path.
#pragma once

#include "engine/io/ReadFile.h"

class CNamedReadFile : public CReadFile
{
public:
    CNamedReadFile(const StringW& diskPath, const StringW& nameAskedFor)
        : CReadFile(diskPath), askedName(nameAskedFor)
    {
    }
    const StringW& getFileName() const override { return askedName; }

private:
    StringW askedName;
};
