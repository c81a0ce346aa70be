/*
 * Checks the library lookup against Wine's real runtime. systemRuntimeLookup must tell a found
 * entry, a missing entry in a present library and a missing library apart. findD3DX9Function must
 * resolve shader helper functions and log each failure once. The second test uses reset() and the
 * hideD3DX switch to make the helper library vanish between lookups.
 */
#include "D3D9TestRuntime.h"

#include "engine/core/Logger.h"
#include "engine/video/d3d/RuntimeLoader.h"

#include <gtest/gtest.h>

TEST(RuntimeLoaderTest, FindsTheRuntimeAndTellsAMissingLibraryFromAMissingEntry)
{
    void* address = nullptr;
    EXPECT_EQ(d3d::systemRuntimeLookup("d3d9.dll", "Direct3DCreate9", &address), d3d::LookupResult::Found);
    EXPECT_NE(address, nullptr);
    EXPECT_EQ(d3d::systemRuntimeLookup("d3d9.dll", "NoSuchEntry", &address), d3d::LookupResult::NoEntry);
    // A failed lookup sets address back to null, even after the earlier success.
    EXPECT_EQ(address, nullptr);
    EXPECT_EQ(d3d::systemRuntimeLookup("no_such_library.dll", "Direct3DCreate9", &address),
              d3d::LookupResult::NoLibrary);
}

TEST(RuntimeLoaderTest, ShaderHelperFunctionsAreFoundOrTheirAbsenceLoggedOnce)
{
    d3dtest::reset();
    CLogCapture logged;
    EXPECT_NE(d3d::findD3DX9Function("D3DXAssembleShader"), nullptr);
    EXPECT_EQ(d3d::findD3DX9Function("NoSuchFunction"), nullptr);
    // The repeated failure must not log a second time.
    EXPECT_EQ(d3d::findD3DX9Function("NoSuchFunction"), nullptr);
    EXPECT_EQ(d3dtest::countOf(logged.getText(),
                               "Could not load shader function NoSuchFunction from dll, shaders disabled: d3dx9_30.dll"),
              1u)
        << logged.getText();

    // Found once, the function stays found; a new lookup forgets it.
    d3dtest::runtime().hideD3DX = true;
    EXPECT_NE(d3d::findD3DX9Function("D3DXAssembleShader"), nullptr);
    d3dtest::reset();
    d3dtest::runtime().hideD3DX = true;
    EXPECT_EQ(d3d::findD3DX9Function("D3DXCompileShader"), nullptr);
    EXPECT_TRUE(logged.contains("Could not load shader function D3DXCompileShader from dll, shaders disabled: d3dx9_30.dll"));
    d3dtest::reset();
}
