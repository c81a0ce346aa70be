// The Direct3D 9 driver's frame, its 2D and 3D state sets, the current material and textures, the
// transformations and the vertex-list draws.
#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/video/Light.h"
#include "engine/video/MaterialRenderer.h"
#include "engine/video/TextureHolder.h"
#include "engine/video/VertexTypes.h"
#include "engine/video/d3d/D3D9Driver.h"
#include "engine/video/d3d/D3D9Texture.h"
#include "engine/video/d3d/D3DCommon.h"
#include "engine/video/d3d/D3DFormats.h"
#include "engine/video/d3d/D3DMaterialStates.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{
// Fixed-function vertex format used for VT_standard: a position, a diffuse color and one set of
// texture coordinates.
constexpr DWORD kFvfStandard = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Fixed-function vertex format used for VT_standard_2t: the same as kFvfStandard, but with two
// sets of texture coordinates.
constexpr DWORD kFvfStandard2T = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// Records which family of device states was last applied. Each state-setting method compares it
// with its own mode and replays transforms and base states only when the mode changes. RM_none
// means that no mode has been entered yet.
enum RenderMode : s32
{
    RM_none = 0,
    RM_2d = 1,
    RM_3d = 2,
    RM_stencil_fill = 3,
    RM_shadow_zfail = 4,
    RM_shadow_zpass = 5,
};

// Forwards to the logger singleton. This file passes level 2 for failures it recovers from and
// level 3 for fatal errors.
void log(const char* text, s32 level)
{
    CLogger::getInstance()->log(text, level);
}

// Reinterprets the matrix's own storage as a D3DMATRIX without copying it. The static_assert
// checks only the size, so the two element layouts must also agree.
const D3DMATRIX& asD3D(const Matrix4& matrix)
{
    static_assert(sizeof(Matrix4) == sizeof(D3DMATRIX));
    return *reinterpret_cast<const D3DMATRIX*>(matrix.pointer());
}

// Builds one element in stream 0 at the byte offset of the field, using the default tessellation
// method.
#define QRN_ELEMENT(record, field, type, usage, index)                                                       \
    D3DVERTEXELEMENT9{0, WORD(offsetof(record, field)), type, D3DDECLMETHOD_DEFAULT, usage, index}

