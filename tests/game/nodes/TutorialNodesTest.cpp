// The nodes the tutorial shows its hints with: the dialog's bound parts and presses, the hole's
// patches pinned to its rectangle, and the holder's row over or under its anchor.
#include "game/nodes/DialogNode.h"
#include "game/nodes/HolderNode.h"
#include "game/nodes/NineGridHoleNode.h"

#include "tests/engine/nodes/NodeWorld.h"

#include "engine/property/PropertySet.h"
#include "engine/scene/NodeState.h"

#include <gtest/gtest.h>

namespace
{
// Fixture whose dialogs are added to the world's scene, so the press tests can reach them with
// clickAt.
class DialogNodeTest : public ControlWorld
{
protected:
    // The dialog's parts; without a hint window, or with a "Text" of another class, as asked.
    GDialogNode* makeDialog(bool withHintWindow, bool textIsTextNode)
    {
        // The dialog spans (0,0) to (400,300), and each part sits relative to it; the press test's
        // coordinates follow from these sizes.
        GDialogNode* dialog = add<GDialogNode>(scene, "dialog", Vector3(0, 0, 0), Vector3(400, 300, 0));
        // Darkening covers the whole dialog, so a press at (50,50), outside the hint window, still
        // lands on something hittable.
        add<NineGridSpriteNode>(dialog, "Darkening", Vector3(0, 0, 0), Vector3(400, 300, 0));
        add<BaseNode>(dialog, "SOLAR");
        add<BaseNode>(dialog, "Character");
        if (withHintWindow)
        {
            // The window spans (200,150) to (400,300), the dialog's lower-right quarter.
            BaseNode* window =
                add<ControlNode>(dialog, "HintWindow", Vector3(200, 150, 0), Vector3(200, 150, 0));
            // Hittable looks: a press needs something under the pointer.
            add<NineGridSpriteNode>(window, "Bg", Vector3(0, 0, 0), Vector3(200, 150, 0));
            if (textIsTextNode)
                add<TextNode>(window, "Text");
            else
                add<BaseNode>(window, "Text");
            // At window-local (100,100), the skip button covers (300,250) to (380,280) in the
            // dialog.
            ButtonNode* skip =
                add<ButtonNode>(window, "SkipTutorialButton", Vector3(100, 100, 0), Vector3(80, 30, 0));
            add<NineGridSpriteNode>(skip, "Frame", Vector3(0, 0, 0), Vector3(80, 30, 0));
            // At window-local (10,100), the resume button covers (210,250) to (290,280).
            ButtonNode* resume =
                add<ButtonNode>(window, "ResumeTutorialButton", Vector3(10, 100, 0), Vector3(80, 30, 0));
            add<NineGridSpriteNode>(resume, "Frame", Vector3(0, 0, 0), Vector3(80, 30, 0));
            // Hidden from the start, so presses on it are ignored until showSkipMessage shows it.
            resume->setVisible(false);
            add<SpriteNode>(window, "Arrow");
        }
        // Called only after every part has been added, so the dialog can bind them.
        dialog->postLoad();
        return dialog;
    }
};
} // namespace

TEST_F(DialogNodeTest, BindsItsPartsAndChangesOnlyThoseThere)
{
    GDialogNode* full = makeDialog(true, true);
    EXPECT_TRUE(full->getBackground() && full->getText() && full->getSkipButton() &&
                full->getResumeButton() && full->getArrow());
    // Sets both localization keys and reveals the resume button. hideSkipMessage then hides the
    // button again.
    full->showSkipMessage();
    EXPECT_EQ(full->getText()->getText(), StringW(u"%GamePlay_SkipTutorialMsg%"));
    EXPECT_EQ(full->getSkipButton()->getText(), StringW(u"%GamePlay_TutorialContinue%"));
    EXPECT_TRUE(full->getResumeButton()->isVisible());
    full->hideSkipMessage();
    EXPECT_FALSE(full->getResumeButton()->isVisible());
    full->setSkipAndArrowVisible(false);
    EXPECT_FALSE(full->getSkipButton()->isVisible());
    EXPECT_FALSE(full->getArrow()->isVisible());
    full->setSkipEnabled(false);
    EXPECT_FALSE(full->getSkipButton()->isEnabled());
    full->setSkipText(StringW(u"Skip"));
    EXPECT_EQ(full->getSkipButton()->getText(), StringW(u"Skip"));

    // A "Text" that is no text node stays unbound: only the button's text changes.
    GDialogNode* plainText = makeDialog(true, false);
    // The skip message then has no text node to write to.
    EXPECT_EQ(plainText->getText(), nullptr);
    plainText->showSkipMessage();
    EXPECT_EQ(plainText->getSkipButton()->getText(), StringW(u"%GamePlay_TutorialContinue%"));

    // Without the hint window only the three outer parts are bound.
    GDialogNode* bare = makeDialog(false, true);
    EXPECT_TRUE(bare->getDarkening() && bare->getSolar() && bare->getCharacter());
    EXPECT_FALSE(bare->getHintWindow() || bare->getSkipButton() || bare->getResumeButton() ||
                 bare->getText() || bare->getArrow());
    // On a dialog without the window, these calls must run without touching the absent parts. Only
    // the darkening change is visible afterwards.
    bare->showSkipMessage();
    bare->hideSkipMessage();
    bare->setSkipEnabled(false);
    bare->setSkipAndArrowVisible(false);
    bare->setDarkeningVisible(false);
    EXPECT_FALSE(bare->getDarkening()->isVisible());

    // A clone binds its own parts.
    RefPtr<BaseNode> copy(full->clone(nullptr, nullptr));
    auto* cloned = nodeCast<GDialogNode>(copy.get());
    ASSERT_TRUE(cloned);
    ASSERT_TRUE(cloned->getSkipButton());
    // A different pointer shows that the clone binds its own children and does not keep the
    // source's pointers.
    EXPECT_NE(cloned->getSkipButton(), full->getSkipButton());
}

