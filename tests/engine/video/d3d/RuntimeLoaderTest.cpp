#include "engine/video/d3d/RuntimeLoader.h"

#include <gtest/gtest.h>

TEST(RuntimeLoaderTest, FindsTheRuntimeAndTellsAMissingLibraryFromAMissingEntry)
{
    void* address = nullptr;
    EXPECT_EQ(d3d::findRuntimeEntry("d3d9.dll", "Direct3DCreate9", &address), d3d::LookupResult::Found);
    EXPECT_NE(address, nullptr);
    EXPECT_EQ(d3d::findRuntimeEntry("d3d9.dll", "NoSuchEntry", &address), d3d::LookupResult::NoEntry);
    EXPECT_EQ(address, nullptr);
    EXPECT_EQ(d3d::findRuntimeEntry("no_such_library.dll", "Direct3DCreate9", &address),
              d3d::LookupResult::NoLibrary);
    EXPECT_NE(d3d::findD3DX9Function("D3DXAssembleShader"), nullptr);
}
