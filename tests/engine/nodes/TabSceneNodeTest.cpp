// The tab scene inside a scene: the first selection, switches with their states and events, input
// blocked during a switch and kept from everything but the active page and the buttons, the
// active page drawn above the others, hidden buttons, missing pages and the scene-file keys.
#include "engine/nodes/TabSceneNode.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/NineGridSpriteNode.h"
#include "engine/nodes/TabEvents.h"
#include "NodeWorld.h"
#include "tests/engine/scene/NodeTestSupport.h"

#include "engine/property/PropertySet.h"

#include <gtest/gtest.h>

namespace
{
// Logs the tab events it gets as "<page>:<id>:<old>><new>" and draws as one entry of its own.
class TabPage : public BaseNode
{
public:
    TabPage(BaseNode* parent, const char* name, std::vector<std::string>* eventLog)
        : BaseNode(ContentRef(), parent, nullptr), log(eventLog)
    {
        drop();
        setName(NameId(name));
    }

    bool onEvent(CEvent* event) override
    {
        if (auto* tab = eventCast<CTabChangeEvent>(event))
            log->push_back(LoggingScene::name(this) + ":" + std::to_string(event->getTypeId()) + ":" +
                           LoggingScene::name(tab->oldPage) + ">" + LoggingScene::name(tab->newPage));
        return BaseNode::onEvent(event);
    }

    void collectRenderables(Array<RenderEntry>& list) override
    {
        if (Visible)
            list.append(RenderEntry{this, 0, 0.0f});
        BaseNode::collectRenderables(list);
    }

    std::vector<std::string>* log;
};

class TabSceneNodeTest : public ControlWorld
{
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        BaseNode* look = addTemplate("Look");
        add<NineGridSpriteNode>(look, "Frame", Vector3(), Vector3(40.0f, 20.0f, 0.0f));
        tabs = add<TabSceneNode>(scene, "tabs", Vector3(), Vector3(300.0f, 300.0f, 0.0f));
        // Tab1 and Tab3 animate their switches for 100 ms; Tab2 has no children at all.
        for (const char* name : {"Tab1", "Tab2", "Tab3"})
        {
            TabPage* page = new TabPage(tabs, name, &log);
            if (std::string(name) == "Tab2")
                continue;
            BaseNode* body = add<BaseNode>(page, "Body");
            for (const char* state : {"Default", "1To3", "3To1"})
                giveState(body, makeState(state, {100}));
        }
        // A control that is neither page nor button, under the buttons.
        ControlNode* decor = add<ControlNode>(tabs, "Decor", Vector3(0.0f, 0.0f, 0.0f), Vector3(200.0f, 40.0f, 0.0f));
        add<NineGridSpriteNode>(decor, "Frame", Vector3(), Vector3(200.0f, 40.0f, 0.0f));
        for (s32 i = 0; i < 3; ++i)
        {
            const std::string name = "Tab" + std::to_string(i + 1) + "Button";
            add<ButtonNode>(tabs, name.c_str(), Vector3(f32(50 * i), 0.0f, 0.0f), Vector3(40.0f, 20.0f, 0.0f))
                ->setTemplateName(NameId("Look"));
        }
        tabs->setTabsCount(3);
        tabs->postLoad();
    }

    void advance(u32 ms)
    {
        manager->getSceneScheduler(scene)->update(ms);
        flush();
    }

    // Clicks the button of tab i (0-based).
    void pressButton(s32 i) { clickAt(50 * i + 10, 10); }

    std::vector<std::string> visiblePages() const
    {
        std::vector<std::string> out;
        for (s32 i = 0; i < 3; ++i)
        {
            if (tabs->getPage(i)->isVisible())
                out.push_back("Tab" + std::to_string(i + 1));
        }
        return out;
    }