TEST_F(DialogNodeTest, APressOnTheDialogPostsNothingButItsButtonsPressesGoUp)
{
    GDialogNode* dialog = makeDialog(true, true);
    show();
    // (50,50) is on the darkening and clear of the hint window, so only the dialog's own entries
    // may appear.
    clickAt(50, 50);
    const std::vector<std::string> own = take();
    EXPECT_NE(std::find(own.begin(), own.end(), "65:dialog"), own.end()); // it was pressed and clicked
    EXPECT_EQ(std::find(own.begin(), own.end(), "67:dialog"), own.end());
    // (320,260) falls inside the skip button's (300,250) to (380,280) span, so its press is logged
    // without a dialog entry.
    clickAt(320, 260);
    const std::vector<std::string> log = take();
    EXPECT_NE(std::find(log.begin(), log.end(), "67:SkipTutorialButton"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "67:dialog"), log.end());
    // The declining button takes presses only while the skip question shows it.
    clickAt(250, 265);
    const std::vector<std::string> hidden = take();
    EXPECT_EQ(std::find(hidden.begin(), hidden.end(), "67:ResumeTutorialButton"), hidden.end());
    dialog->showSkipMessage();
    clickAt(250, 265);
    const std::vector<std::string> shown = take();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "67:ResumeTutorialButton"), shown.end());
}

namespace
{
// Hole node with 100x80 bounds on the given frame. refreshIfDirty gives it a first build before
// the test changes anything.
RefPtr<GNineGridHoleNode> hole(CAtlasTexture* frame)
{
    RefPtr<GNineGridHoleNode> node(new GNineGridHoleNode(ContentRef(), nullptr, nullptr));
    node->setBounds(Vector3(100, 80, 0));
    node->setAtlasTexture(frame);
    node->refreshIfDirty();
    return node;
}

// Returns four x lines and then four y lines of the 3x3 patch grid. It reads the left edges of the
// top row and the right edge of its last patch, then the top edges of the left column and the
// bottom edge of its last patch.
std::vector<f32> gridLines(const GNineGridHoleNode& node)
{
    const QuadRecord* p = node.getPatches();
    return {p[0].vertices[0].pos.x, p[1].vertices[0].pos.x, p[2].vertices[0].pos.x, p[2].vertices[1].pos.x,
            p[0].vertices[0].pos.y, p[3].vertices[0].pos.y, p[6].vertices[0].pos.y, p[6].vertices[3].pos.y};
}
} // namespace

