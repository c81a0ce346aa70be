/*
 * Assembles shader text into a token array with D3DXAssembleShader, looked up at run time in the
 * helper library. Both outputs are cleared before the lookup, so a Missing result leaves them
 * empty.
 */
#include "engine/video/d3d/D3DXAssembler.h"

#include "engine/video/d3d/RuntimeLoader.h"

#include <d3dx9.h>

#include <cstring>

namespace d3d
{
AssembleResult assembleShader(const char* text, std::vector<u32>& code, std::string& errors)
{
    using AssembleFunction = decltype(&D3DXAssembleShader);
    auto function = reinterpret_cast<AssembleFunction>(findD3DX9Function("D3DXAssembleShader"));
    code.clear();
    errors.clear();
    if (!function)
        return AssembleResult::Missing;
    ID3DXBuffer* codeBuffer = nullptr;
    ID3DXBuffer* errorBuffer = nullptr;
    // The outcome is judged from the returned buffers, not from the call's return value. An error
    // buffer means Failed, even when a code buffer came back too.
    function(text, UINT(std::strlen(text)), nullptr, nullptr, 0, &codeBuffer, &errorBuffer);
    AssembleResult result = AssembleResult::Done;
    if (errorBuffer)
    {
        // Bounded by the buffer's size, cut at its first terminator.
        const char* message = static_cast<const char*>(errorBuffer->GetBufferPointer());
        // The text is first bounded by the buffer's byte count, then cut at its first terminator.
        errors.assign(message ? message : "", message ? errorBuffer->GetBufferSize() : 0);
        errors.resize(std::strlen(errors.c_str()));
        errorBuffer->Release();
        result = AssembleResult::Failed;
    }
    else if (codeBuffer)
    {
        const u32* tokens = static_cast<const u32*>(codeBuffer->GetBufferPointer());
        // The buffer size is in bytes, so 40 bytes give 10 tokens.
        code.assign(tokens, tokens + codeBuffer->GetBufferSize() / sizeof(u32));
    }
    if (codeBuffer)
        codeBuffer->Release();
    return result;
}
} // namespace d3d
