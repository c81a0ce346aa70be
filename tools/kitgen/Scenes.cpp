#include "tools/kitgen/Scenes.h"

#include "tools/kitgen/SceneText.h"

namespace
{
const std::string kCaptionFont = "../fonts/Caption.qfnt";

// One of the two logo holders: a coloured background and the logo picture over it.
SceneNodeText logoHolder(const std::string& name, double z, const std::vector<NodeState>& states)
{
    SceneNodeText holder("BaseNode", name);
    holder.position(0, 0, z).bounds(1024, 768).tint(0x00FFFFFF);
    for (const NodeState& s : states)
        holder.state(s);
    // The background starts transparent: the first swap copies it into the other holder.
    holder.child(rectangle("Bg", 0, 0, 0, 1024, 768, 0xFFFFFFFF, 0).tint(0x00FFFFFF));
    holder.child(sprite("Logo", "", 0, 0, 1));
    return holder;
}
} // namespace

void makeStartupScenes(KitOutput& out)
{
    // The logos: holder 1 fades the previous logo out while holder 2, above it, fades the next one in.
    SceneNodeText logos("GLogosScene", "LogosScene");
    logos.bounds(1024, 768);
    SceneNodeText logoStage("BaseNode", "Scene");
    logoStage.bounds(1024, 768);
    logoStage.child(rectangle("Backdrop", 0, 0, 0, 1024, 768, 0xFF000000, 0));
    logoStage.child(logoHolder("Logo1", 10, {{"Swap", {fade(0xFFFFFFFF, 0x00FFFFFF, 600)}}}));
    logoStage.child(logoHolder("Logo2", 20,
                               {{"Swap", {fade(0x00FFFFFF, 0xFFFFFFFF, 600)}},
                                {"Swap0", {fade(0x00FFFFFF, 0xFFFFFFFF, 900)}}}));
    logos.child(logoStage);
    out.addText("scenes/LogosScene.qscn", logos.document());

    // The loading screen: a picture, a parchment plaque with the caption and the growing bar.
    SceneNodeText intro("GIntroScene", "IntroScene");
    intro.bounds(1024, 768);
    SceneNodeText introStage("BaseNode", "Scene");
    introStage.bounds(1024, 768);
    introStage.state({"NavToFirst", {fade(0x00FFFFFF, 0xFFFFFFFF, 300)}});
    introStage.state({"NavTo", {fade(0x00FFFFFF, 0xFFFFFFFF, 200)}});
    SceneNodeText background = sprite("Bg", "Loading/Meadow.png", 0, 0, 0);
    background.bounds(1024, 768).prop("int", "ImageStretchX", "1").prop("int", "ImageStretchY", "1");
    introStage.child(background);
    introStage.child(nineGrid("Plaque", "Loading/Panel.png", 232, 628, 10, 560, 116, vec2(26, 26), vec2(26, 30)));
    introStage.child(text("Caption", kCaptionFont, "%Loading%", 262, 646, 20, 500, 40, 2, 2, 0xFF4A3520));
    introStage.child(nineGrid("ProgressBg", "Loading/ProgressBg.png", 262, 692, 20, 500, 32, vec2(16, 16), vec2(16, 16)));
    introStage.child(nineGrid("Progress", "Loading/ProgressFill.png", 262, 692, 21, 0, 32, vec2(16, 16), vec2(16, 16)));
    intro.child(introStage);
    out.addText("scenes/IntroScene.qscn", intro.document());

    // The game's own cursor: one sprite whose states are the cursor shapes; its hot spot is the
    // picture's top-left corner, or the point named by ImagePivotPoint.
    SceneNodeText cursor = sprite("Cursor", "Common/CursorArrow.png", 0, 0, 0);
    cursor.prop("string", "DefaultState", "DefaultCursor");
    const struct
    {
        const char* state;
        const char* frame;
        double pivotX, pivotY;
    } shapes[] = {{"DefaultCursor", "Common/CursorArrow.png", 2, 1},
                  {"HandCursor", "Common/CursorHand.png", 11, 2},
                  {"BusyCursor", "Common/CursorBusy.png", 16, 16}};
    for (const auto& shape : shapes)
        cursor.state({shape.state,
                      {setProps("StartAnimator", {{"atlasTexture", "AtlasTexture", shape.frame},
                                                  {"vector2d", "ImagePivotPoint", vec2(shape.pivotX, shape.pivotY)}})}});
    out.addText("scenes/Cursor.qscn", cursor.document());
}