TEST(NineGridHoleNodeTest, CentrePatchIsTheHole)
{
    RefPtr<CImageTexture> page = makePage(32, 32);
    // The frame uses the whole 32x32 page.
    RefPtr<CAtlasTexture> frame = makeFrame(page.get(), Rectf(0, 0, 1, 1));
    RefPtr<GNineGridHoleNode> node = hole(frame.get());
    // The corners are still at their defaults, so the centre patch has zero size.
    node->buildPatches();
    // Both corners at the origin: the inner lines collapse onto it.
    EXPECT_EQ(gridLines(*node), (std::vector<f32>{0, 0, 0, 100, 0, 0, 0, 80}));

    node->setHoleTopLeft(Vector2(30, 20));
    node->setHoleBottomRight(Vector2(60, 50));
    EXPECT_TRUE(node->arePatchesDirty());
    RefPtr<RecordingDriver> driver(new RecordingDriver());
    // Rendering rebuilds dirty patches, which clears the flag before the grid is read.
    node->render(driver.get(), 0);
    EXPECT_FALSE(node->arePatchesDirty());
    EXPECT_EQ(gridLines(*node), (std::vector<f32>{0, 30, 60, 100, 0, 20, 50, 80}));
    // The centre keeps the image's centre part, stretched to the hole.
    const QuadRecord& centre = node->getPatches()[4];
    EXPECT_FLOAT_EQ(centre.vertices[0].tcoords.x, 10.0f / 32.0f);
    driver->get2DRenderer()->flush();
    ASSERT_EQ(driver->draws.size(), 1u);
    // Nine patches of two triangles each make 18 primitives in one draw.
    EXPECT_EQ(driver->draws[0].primitiveCount, 18u);

    // The same corner again rebuilds nothing; a hole past the bounds is not clamped.
    node->setHoleTopLeft(Vector2(30, 20));
    // Setting an unchanged corner leaves the patches clean.
    EXPECT_FALSE(node->arePatchesDirty());
    node->setHoleBottomRight(Vector2(120, 50));
    node->buildPatches();
    // Index 2 is the hole's right line; it stays at 120 although the bounds end at 100.
    EXPECT_EQ(gridLines(*node)[2], 120.0f);
}

TEST(NineGridHoleNodeTest, CornersAreSavedLoadedAndCopied)
{
    RefPtr<GNineGridHoleNode> node(new GNineGridHoleNode(ContentRef(), nullptr, nullptr));
    node->setHoleTopLeft(Vector2(5, 0));
    RefPtr<CPropertySet> saved(new CPropertySet());
    // Only the corner that was set is written. The default bottom-right corner is left out of the
    // set.
    node->saveProperties(saved.get());
    EXPECT_GE(saved->indexOf("HoleTopLeft"), 0);
    EXPECT_LT(saved->indexOf("HoleBottomRight"), 0);

    RefPtr<GNineGridHoleNode> loaded(new GNineGridHoleNode(ContentRef(), nullptr, nullptr));
    loaded->setHoleBottomRight(Vector2(7, 7));
    RefPtr<CPropertySet> values(new CPropertySet());
    values->setVector2d("HoleTopLeft", Vector2(1, 2));
    // An int where a vector is expected is not taken as a corner.
    values->setInt("HoleBottomRight", 3);
    loaded->loadProperties(values.get());
    EXPECT_EQ(loaded->getHoleTopLeft(), Vector2(1, 2));
    // The earlier (7,7) is gone: loading reset the corner instead of keeping it.
    EXPECT_EQ(loaded->getHoleBottomRight(), Vector2(0, 0));
    EXPECT_TRUE(loaded->arePatchesDirty());

    // From a plain nine-grid sprite only its own part is copied; the hole stays.
    RefPtr<NineGridSpriteNode> plain(new NineGridSpriteNode(ContentRef(), nullptr, nullptr));
    plain->setTopLeftDelta(Vector2(4, 4));
    // copyFrom a plain NineGridSpriteNode takes only the nine-grid fields.
    loaded->copyFrom(plain.get());
    EXPECT_EQ(loaded->getTopLeftDelta(), Vector2(4, 4));
    EXPECT_EQ(loaded->getHoleTopLeft(), Vector2(1, 2));

    RefPtr<BaseNode> copy(loaded->clone(nullptr, nullptr));
    auto* cloned = nodeCast<GNineGridHoleNode>(copy.get());
    ASSERT_TRUE(cloned);
    EXPECT_EQ(cloned->getHoleTopLeft(), Vector2(1, 2));
}

namespace
{
// The members are built in declaration order, so root exists before the frame, anchor and holder
// are added to it. The frame is the 800x600 "Scene" node. The holder, a child of the 100x60
// anchor, starts with no size.
struct HolderScene
{
    RefPtr<BaseNode> root{new BaseNode(ContentRef(), nullptr, nullptr)};
    BaseNode* frame = addNode<BaseNode>(root.get(), "Scene", Vector3(0, 0, 0), Vector3(800, 600, 0));
    BaseNode* anchor = addNode<BaseNode>(root.get(), "Anchor", Vector3(0, 0, 0), Vector3(100, 60, 0));
    GHolderNode* holder = addNode<GHolderNode>(anchor, "Holder", Vector3(), Vector3());
};

// A child with the states the holder plays.
BaseNode* addSlot(BaseNode* holder, f32 width, f32 height)
{
    // Each slot starts at (5,5), so the expected positions show that the layout overwrote them.
    BaseNode* slot = addNode<BaseNode>(holder, "Slot", Vector3(5, 5, 0), Vector3(width, height, 0));
    // Adds the two state names the holder switches between.
    for (const char* name : {"Inverted", "NotInverted"})
    {
        RefPtr<CNodeState> state(new CNodeState(NameId(name)));
        slot->addState(state.get());
    }
    return slot;
}

const char* stateOf(const BaseNode* node)
{
    // An empty string stands for a node whose state was never set.
    return node->getCurrentState() ? node->getCurrentState()->getName().getName().c_str() : "";
}
} // namespace