// Declaration for NormalsVertex: a position, a normal, a packed color and one texture coordinate
// set.
const D3DVERTEXELEMENT9 kNormalsElements[] = {
    QRN_ELEMENT(NormalsVertex, pos, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0),
    QRN_ELEMENT(NormalsVertex, normal, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0),
    QRN_ELEMENT(NormalsVertex, color, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0),
    QRN_ELEMENT(NormalsVertex, tcoords, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
    D3DDECL_END()};
// The same as kNormalsElements, plus a second coordinate set bound to texture coordinate index 1.
const D3DVERTEXELEMENT9 kTwoTCoordsElements[] = {
    QRN_ELEMENT(TwoTCoordsVertex, pos, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0),
    QRN_ELEMENT(TwoTCoordsVertex, normal, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0),
    QRN_ELEMENT(TwoTCoordsVertex, color, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0),
    QRN_ELEMENT(TwoTCoordsVertex, tcoords, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
    QRN_ELEMENT(TwoTCoordsVertex, tcoords2, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1),
    D3DDECL_END()};
// Tangent and binormal have no usage of their own here. They are passed as three-float texture
// coordinate sets 1 and 2, so shaders read them from those registers.
const D3DVERTEXELEMENT9 kTangentsElements[] = {
    QRN_ELEMENT(TangentsVertex, pos, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0),
    QRN_ELEMENT(TangentsVertex, normal, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0),
    QRN_ELEMENT(TangentsVertex, color, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0),
    QRN_ELEMENT(TangentsVertex, tcoords, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
    QRN_ELEMENT(TangentsVertex, tangent, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 1),
    QRN_ELEMENT(TangentsVertex, binormal, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 2),
    D3DDECL_END()};
#undef QRN_ELEMENT

// Maps an engine primitive code to the Direct3D primitive type that d3d::primitiveNumber gives for
// it.
D3DPRIMITIVETYPE primitiveOf(s32 primitiveType)
{
    return D3DPRIMITIVETYPE(d3d::primitiveNumber(primitiveType));
}
} // namespace

// Creates only the declarations that are still null, so calling it again keeps the existing ones.
// It stops at the first failure and keeps the entries that were already created. The array order
// must match setVertexType's index vertexType - VT_normals.
bool CD3D9Driver::createVertexDeclarations()
{
    const D3DVERTEXELEMENT9* elements[] = {kNormalsElements, kTwoTCoordsElements, kTangentsElements};
    for (int i = 0; i < 3; ++i)
        if (!vertexDeclarations[i] && FAILED(device->CreateVertexDeclaration(elements[i], &vertexDeclarations[i])))
            return false;
    return true;
}

// Caches the last applied type and skips redundant device calls. The two standard types use FVF
// codes and the other three use the declarations. An unknown type, or a failed device call, leaves
// lastVertexType unchanged, so a later call with the same type tries again.
void CD3D9Driver::setVertexType(s32 vertexType)
{
    if (vertexType == lastVertexType)
        return;
    HRESULT result;
    if (vertexType == VT_standard)
        result = device->SetFVF(kFvfStandard);
    else if (vertexType == VT_standard_2t)
        result = device->SetFVF(kFvfStandard2T);
    else if (vertexType >= VT_normals && vertexType <= VT_tangents)
        result = device->SetVertexDeclaration(vertexDeclarations[vertexType - VT_normals]);
    else
        return;
    if (FAILED(result))
    {
        log("Could not set vertex Shader.", 3);
        return;
    }
    lastVertexType = vertexType;
}

// The window and optional source rect are stored before any device check, because endScene hands
// them to Present.
bool CD3D9Driver::beginScene(bool clearBackBuffer, bool clearZ, Color color, void* window, const Recti* sourceRect)
{
    CNullVideoDriver::beginScene(clearBackBuffer, clearZ, color, window, sourceRect);
    presentWindow = static_cast<HWND>(window);
    hasPresentSourceRect = sourceRect != nullptr;
    if (sourceRect)
        presentSourceRect = RECT{sourceRect->left, sourceRect->top, sourceRect->right, sourceRect->bottom};
    if (!device)
        return false;

    // After a lost device, the cooperative level is tested, then once more after a 100 ms pause.
    // If the device is still lost, the frame is skipped by returning false. If it can be reset,
    // resetDevice runs first.
    if (deviceLost)
    {
        HRESULT cooperative = device->TestCooperativeLevel();
        if (cooperative == D3DERR_DEVICELOST)
        {
            Sleep(100);
            cooperative = device->TestCooperativeLevel();
            if (cooperative == D3DERR_DEVICELOST)
                return false;
        }
        if (cooperative == D3DERR_DEVICENOTRESET && !resetDevice())
            return false;
    }

    // When a stencil buffer exists, the stencil is cleared to 0 every frame, even if neither the
    // color nor the depth clear was asked for. A failed clear is only logged; a failed BeginScene
    // aborts the frame.
    DWORD flags = 0;
    if (clearBackBuffer)
        flags |= D3DCLEAR_TARGET;
    if (clearZ)
        flags |= D3DCLEAR_ZBUFFER;
    if (stencilBuffer)
        flags |= D3DCLEAR_STENCIL;
    if (FAILED(device->Clear(0, nullptr, flags, color.color, 1.0f, 0)))
        log("DIRECT3D9 clear failed.", 2);
    if (FAILED(device->BeginScene()))
    {
        log("DIRECT3D9 begin scene failed.", 2);
        return false;
    }
    return true;
}

// driverWasReset is cleared at every frame end, before the device check.
bool CD3D9Driver::endScene()
{
    CNullVideoDriver::endScene();
    driverWasReset = false;
    if (!device)
        return false;
    if (FAILED(device->EndScene()))
    {
        log("DIRECT3D9 end scene failed.", 2);
        return false;
    }
    // The back buffer is kept before Present: a copy of the front buffer may come back black.
    if (screenShotRequested)
    {
        // The request is consumed here. An older capture that nobody collected is dropped before
        // it is replaced.
        screenShotRequested = false;
        if (capturedFrame)
            capturedFrame->drop();
        capturedFrame = readBackBuffer();
    }
    // The stored rect is copied into a local so that Present gets a pointer to it only when
    // beginScene was given one.
    RECT source = presentSourceRect;
    const HRESULT result = device->Present(hasPresentSourceRect ? &source : nullptr, nullptr, presentWindow, nullptr);
    if (SUCCEEDED(result))
        return true;
    switch (result)
    {
    // Setting deviceLost makes the next beginScene test the cooperative level and reset the device
    // if it can.
    case D3DERR_DEVICELOST:
        deviceLost = true;
        log("Present failed: DIRECT3D9 device lost.", 2);
        break;
    case D3DERR_INVALIDCALL:
        log("Present failed: Invalid Call", 2);
        break;
    case D3DERR_DEVICEREMOVED:
        log("Present failed: Device removed.", 2);
        break;
    default:
        log("DIRECT3D9 present failed.", 2);
        break;
    }
    return false;
}

// Clears only depth, to the far value 1.0, and leaves color and stencil untouched.
void CD3D9Driver::clearZBuffer()
{
    if (device && FAILED(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0)))
        log("CD3D9Driver clearZBuffer() failed.", 2);
}

CMaterialRenderer* CD3D9Driver::rendererOfType(s32 type) const
{
    // Entries without a renderer (the built-in types this driver does not draw) are skipped.
    return type < 0 ? nullptr : getMaterialRenderer(u32(type));
}

// Entering 3D from any other mode puts back the stored world, view and projection, because 2D,
// stencil and shadow modes overwrite them. It also disables the stencil and forces applyMaterial
// to re-send every material state.
bool CD3D9Driver::setRenderStates3D()
{
    if (!device)
        return false;
    if (renderMode != RM_3d)
    {
        device->SetTransform(D3DTS_VIEW, &asD3D(transforms[TS_view]));
        device->SetTransform(D3DTS_WORLD, &asD3D(transforms[TS_world]));
        device->SetTransform(D3DTS_PROJECTION, &asD3D(transforms[TS_projection]));
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        resetRenderStates = true;
    }
    applyMaterial();
    renderMode = RM_3d;
    immediate2D = false;
    CMaterialRenderer* renderer = rendererOfType(material.type);
    // With no renderer for the material type, the draw goes ahead with whatever states are set.
    return renderer ? renderer->onRender(this, lastVertexType) : true;
}

// applyMaterial does nothing when the material equals the last one applied and no full reset is
// pending. The renderer receives the previous material and the reset flag, so it can send only the
// states that changed.
void CD3D9Driver::applyMaterial()
{
    if (!resetRenderStates && material == lastMaterial)
        return;
    // The previous type's renderer undoes its own states whenever the type changes, in 2D as in 3D.
    if (lastMaterial.type != material.type)
        if (CMaterialRenderer* previous = rendererOfType(lastMaterial.type))
            previous->onUnsetMaterial();
    if (CMaterialRenderer* renderer = rendererOfType(material.type))
        renderer->onSetMaterial(material, lastMaterial, resetRenderStates, this);
    lastMaterial = material;
    resetRenderStates = false;
}

bool CD3D9Driver::set3DRenderMode()
{
    return setRenderStates3D();
}

// This is the batched 2D path. Vertex lists drawn in 2D and the untextured helpers go through it,
// and so does the material's renderer. Coming from immediate 2D counts as a mode change, because
// setRenderStates2D's states replaced the material's.
bool CD3D9Driver::set2DRenderMode()
{
    if (!device)
        return false;
    if (renderMode != RM_2d || immediate2D)
    {
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        resetRenderStates = true;
        transformChanged = true;
        renderMode = RM_2d;
        immediate2D = false;
    }
    // View becomes identity and projection comes from the current target size, so 2D vertices are
    // given in pixels. The world transform is left as it is.
    if (transformChanged)
    {
        device->SetTransform(D3DTS_VIEW, &asD3D(Matrix4::identity()));
        const Dimension2D<s32>& size = getCurrentRenderTargetSize();
        const Matrix4 projection = d3d::projection2D(size.width, size.height);
        device->SetTransform(D3DTS_PROJECTION, &asD3D(projection));
        transformChanged = false;
    }
    applyMaterial();
    CMaterialRenderer* renderer = rendererOfType(material.type);
    return renderer ? renderer->onRender(this, lastVertexType) : true;
}

// The matrix is stored even without a device, so the 3D and shadow modes can replay it later.
// Setting transformChanged makes the next 2D, stencil-fill or shadow setup rebuild its own
// transforms over this one.
void CD3D9Driver::setTransform(s32 state, const Matrix4& matrix)
{
    if (state < 0 || state >= TransformationStateCount)
        return;
    transformChanged = true;
    transforms[state] = matrix;
    if (!device)
        return;
    switch (state)
    {
    case TS_view:
        device->SetTransform(D3DTS_VIEW, &asD3D(matrix));
        break;
    case TS_world:
        device->SetTransform(D3DTS_WORLD, &asD3D(matrix));
        break;
    case TS_projection:
        device->SetTransform(D3DTS_PROJECTION, &asD3D(matrix));
        break;
    // Any other valid state is a texture stage counted from TS_texture_0. That stage gets
    // two-component texture transforms, which setActiveTexture switches off again when the stage
    // is unbound.
    default:
    {
        const DWORD stage = DWORD(state - TS_texture_0);
        device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        device->SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage),
                             &asD3D(matrix.isIdentity() ? Matrix4::identity() : matrix));
        break;
    }
    }
}

