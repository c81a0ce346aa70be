// Collects named pictures, trims their transparent borders (kept as the frame's margins), packs them
// on power-of-two pages and writes the pages with the atlas description that names every frame.
#pragma once

#include "tools/kitgen/Canvas.h"
#include "tools/kitgen/KitOutput.h"

#include <string>
#include <vector>

class AtlasBuilder
{
public:
    // name: the description "atlases/<name>.xml" and its pages "atlases/<name>_<n>.png".
    // framePrefix: put before every frame name, so that frames are named from the asset root.
    AtlasBuilder(std::string name, std::string framePrefix, int maxPageSize = 1024);

    // Returns the frame's full name.
    std::string add(const std::string& frame, const Canvas& picture);
    const std::string& getName() const { return name; }
    const std::string& getFramePrefix() const { return prefix; }

    bool write(KitOutput& out) const;
    // Every frame in its untrimmed size on a neutral background, enlarged by scale: for looking at the
    // art, not part of the kit.
    Canvas contactSheet(int scale, int width) const;

private:
    struct Frame
    {
        std::string name;
        Canvas picture;
        int left = 0, top = 0, right = 0, bottom = 0;
    };

    std::string name;
    std::string prefix;
    int maxPage;
    std::vector<Frame> frames;
};
