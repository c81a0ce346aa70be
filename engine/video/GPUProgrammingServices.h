// Creation of material types from shader programs. Each operation returns the new material type,
// or -1 when the driver made none.
#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"

class IReadFile;
class IShaderCallback;

class IGPUProgrammingServices
{
public:
    virtual ~IGPUProgrammingServices() = default;

    virtual s32 addHighLevelShaderMaterial(const char* vertexProgram, const char* vertexEntryName,
                                           s32 vertexTarget, const char* pixelProgram,
                                           const char* pixelEntryName, s32 pixelTarget,
                                           IShaderCallback* callback, s32 baseMaterial, s32 userData) = 0;
    // Either file may be null; the same file for both is read twice from its start.
    virtual s32 addHighLevelShaderMaterialFromFiles(IReadFile* vertexProgram, const char* vertexEntryName,
                                                    s32 vertexTarget, IReadFile* pixelProgram,
                                                    const char* pixelEntryName, s32 pixelTarget,
                                                    IShaderCallback* callback, s32 baseMaterial,
                                                    s32 userData) = 0;
    // An empty file name stands for no program of that kind.
    virtual s32 addHighLevelShaderMaterialFromFiles(const StringW& vertexFileName,
                                                    const char* vertexEntryName, s32 vertexTarget,
                                                    const StringW& pixelFileName, const char* pixelEntryName,
                                                    s32 pixelTarget, IShaderCallback* callback,
                                                    s32 baseMaterial, s32 userData) = 0;
    virtual s32 addShaderMaterial(const char* vertexProgram, const char* pixelProgram,
                                  IShaderCallback* callback, s32 baseMaterial, s32 userData) = 0;
    virtual s32 addShaderMaterialFromFiles(const StringW& vertexFileName, const StringW& pixelFileName,
                                           IShaderCallback* callback, s32 baseMaterial, s32 userData) = 0;
    virtual s32 addShaderMaterialFromFiles(IReadFile* vertexProgram, IReadFile* pixelProgram,
                                           IShaderCallback* callback, s32 baseMaterial, s32 userData) = 0;
};