// Only the textures are bound now. The material's states reach the device on the next draw,
// through applyMaterial. Stages beyond the used layer count keep their earlier textures, and a
// layer without a texture unbinds its stage.
void CD3D9Driver::setMaterial(const Material& newMaterial)
{
    material = newMaterial;
    for (u32 i = 0; i < material.getUsedLayerCount() && i < MaterialMaxTextures; ++i)
        setActiveTexture(i, material.layers[i].texture ? material.layers[i].texture->getTexture() : nullptr);
}

// The same pointer, including null twice, returns true at once. Foreign textures are refused
// before the cache changes. The cache is updated even without a device.
bool CD3D9Driver::setActiveTexture(u32 stage, ITexture* texture)
{
    if (stage >= MaterialMaxTextures)
        return false;
    if (currentTexture[stage] == texture)
        return true;
    if (texture && texture->getDriverType() != VDT_direct3d9)
    {
        log("Fatal Error: Tried to set a texture not owned by this driver.", 3);
        return false;
    }
    currentTexture[stage] = texture;
    if (!device)
        return true;
    if (!texture)
    {
        device->SetTexture(stage, nullptr);
        device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
    else
        device->SetTexture(stage, static_cast<CD3D9Texture*>(texture)->getD3DTexture());
    return true;
}

void CD3D9Driver::drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                          u32 primitiveCount, s32 vertexType, s32 indexType, s32 primitiveType)
{
    // The count is checked and the base class is called before the arguments are validated. This
    // method then draws only types 0 to PT_triangles or PT_point_sprites, and vertex types
    // VT_standard to VT_tangents.
    if (!checkPrimitiveCount(primitiveCount))
        return;
    CNullVideoDriver::drawVertexPrimitiveList(vertices, vertexCount, indices, primitiveCount, vertexType, indexType,
                                              primitiveType);
    if (!vertices || vertexCount == 0 || primitiveCount == 0 || !device)
        return;
    if (primitiveType < 0 || (primitiveType > PT_triangles && primitiveType != PT_point_sprites))
        return;
    if (vertexType < VT_standard || vertexType > VT_tangents)
        return;
    // The vertex type is set before the render mode, so the renderer's onRender receives the type
    // of this draw.
    setVertexType(vertexType);
    const UINT stride = getVertexSize(vertexType);
    // Drawing happens only in 2D or 3D mode. In RM_none, stencil-fill or shadow mode, nothing is
    // drawn.
    bool ready = false;
    if (renderMode == RM_2d)
        ready = set2DRenderMode();
    else if (renderMode == RM_3d)
        ready = setRenderStates3D();
    if (!ready)
        return;

    // Any index type other than IT_32bit is read as 16-bit.
    const D3DFORMAT indexFormat = indexType == IT_32bit ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
    const D3DPRIMITIVETYPE primitive = primitiveOf(primitiveType);
    // Points and point sprites take the point states from d3d::pointStates for the material
    // thickness, and the end states afterwards. primitiveCount is the number of points.
    if (primitiveType == PT_points || primitiveType == PT_point_sprites)
    {
        const bool sprites = primitiveType == PT_point_sprites;
        for (const d3d::RenderState& state : d3d::pointStates(sprites, material.thickness))
            device->SetRenderState(D3DRENDERSTATETYPE(state.state), state.value);
        if (indices)
            device->DrawIndexedPrimitiveUP(D3DPT_POINTLIST, 0, vertexCount, primitiveCount, indices, indexFormat,
                                           vertices, stride);
        else
            device->DrawPrimitiveUP(D3DPT_POINTLIST, primitiveCount, vertices, stride);
        for (const d3d::RenderState& state : d3d::pointEndStates(sprites))
            device->SetRenderState(D3DRENDERSTATETYPE(state.state), state.value);
        return;
    }

    // A loop is a strip of one segment fewer, closed by one segment back to its first vertex.
    const UINT count = primitiveType == PT_line_loop ? primitiveCount - 1 : primitiveCount;
    if (count > 0)
    {
        if (indices)
            device->DrawIndexedPrimitiveUP(primitive, 0, vertexCount, count, indices, indexFormat, vertices, stride);
        else
            device->DrawPrimitiveUP(primitive, count, vertices, stride);
    }
    if (primitiveType == PT_line_loop)
    {
        // The closing segment joins the loop's own last and first vertices: with indices, the indexed ones.
        u32 closing[2];
        d3d::lineLoopClosing(indices, indexFormat == D3DFMT_INDEX32, primitiveCount, closing);
        // Two 16-bit indices are used when both fit. A pair such as {70000, 0} needs 32-bit
        // indices.
        const u32 last = closing[0] > closing[1] ? closing[0] : closing[1];
        if (last < 65536)
        {
            const u16 pair[2] = {u16(closing[0]), u16(closing[1])};
            device->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, vertexCount, 1, pair, D3DFMT_INDEX16, vertices, stride);
        }
        else
            device->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, vertexCount, 1, closing, D3DFMT_INDEX32, vertices,
                                           stride);
    }
}