    std::vector<std::string> drawnPages()
    {
        refresh();
        Array<RenderEntry> list;
        tabs->collectRenderables(list);
        std::vector<std::string> out;
        for (const RenderEntry& entry : list)
        {
            if (dynamic_cast<TabPage*>(entry.node))
                out.push_back(LoggingScene::name(entry.node));
        }
        return out;
    }

    TabSceneNode* tabs = nullptr;
};

using Lines = std::vector<std::string>;
} // namespace

TEST_F(TabSceneNodeTest, SwitchesPagesThroughTheirStatesAndTellsThem)
{
    show();
    EXPECT_EQ(tabs->getActiveTabIndex(), -1);
    // The first selection plays "Default" everywhere and hides all but the new page.
    tabs->selectTab(0, false);
    EXPECT_EQ(take(), (Lines{"Tab1:49:null>Tab1"}));
    EXPECT_EQ(visiblePages(), (Lines{"Tab1"}));
    EXPECT_TRUE(tabs->isSwitching());
    flush();
    EXPECT_EQ(take(), (Lines{"Tab1:51:null>Tab1"}));
    advance(100);
    EXPECT_FALSE(tabs->isSwitching());
    EXPECT_EQ(take(), (Lines{"Tab1:50:null>Tab1"}));

    // Tab 3's button: both pages play 1To3; the old one stays until its state ends.
    pressButton(2);
    EXPECT_EQ(tabs->getActiveTabIndex(), 2);
    EXPECT_EQ(tabs->getSwitchState(), NameId("1To3"));
    Lines events = take();
    const auto change = std::find(events.begin(), events.end(), "Tab1:49:Tab1>Tab3");
    ASSERT_NE(change, events.end());
    EXPECT_EQ(*(change + 1), "Tab3:49:Tab1>Tab3");
    EXPECT_EQ(visiblePages(), (Lines{"Tab1", "Tab3"}));
    // The active page draws above the others, whatever their order.
    tabs->selectTab(0, false); // back, still switching: a new switch 3To1
    EXPECT_EQ(drawnPages(), (Lines{"Tab3", "Tab1"}));
    take();
    // Input is ignored until both pages have finished.
    pressButton(1);
    EXPECT_EQ(tabs->getActiveTabIndex(), 0);
    advance(60);
    EXPECT_TRUE(tabs->isSwitching());
    advance(40);
    EXPECT_FALSE(tabs->isSwitching());
    EXPECT_EQ(visiblePages(), (Lines{"Tab1"}));
    events = take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Tab3:50:Tab3>Tab1"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Tab1:50:Tab3>Tab1"), 1);

    // The active tab's button, and an index past the tabs, change nothing.
    pressButton(0);
    tabs->selectTab(3, false);
    EXPECT_EQ(tabs->getActiveTabIndex(), 0);
    EXPECT_FALSE(tabs->isSwitching());

    // Pages that have no such state (Tab1's body) or nothing to play it (Tab2) finish at once: the
    // switch ends inside selectTab with its event queued.
    pressButton(1);
    EXPECT_FALSE(tabs->isSwitching());
    EXPECT_EQ(visiblePages(), (Lines{"Tab2"}));
    events = take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Tab2:50:Tab1>Tab2"), 1);
}

TEST_F(TabSceneNodeTest, OnlyTheActivePageAndTheButtonsTakeInput)
{
    tabs->setHideTabButtonOnSelect(true);
    show();
    tabs->selectTab(1, false);
    EXPECT_FALSE(tabs->getButton(1)->isVisible());
    EXPECT_TRUE(tabs->getButton(0)->isVisible());
    // The decor under the buttons never sees the pointer.
    take();
    clickAt(180, 30);
    for (const std::string& line : take())
        EXPECT_EQ(line.find("Decor"), std::string::npos) << line;
    pressButton(0);
    EXPECT_EQ(tabs->getActiveTabIndex(), 0);
    EXPECT_TRUE(tabs->getButton(1)->isVisible());
    EXPECT_FALSE(tabs->getButton(0)->isVisible());
}