TEST(HolderNodeTest, RowOfMixedWidthsFloatsOverTheAnchorOrHangsBelow)
{
    struct Case
    {
        f32 anchorY;
        bool inverted;
    };
    // The holder's row top is anchor y - 40: above the frame's top it flips.
    const Case cases[] = {{100, false}, {40, false}, {39, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchorY);
        HolderScene s;
        s.anchor->setPosition(Vector3(10, c.anchorY, 0));
        BaseNode* a = addSlot(s.holder, 30, 20);
        BaseNode* b = addSlot(s.holder, 50, 40);
        BaseNode* d = addSlot(s.holder, 10, 10);
        // Refreshed before placeOver, so the anchor's new position is in place when it is read.
        s.root->refreshIfDirty();
        s.holder->placeOver(s.anchor, s.root.get());
        // Slots are laid left to right at y 0, with x advancing by each width: 0, 30, then 30+50 =
        // 80.
        EXPECT_EQ(a->getPosition(), Vector3(0, 0, 0));
        EXPECT_EQ(b->getPosition(), Vector3(30, 0, 0));
        EXPECT_EQ(d->getPosition(), Vector3(80, 0, 0));
        // The width is 30+50+10 = 90; the height is the tallest slot's 40.
        EXPECT_EQ(s.holder->getBounds(), Vector3(90, 40, 0));
        // x = (100 - 90) / 2 = 5 centres the row on the anchor. y is -40 above the anchor, or 60
        // (the anchor's height) below it.
        EXPECT_EQ(s.holder->getPosition(), Vector3(5, c.inverted ? 60.0f : -40.0f, 3000));
        EXPECT_STREQ(stateOf(a), c.inverted ? "Inverted" : "NotInverted");
        EXPECT_STREQ(stateOf(d), c.inverted ? "Inverted" : "NotInverted");
    }
}

TEST(HolderNodeTest, WithoutFrameOrAnchorItTakesTheDefaultPlace)
{
    HolderScene s;
    BaseNode* slot = addSlot(s.holder, 30, 20);
    // With no frame stored yet, the row sits at x 0 and y -20 (minus its height), and no state is
    // set.
    s.holder->layoutRow(s.anchor);
    EXPECT_EQ(s.holder->getPosition(), Vector3(0, -20, 3000));
    EXPECT_STREQ(stateOf(slot), "");
    // A null anchor leaves the default place and the states unchanged.
    s.holder->placeOver(nullptr, s.root.get());
    EXPECT_EQ(s.holder->getPosition(), Vector3(0, -20, 3000));
    EXPECT_STREQ(stateOf(slot), "");

    // No children: size 0, centred on the anchor once placed.
    HolderScene empty;
    empty.anchor->setPosition(Vector3(0, 300, 0));
    empty.root->refreshIfDirty();
    empty.holder->layoutRow(nullptr);
    EXPECT_EQ(empty.holder->getBounds(), Vector3(0, 0, 0));
    EXPECT_EQ(empty.holder->getPosition(), Vector3(0, 0, 3000));
    empty.holder->placeOver(empty.anchor, empty.root.get());
    // An empty row is centred at (100 - 0) / 2 = 50.
    EXPECT_EQ(empty.holder->getPosition(), Vector3(50, 0, 3000));

    // A frame that cannot be inverted maps the holder to its origin: never inverted.
    HolderScene flat;
    flat.frame->setScale(Vector3(0, 0, 1));
    // Without the flat frame, an anchor at -500 would push the row above the top and invert it.
    flat.anchor->setPosition(Vector3(0, -500, 0));
    BaseNode* flatSlot = addSlot(flat.holder, 30, 20);
    flat.root->refreshIfDirty();
    flat.holder->placeOver(flat.anchor, flat.root.get());
    EXPECT_STREQ(stateOf(flatSlot), "NotInverted");

    // Laying out again uses the stored frame.
    s.anchor->setPosition(Vector3(0, 0, 0));
    s.root->refreshIfDirty();
    s.holder->placeOver(s.anchor, s.root.get());
    // layoutRow reuses the frame that placeOver stored; before any placeOver, the same call set no
    // state.
    s.holder->layoutRow(s.anchor);
    EXPECT_STREQ(stateOf(slot), "Inverted");
}