// This is the immediate 2D path for images. All three transforms become identity, so the quad
// positions computed by the d3d helpers pass through unchanged. The base states are replayed only
// when entering this path or after a transform change. The blend states from the arguments are
// sent on every call.
void CD3D9Driver::setRenderStates2D(bool alpha, bool texture, bool alphaChannel)
{
    if (!device)
        return;
    if (renderMode != RM_2d || !immediate2D || transformChanged)
    {
        const D3DMATRIX& identity = asD3D(Matrix4::identity());
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_PROJECTION, &identity);
        d3d::StateCommands states;
        d3d::immediate2DBaseStates(false, states);
        replayStates(states);
        // The material's renderer leaves, from 3D as from the quad batch's 2D: its states are overwritten.
        if (renderMode != RM_none && !immediate2D)
            if (CMaterialRenderer* renderer = rendererOfType(lastMaterial.type))
                renderer->onUnsetMaterial();
        transformChanged = false;
        renderMode = RM_2d;
        immediate2D = true;
    }

    d3d::StateCommands states;
    d3d::immediate2DStates(alpha, texture, alphaChannel, false, states);
    replayStates(states);
}

void CD3D9Driver::draw2DImage(ITexture* texture, const Position2D<s32>& position, const Recti& source,
                              const Recti* clip, Color color, bool useAlphaChannel)
{
    // A source rect with right < left or bottom < top draws nothing.
    if (!texture || !device || source.right < source.left || source.bottom < source.top)
        return;
    if (!setActiveTexture(0, texture))
        return;
    const Dimension2D<s32>& target = getCurrentRenderTargetSize();
    // Half the target in floats: an integer half shifts odd-sized targets by half a pixel.
    NormalsVertex vertices[4];
    // imageQuad returning false means nothing of the image is left to draw, and the call ends.
    if (!d3d::imageQuad(position, source, clip, target, f32(target.width) * 0.5f, f32(target.height) * 0.5f,
                        textureSpan(*texture), color, vertices))
        return;
    // Blending is requested when the tint is not fully opaque, for example an alpha of 128.
    setRenderStates2D(color.getAlpha() < 255, true, useAlphaChannel);
    // The four corners become two triangles, 0-1-2 and 0-2-3.
    static const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    setVertexType(VT_normals);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, vertices,
                                   sizeof(NormalsVertex));
}