TEST_F(TabSceneNodeTest, MissingPagesAndOutOfRangeIndexesAreRefused)
{
    tabs->getPage(1)->setParent(nullptr); // Tab2 goes
    tabs->postLoad();
    EXPECT_EQ(tabs->getPage(1), nullptr);
    ASSERT_NE(tabs->getButton(1), nullptr);
    show();
    tabs->selectTab(0, false);
    advance(100);
    tabs->selectTab(1, false);
    EXPECT_EQ(tabs->getActiveTabIndex(), 0);

    // An active index from a file beyond the tabs: no active page, but the buttons still work.
    RefPtr<CPropertySet> set(new CPropertySet());
    set->setInt("ActiveTabIndex", 7);
    tabs->loadProperties(set.get());
    EXPECT_EQ(tabs->getActiveTabIndex(), 7);
    EXPECT_EQ(drawnPages(), (Lines{"Tab1"}));
    pressButton(2);
    EXPECT_EQ(tabs->getActiveTabIndex(), 2);

    // A huge count binds no more than the limit, at once.
    tabs->setTabsCount(2000000000);
    tabs->postLoad();
    EXPECT_EQ(tabs->getButton(TabSceneNode::kMaxTabs), nullptr);
    EXPECT_NE(tabs->getButton(2), nullptr);
}

TEST_F(TabSceneNodeTest, PagesAndButtonsBindByTheirExactNamesTheFirstOfEachWinning)
{
    BaseNode* page = tabs->getPage(0);
    BaseNode* button = tabs->getButton(0);
    tabs->getPage(1)->setParent(nullptr);
    tabs->getButton(2)->setParent(nullptr);
    // Near misses bind nothing; a second "Tab1" or "Tab1Button" loses to the first.
    for (const char* name : {"Tab01", "Tab0", "tab2", "Tab2Buttons", "Tab3button", "Tab4", "Tab4Button",
                             "Tab99999999999999999999", "TabButton", "Tab1", "Tab1Button"})
        add<BaseNode>(tabs, name);
    tabs->postLoad();
    EXPECT_EQ(tabs->getPage(0), page);
    EXPECT_EQ(tabs->getButton(0), button);
    EXPECT_EQ(tabs->getPage(1), nullptr);
    EXPECT_NE(tabs->getButton(1), nullptr);
    EXPECT_NE(tabs->getPage(2), nullptr);
    EXPECT_EQ(tabs->getButton(2), nullptr);
    EXPECT_EQ(tabs->getPage(3), nullptr);
}

TEST_F(TabSceneNodeTest, SceneFileKeysAndTheFirstShow)
{
    RefPtr<CPropertySet> defaults(new CPropertySet());
    RefPtr<TabSceneNode> empty(new TabSceneNode(ContentRef(), nullptr, nullptr));
    empty->saveProperties(defaults.get());
    EXPECT_LT(defaults->indexOf("TabsCount"), 0);
    EXPECT_LT(defaults->indexOf("ActiveTabIndex"), 0);
    EXPECT_LT(defaults->indexOf("HideTabButtonOnSelect"), 0);

    // Loaded with an active index, nothing is selected until templates are applied.
    RefPtr<CPropertySet> set(new CPropertySet());
    set->setInt("ActiveTabIndex", 2);
    set->setBool("HideTabButtonOnSelect", true);
    tabs->loadProperties(set.get());
    EXPECT_TRUE(tabs->getPage(0)->isVisible());
    show();
    EXPECT_EQ(visiblePages(), (Lines{"Tab3"}));
    RefPtr<CPropertySet> saved(new CPropertySet());
    tabs->saveProperties(saved.get());
    EXPECT_EQ(saved->getInt("TabsCount"), 3);
    EXPECT_EQ(saved->getInt("ActiveTabIndex"), 2);
    EXPECT_TRUE(saved->getBool("HideTabButtonOnSelect"));
}
