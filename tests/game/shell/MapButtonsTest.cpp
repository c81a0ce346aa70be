// The map's location button (the marker state from its flags, applied only when it changes, the
// unlock animation) and the lock button (locked and upgraded looks over the control's own).
#include "tests/game/support/SceneTestSupport.h"

#include "game/shell/LockButton.h"
#include "game/shell/MapLocationButton.h"
#include "tests/engine/scene/StateRecorder.h"

#include <string>
#include <vector>

namespace
{
// A marker (or any control) that records the states put on it.
class RecordingControl : public StateRecorder<ControlNode>
{
public:
    using StateRecorder::StateRecorder;
    void setStateRecursive(NameId name, StateFallback fallback, s32 depth) override
    {
        states.push_back(name.getName().c_str());
        ControlNode::setStateRecursive(name, fallback, depth);
    }
};

struct MarkedButton
{
    MarkedButton()
    {
        button.reset(new GMapLocationButton(ContentRef(), nullptr, nullptr));
        marker = new RecordingControl(button.get());
        marker->setName(NameId("LevelMarker"));
        marker->drop();
        button->postLoad();
    }
    RefPtr<GMapLocationButton> button;
    RecordingControl* marker;
};
} // namespace

TEST(MapLocationButtonTest, MarkerStateFollowsTheFlagsInOrder)
{
    struct Case
    {
        bool available, bronze, silver, gold, selected, hovered;
        const char* state;
    } cases[] = {
        {false, true, false, false, true, true, "Unavailable"},
        {true, false, false, false, false, false, "Default"},
        {true, false, false, false, false, true, "DefaultHover"},
        {true, false, false, false, true, true, "DefaultPressed"}, // selected wins over hovered
        {true, true, true, false, false, false, "Bronze"},         // bronze is tested first
        {true, false, true, false, false, true, "SilverHover"},
        {true, false, false, true, true, false, "GoldPressed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        MarkedButton m;
        m.button->setHovered(c.hovered);
        m.button->setBronze(c.bronze);
        m.button->setSilver(c.silver);
        m.button->setGold(c.gold);
        m.button->setSelected(c.selected);
        m.button->setAvailable(c.available);
        EXPECT_EQ(m.button->getMarkerState(), NameId(c.state));
        ASSERT_FALSE(m.marker->states.empty());
        EXPECT_EQ(m.marker->states.back(), c.state);
        // The same choice again is not applied again.
        const size_t applied = m.marker->states.size();
        m.button->setAvailable(c.available);
        EXPECT_EQ(m.marker->states.size(), applied);
    }
}

TEST(MapLocationButtonTest, NewlyUnlockedKeepsItsAnimationUntilAMedalReplacesIt)
{
    MarkedButton m;
    m.button->showNewlyUnlocked();
    EXPECT_TRUE(m.button->isAvailable());
    EXPECT_TRUE(m.button->isSelected());
    EXPECT_EQ(m.marker->states, (std::vector<std::string>{"LastUnlocked"}));
    // The refresh that follows chooses the state it already holds.
    m.button->setAvailable(true);
    EXPECT_EQ(m.marker->states.size(), 1u);
    m.button->setBronze(true);
    EXPECT_EQ(m.marker->states.back(), "BronzePressed");

    // Without a marker nothing shows and no flag changes.
    RefPtr<GMapLocationButton> bare(new GMapLocationButton(ContentRef(), nullptr, nullptr));
    bare->postLoad();
    bare->showNewlyUnlocked();
    EXPECT_FALSE(bare->isAvailable());
    EXPECT_FALSE(bare->isSelected());
    EXPECT_EQ(bare->getLevelMarker(), nullptr);
    EXPECT_TRUE(bare->isKindOf(10));
    EXPECT_FALSE(bare->isKindOf(GLockButton::TypeId));
}

TEST(LockButtonTest, LockedWinsOverUpgradedAndResetClearsBoth)
{
    RefPtr<GLockButton> button(new GLockButton(ContentRef(), nullptr, nullptr));
    auto* look = new RecordingControl(button.get());
    look->drop();
    button->setUpgraded(true);
    EXPECT_FALSE(button->isEnabled());
    ASSERT_FALSE(look->states.empty());
    EXPECT_EQ(look->states.back(), "Upgraded");
    button->setLocked(true);
    EXPECT_EQ(look->states.back(), "Locked");
    button->updateHoverVisual();
    EXPECT_EQ(look->states.back(), "Locked");

    button->setVisible(false);
    button->reset();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->isLocked());
    EXPECT_FALSE(button->isUpgraded());
    ASSERT_FALSE(look->states.empty());
    EXPECT_NE(look->states.back(), "Locked");
}