void CD3D9Driver::draw2DImageScaled(ITexture* texture, const Recti& destination, const Recti& source,
                                    const Recti* clip, const Color* colors, bool useAlphaChannel)
{
    if (!texture || !device)
        return;
    // Without per-corner colors, all corners are opaque white, so blending then depends only on
    // useAlphaChannel.
    static const Color white[4] = {Color(0xFFFFFFFF), Color(0xFFFFFFFF), Color(0xFFFFFFFF), Color(0xFFFFFFFF)};
    const Color* given = colors ? colors : white;
    // One corner below 255 is enough to enable blending for the whole quad.
    const bool alpha = given[0].getAlpha() < 255 || given[1].getAlpha() < 255 || given[2].getAlpha() < 255 ||
                       given[3].getAlpha() < 255;
    NormalsVertex vertices[4];
    d3d::scaledImageQuad(destination, source, getCurrentRenderTargetSize(), textureSpan(*texture), given,
                         vertices);
    setRenderStates2D(alpha, true, useAlphaChannel);
    if (!setActiveTexture(0, texture))
        return;
    static const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    setVertexType(VT_normals);
    // A clip turns the scissor test on for this draw only. The scissor test is switched off again
    // afterwards, and the scissor rect keeps the clip's values.
    if (clip)
    {
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
        const RECT scissor{clip->left, clip->top, clip->right, clip->bottom};
        device->SetScissorRect(&scissor);
    }
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, vertices,
                                   sizeof(NormalsVertex));
    if (clip)
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
}

// Stage 0 is unbound so that untextured 2D draws don't sample a leftover texture. VT_standard is
// set before set2DRenderMode, so the renderer sees it.
bool CD3D9Driver::beginUntextured2D()
{
    if (!device)
        return false;
    if (currentTexture[0])
        setActiveTexture(0, nullptr);
    setVertexType(VT_standard);
    return set2DRenderMode();
}

void CD3D9Driver::draw2DRectangle(const Recti& rect, Color upperLeft, Color upperRight, Color lowerLeft,
                                  Color lowerRight, const Recti* clip)
{
    StandardVertex vertices[4];
    // The corners are computed before any device check. A false result from rectangleCorners, or a
    // failed 2D setup, draws nothing.
    if (!d3d::rectangleCorners(rect, clip, upperLeft, upperRight, lowerLeft, lowerRight, vertices) ||
        !beginUntextured2D())
        return;
    static const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, vertices,
                                   sizeof(StandardVertex));
}

void CD3D9Driver::draw2DLine(const Position2D<s32>& start, const Position2D<s32>& end, Color color)
{
    if (!beginUntextured2D())
        return;
    // The positions are in pixels and the texture coordinates are unused. set2DRenderMode's
    // projection maps them to the target.
    const StandardVertex vertices[2] = {{Vector3(f32(start.x), f32(start.y), 0), color, Vector2(0, 0)},
                                        {Vector3(f32(end.x), f32(end.y), 0), color, Vector2(0, 0)}};
    device->DrawPrimitiveUP(D3DPT_LINELIST, 1, vertices, sizeof(StandardVertex));
}

void CD3D9Driver::drawPixel(u32 x, u32 y, Color color)
{
    const Dimension2D<s32>& target = getCurrentRenderTargetSize();
    // Coordinates greater than the target's width or height are dropped.
    if (x > u32(target.width) || y > u32(target.height))
        return;
    if (!beginUntextured2D())
        return;
    const StandardVertex vertex{Vector3(f32(x), f32(y), 0), color, Vector2(0, 0)};
    device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &vertex, sizeof(StandardVertex));
}

// The viewport is clipped to the screen and stored even without a device. A clipped area of zero
// width or height is logged and never reaches SetViewport. Depth always spans 0 to 1.
void CD3D9Driver::setViewPort(const Recti& area)
{
    const Recti clipped = d3d::viewPortOnScreen(area, screenSize);
    viewPort = clipped;
    if (!device)
        return;
    const D3DVIEWPORT9 port{DWORD(clipped.left), DWORD(clipped.top), DWORD(clipped.right - clipped.left),
                            DWORD(clipped.bottom - clipped.top), 0.0f, 1.0f};
    if (port.Width == 0 || port.Height == 0 || FAILED(device->SetViewport(&port)))
        log("Failed setting the viewport.", 2);
}

bool CD3D9Driver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZ, Color color)
{
    if (!device)
        return false;
    bool result = true;
    // A texture target must belong to this driver, be a render target, and be no larger than
    // creationSize in either dimension.
    if (texture)
    {
        if (texture->getDriverType() != VDT_direct3d9)
        {
            log("Fatal Error: Tried to set a texture not owned by this driver.", 3);
            return false;
        }
        if (!texture->isRenderTarget())
        {
            log("Fatal Error: Tried to set a non render target texture as render target.", 3);
            return false;
        }
        // The depth buffer is the one made with the device: a larger target would outgrow it.
        const Dimension2D<u32>& size = texture->getSize();
        // The s64 casts keep the comparison signed. Example: a 1024x1024 target with an 800x600
        // creationSize is refused.
        if (s64(size.width) > creationSize.width || s64(size.height) > creationSize.height)
        {
            log("Error: Tried to set a render target texture which is bigger than the screen.", 3);
            return false;
        }
        // The back buffer is saved only on the first switch away from it. After several texture
        // targets in a row, a null texture returns straight to the back buffer. GetRenderTarget
        // adds a reference, which the restore branch releases.
        if (!savedBackBuffer && FAILED(device->GetRenderTarget(0, &savedBackBuffer)))
        {
            savedBackBuffer = nullptr;
            log("Could not get previous render target.", 3);
            return false;
        }
        IDirect3DSurface9* surface = static_cast<CD3D9Texture*>(texture)->getTargetSurface();
        if (!surface || FAILED(device->SetRenderTarget(0, surface)))
        {
            log("Error: Could not set render target.", 3);
            return false;
        }
        renderTargetSize = Dimension2D<s32>(s32(size.width), s32(size.height));
    }
    else if (savedBackBuffer)
    {
        if (FAILED(device->SetRenderTarget(0, savedBackBuffer)))
        {
            log("Error: Could not set back to previous render target.", 3);
            result = false;
        }
        renderTargetSize = Dimension2D<s32>(0, 0);
        savedBackBuffer->Release();
        savedBackBuffer = nullptr;
    }
    // The 2D projection follows the target's size.
    transformChanged = true;
    // The clear applies to whichever target is now current and never touches the stencil. It runs
    // even when the switch failed.
    if (clearBackBuffer || clearZ)
    {
        DWORD flags = 0;
        if (clearBackBuffer)
            flags |= D3DCLEAR_TARGET;
        if (clearZ)
            flags |= D3DCLEAR_ZBUFFER;
        device->Clear(0, nullptr, flags, color.color, 1.0f, 0);
    }
    return result;
}

// The base class keeps the fog settings. The device gets the render states built by
// d3d::fogStates.
void CD3D9Driver::setFog(Color color, bool linear, f32 start, f32 end, f32 density, bool perPixel, bool range)
{
    CNullVideoDriver::setFog(color, linear, start, end, density, perPixel, range);
    if (!device)
        return;
    for (const d3d::RenderState& state : d3d::fogStates(color.color, linear, start, end, density, perPixel, range))
        device->SetRenderState(D3DRENDERSTATETYPE(state.state), state.value);
}

// The color is stored only when a device exists, and is sent packed as ARGB.
void CD3D9Driver::setAmbientLight(const ColorF& color)
{
    if (!device)
        return;
    ambientLight = color;
    device->SetRenderState(D3DRS_AMBIENT, color.toArgb());
}

// Returns the device light index, which counts up from 0, or -1. A light that d3d::toLightRecord
// rejects never reaches the base class.
s32 CD3D9Driver::addDynamicLight(const Light& light)
{
    d3d::LightRecord record;
    if (!d3d::toLightRecord(light, maxLightDistance, &record))
        return -1;
    CNullVideoDriver::addDynamicLight(light);
    if (!device)
        return -1;
    // The memcpy relies on LightRecord mirroring D3DLIGHT9. Only its size and the offset of phi
    // are checked.
    static_assert(sizeof(record) == sizeof(D3DLIGHT9) && offsetof(D3DLIGHT9, Phi) == offsetof(d3d::LightRecord, phi));
    D3DLIGHT9 deviceLight;
    std::memcpy(&deviceLight, &record, sizeof deviceLight);
    // The index is advanced before SetLight, so a failed SetLight still takes up that index.
    ++lastSetLight;
    if (device->SetLight(DWORD(lastSetLight), &deviceLight) != D3D_OK)
        return -1;
    device->LightEnable(DWORD(lastSetLight), TRUE);
    return lastSetLight;
}

// Disables every index from 0 to lastSetLight. The reset to -1 makes the next added light index 0.
void CD3D9Driver::deleteAllDynamicLights()
{
    if (device)
        for (s32 i = 0; i <= lastSetLight; ++i)
            device->LightEnable(DWORD(i), FALSE);
    lastSetLight = -1;
    CNullVideoDriver::deleteAllDynamicLights();
}

// Indices that were never added are ignored.
void CD3D9Driver::turnLightOn(s32 index, bool on)
{
    if (device && index >= 0 && index <= lastSetLight)
        device->LightEnable(DWORD(index), on);
}

// The coefficients come from the plane and the world transform current at this call. Changing the
// world later does not move the plane. Disabling leaves the stored plane as it was and only clears
// its enable bit.
bool CD3D9Driver::setClipPlane(u32 index, const ClipPlane& plane, bool enable)
{
    if (!device || index >= maxUserClipPlanes)
        return false;
    if (enable)
    {
        f32 coefficients[4];
        d3d::worldClipPlane(transforms[TS_world], plane, coefficients);
        device->SetClipPlane(index, coefficients);
    }
    enableClipPlane(index, enable);
    return true;
}

// This is a read-modify-write of the enable bitmask. Example: index 2 sets or clears 0x4 and keeps
// the other planes' bits. If the read fails, mask starts at 0.
void CD3D9Driver::enableClipPlane(u32 index, bool enable)
{
    if (!device || index >= maxUserClipPlanes)
        return;
    DWORD mask = 0;
    device->GetRenderState(D3DRS_CLIPPLANEENABLE, &mask);
    if (enable)
        mask |= 1u << index;
    else
        mask &= ~(1u << index);
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, mask);
}

// The base class keeps the rect as given. The device gets each coordinate clamped to 0, so (-10,
// 5, 100, 50) becomes (0, 5, 100, 50).
void CD3D9Driver::setScissorRect(const Recti& rect)
{
    CNullVideoDriver::setScissorRect(rect);
    if (!device)
        return;
    const RECT area{std::max(rect.left, 0), std::max(rect.top, 0), std::max(rect.right, 0), std::max(rect.bottom, 0)};
    device->SetScissorRect(&area);
}

void CD3D9Driver::enableScissor(bool enable)
{
    CNullVideoDriver::enableScissor(enable);
    if (device)
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, enable);
}

// Entering shadow mode, or a transform change, puts back the 3D transforms, unbinds all textures
// and switches to position-only vertices. lastVertexType -1 makes the next setVertexType reapply
// its format. The material's renderer is unset only when leaving 3D.
void CD3D9Driver::setRenderStatesStencilShadow(bool zFail)
{
    if (!device)
        return;
    if ((renderMode != RM_shadow_zfail && renderMode != RM_shadow_zpass) || transformChanged)
    {
        device->SetTransform(D3DTS_VIEW, &asD3D(transforms[TS_view]));
        device->SetTransform(D3DTS_WORLD, &asD3D(transforms[TS_world]));
        device->SetTransform(D3DTS_PROJECTION, &asD3D(transforms[TS_projection]));
        transformChanged = false;
        for (u32 stage = 0; stage < MaterialMaxTextures; ++stage)
            if (currentTexture[stage])
                setActiveTexture(stage, nullptr);
        device->SetFVF(D3DFVF_XYZ);
        lastVertexType = -1;
        d3d::StateCommands states;
        d3d::shadowVolumeBaseStates(states);
        replayStates(states);
        if (renderMode == RM_3d)
            if (CMaterialRenderer* renderer = rendererOfType(material.type))
                renderer->onUnsetMaterial();
    }
    // The method states are replayed on first entry and whenever the method switches between
    // z-fail and z-pass.
    if (renderMode != (zFail ? RM_shadow_zfail : RM_shadow_zpass))
    {
        d3d::StateCommands states;
        d3d::shadowVolumeMethodStates(zFail, states);
        replayStates(states);
    }
    renderMode = zFail ? RM_shadow_zfail : RM_shadow_zpass;
    immediate2D = false;
}

void CD3D9Driver::drawStencilShadowVolume(const Vector3* triangles, s32 vertexCount, bool zFail)
{
    if (!device || !stencilBuffer || !triangles || vertexCount <= 0)
        return;
    setRenderStatesStencilShadow(zFail);
    // Only whole triangles are drawn. Example: 10 vertices give 3 triangles, and the last vertex
    // is ignored.
    const UINT count = UINT(vertexCount / 3);
    if (count == 0)
        return;
    // The same triangles are drawn twice, each pass with the states that
    // d3d::shadowVolumeDrawStates gives for it.
    for (bool first : {true, false})
    {
        d3d::StateCommands states;
        d3d::shadowVolumeDrawStates(zFail, first, states);
        replayStates(states);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, count, triangles, sizeof(Vector3));
    }
}

// The transforms become identity, so the fill quad's corners at -1 and 1 cover the whole viewport.
// The fill states are replayed only on entry or after a transform change.
void CD3D9Driver::setRenderStatesStencilFill(bool alpha)
{
    if (!device)
        return;
    if (renderMode != RM_stencil_fill || transformChanged)
    {
        const D3DMATRIX& identity = asD3D(Matrix4::identity());
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_PROJECTION, &identity);
        transformChanged = false;
        d3d::StateCommands states;
        d3d::shadowFillStates(alpha, states);
        replayStates(states);
    }
    renderMode = RM_stencil_fill;
    immediate2D = false;
}

void CD3D9Driver::drawStencilShadow(bool clearStencilBuffer, Color leftUp, Color rightUp, Color leftDown,
                                    Color rightDown)
{
    if (!device || !stencilBuffer)
        return;
    // Blending is requested when any corner is below full alpha.
    setRenderStatesStencilFill(leftUp.getAlpha() < 255 || rightUp.getAlpha() < 255 || leftDown.getAlpha() < 255 ||
                               rightDown.getAlpha() < 255);
    if (currentTexture[0])
        setActiveTexture(0, nullptr);
    setVertexType(VT_normals);
    const Vector3 normal(0, 0, 0);
    // The corners are upper left, upper right, lower left and lower right, in that order. That is
    // why the indices are 0-1-2 and 1-3-2 rather than the 0-2-3 of the other quads.
    const NormalsVertex vertices[4] = {{Vector3(-1, 1, 0), leftUp, Vector2(0, 0), normal},
                                       {Vector3(1, 1, 0), rightUp, Vector2(0, 0), normal},
                                       {Vector3(-1, -1, 0), leftDown, Vector2(0, 0), normal},
                                       {Vector3(1, -1, 0), rightDown, Vector2(0, 0), normal}};
    static const u16 indices[6] = {0, 1, 2, 1, 3, 2};
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, vertices,
                                   sizeof(NormalsVertex));
    // Clearing the stencil here lets the next set of shadow volumes start from 0.
    if (clearStencilBuffer)
        device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
}

// Reads render target 0, which is a texture while one is set. Only X8R8G8B8 and A8R8G8B8 surfaces
// are read; other formats give null. The data is copied into a system-memory surface with
// GetRenderTargetData, and that copy is locked. Both surfaces are released on every path.
CSoftwareImage* CD3D9Driver::readBackBuffer()
{
    if (!device)
        return nullptr;
    IDirect3DSurface9* target = nullptr;
    if (FAILED(device->GetRenderTarget(0, &target)) || !target)
        return nullptr;
    D3DSURFACE_DESC desc{};
    IDirect3DSurface9* copy = nullptr;
    CSoftwareImage* image = nullptr;
    if (SUCCEEDED(target->GetDesc(&desc)) &&
        (desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8) &&
        SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(target, copy)))
    {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        {
            // The last argument is true here, where readFrontBuffer passes its computed opaque
            // flag.
            image = d3d::imageFromRows(static_cast<const u8*>(locked.pBits), locked.Pitch, desc.Width, desc.Height,
                                       true);
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    target->Release();
    return image;
}

// The caller takes over the frame endScene captured, and the member is cleared so it isn't dropped
// again. Without a capture, the front buffer is read instead.
CSoftwareImage* CD3D9Driver::createScreenShot()
{
    CSoftwareImage* image = capturedFrame;
    capturedFrame = nullptr;
    return image ? image : readFrontBuffer();
}

CSoftwareImage* CD3D9Driver::readFrontBuffer()
{
    if (!device)
        return nullptr;
    D3DDISPLAYMODE mode{};
    if (FAILED(device->GetDisplayMode(0, &mode)))
        return nullptr;
    IDirect3DSurface9* surface = nullptr;
    // GetFrontBufferData needs an A8R8G8B8 surface the size of the display mode, in system memory
    // or scratch.
    if (FAILED(device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &surface,
                                                   nullptr)) ||
        !surface)
        return nullptr;
    if (FAILED(device->GetFrontBufferData(0, surface)))
    {
        surface->Release();
        return nullptr;
    }
    // The front buffer holds the whole desktop: the window's client area is cut out of it, as far as
    // it lies on the desktop.
    s32 area[4];
    D3DLOCKED_RECT locked{};
    if (!d3d::clientAreaOnDesktop(exposedData.data[4], screenSize, mode.Width, mode.Height, area))
    {
        surface->Release();
        return nullptr;
    }
    // Only the client area cut out in area (left, top, right, bottom) is locked. The image is that
    // area's width and height.
    const RECT rect{area[0], area[1], area[2], area[3]};
    if (FAILED(surface->LockRect(&locked, &rect, D3DLOCK_READONLY)))
    {
        surface->Release();
        return nullptr;
    }
    // A display without alpha may leave it at anything: such pixels are opaque.
    const bool opaque = mode.Format == D3DFMT_X8R8G8B8 && (*static_cast<const u32*>(locked.pBits) >> 24) != 0xFF;
    CSoftwareImage* image = d3d::imageFromRows(static_cast<const u8*>(locked.pBits), locked.Pitch,
                                               u32(area[2] - area[0]), u32(area[3] - area[1]), opaque);
    surface->UnlockRect();
    surface->Release();
    return image;
}

void CD3D9Driver::draw3DLine(const Vector3& start, const Vector3& end, Color color)
{
    if (!device)
        return;
    // VT_normals is set before the 3D states, so the renderer's onRender sees it. The line has a
    // zero normal and unused texture coordinates.
    setVertexType(VT_normals);
    if (!setRenderStates3D())
        return;
    const Vector3 normal(0, 0, 0);
    const NormalsVertex vertices[2] = {{start, color, Vector2(0, 0), normal}, {end, color, Vector2(0, 0), normal}};
    device->DrawPrimitiveUP(D3DPT_LINELIST, 1, vertices, sizeof(NormalsVertex));
}
