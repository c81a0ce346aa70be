/*
 * Binds children named by tab number into the pages and buttons arrays at postLoad, each holding
 * one reference. It then drives switches between them. selectTab stops running states, sends the
 * change event directly, queues the selection event, shows the new page and plays the switch
 * state; pendingPages lists the pages still playing it. Each page leaves that list through
 * onStateFinished or an immediate finish in playSwitchState, and pageFinished queues the switched
 * event once the last one is done. While pendingPages is non-empty, forwardEventDown drops input,
 * and collectRenderables moves the active page and button to just after the highest-numbered bound
 * ones.
 */
#include "engine/nodes/TabSceneNode.h"

#include "engine/core/Logger.h"
#include "engine/nodes/TabEvents.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/NodeEvents.h"

#include <cstring>

namespace
{
const NameId& defaultState()
{
    // A function-local static, so the name is built once, on first use.
    static const NameId name("Default");
    return name;
}

// The number n of a child named "Tab<n>" or "Tab<n>Button" (n from 1 to count, written without
// leading zeros), 0 for any other name.
s32 tabNumberOf(const String& name, s32 count, bool& isButton)
{
    const char* text = name.c_str();
    const u32 length = name.length();
    // Rejecting a first digit of 0 rules out "Tab0" and leading zeros; with count 0 every name
    // fails, since any first digit already exceeds 0.
    if (length < 4 || std::memcmp(text, "Tab", 3) != 0 || text[3] < '1' || text[3] > '9')
        return 0;
    s64 number = 0;
    u32 k = 3;
    for (; k < length && text[k] >= '0' && text[k] <= '9'; ++k)
    {
        number = number * 10 + (text[k] - '0');
        // Stopping as soon as the number passes count rejects tabs out of range and keeps long
        // digit runs from overflowing: "Tab300" with count 20 stops at "30".
        if (number > count)
            return 0;
    }
    // Example: "Tab12Button" with count 20 leaves k at 5 with exactly "Button" after it, so 12 is
    // returned with isButton true; "Tab12x" returns 0. An early return leaves isButton as the
    // caller set it.
    isButton = length - k == 6 && std::memcmp(text + k, "Button", 6) == 0;
    return k == length || isButton ? s32(number) : 0;
}

BaseNode* entryAt(const Array<BaseNode*>& entries, s32 index)
{
    // A negative index such as the -1 of "no active tab", or one past the end, yields null.
    return index >= 0 && u32(index) < entries.getSize() ? entries[u32(index)] : nullptr;
}

// Delivers the event to node's children first (mode 2), then to node itself.
bool deliverDownThenHandle(BaseNode* node, CEvent* event)
{
    if (!node)
        return false;
    // Keeps a reference to the node while both deliveries run.
    RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(node);
    // Short-circuits: the node's own onEvent runs only when no child consumed the event.
    return node->forwardEventDown(DELIVER_DOWN_THEN_HANDLE, event) || node->onEvent(event);
}
} // namespace

TabSceneNode::TabSceneNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : SceneNode(ref, parentNode, manager)
{
}

TabSceneNode::~TabSceneNode()
{
    // Drops the references that bindTabs took.
    releaseTabs();
}

const PropertyTable& TabSceneNode::getPropertyTable() const
{
    // Built once with the parent's rows first; ActiveTabIndex goes through the accessors, so
    // setting it through this table calls selectTab.
    static const PropertyTable table = buildPropertyTable(
        SceneNode::getPropertyTable(),
        {
            makeFieldRow<&TabSceneNode::TabsCount>("TabsCount"),
            makeAccessorRow<&TabSceneNode::getActiveTabIndex, &TabSceneNode::setActiveTabIndex>("ActiveTabIndex"),
            makeFieldRow<&TabSceneNode::HideTabButtonOnSelect>("HideTabButtonOnSelect"),
        });
    return table;
}

const EventMap& TabSceneNode::getEventMap()
{
    // Events 84, 65 and 67 go to these handlers; the rest are looked up in ControlNode's map.
    static const EventMap map =
        buildEventMap(&ControlNode::getEventMap(),
                      {
                          {84, &callEventMethod<TabSceneNode, &TabSceneNode::onStateFinished>},
                          {65, &callEventMethod<TabSceneNode, &TabSceneNode::onTabButtonClicked>},
                          {67, &callEventMethod<TabSceneNode, &TabSceneNode::onTabButtonPressed>},
                      });
    return map;
}

BaseNode* TabSceneNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<TabSceneNode>(this, parentNode, manager);
}

const StringW& TabSceneNode::getTypeName() const
{
    static const StringW name("TabSceneNode");
    return name;
}

const StringW& TabSceneNode::getClassName() const
{
    return getTypeName();
}

s32 TabSceneNode::getTypeId() const
{
    return TypeId;
}

bool TabSceneNode::isKindOf(s32 id) const
{
    return id == TypeId || SceneNode::isKindOf(id);
}

bool TabSceneNode::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

BaseNode* TabSceneNode::getPage(s32 index) const
{
    return entryAt(pages, index);
}

BaseNode* TabSceneNode::getButton(s32 index) const
{
    return entryAt(buttons, index);
}

// Binding.

void TabSceneNode::releaseTabs()
{
    // Only non-null slots hold a reference; pendingPages holds none, so it is only cleared.
    for (BaseNode* node : pages)
    {
        if (node)
            node->drop();
    }
    for (BaseNode* node : buttons)
    {
        if (node)
            node->drop();
    }
    pages.clear();
    buttons.clear();
    pendingPages.clear();
}

void TabSceneNode::bindTabs()
{
    releaseTabs();
    // A negative count binds nothing; a count above kMaxTabs is logged at level 2 and capped.
    s32 count = TabsCount < 0 ? 0 : TabsCount;
    if (count > kMaxTabs)
    {
        CLogger::getInstance()->log(String("Tab scene \"") + Name.getName() + "\" asks for " + String(TabsCount) +
                                        " tabs; only " + String(kMaxTabs) + " are bound",
                                    2);
        count = kMaxTabs;
    }
    pages.reallocate(u32(count));
    buttons.reallocate(u32(count));
    // Every index from 0 to count - 1 exists, and tabs without a matching child stay null.
    for (s32 i = 0; i < count; ++i)
    {
        pages.append(nullptr);
        buttons.append(nullptr);
    }
    // One pass over the children, the first of each name winning: a count of 256 costs no name
    // lookups.
    for (BaseNode* child : children)
    {
        bool isButton = false;
        const s32 number = tabNumberOf(child->getName().getName(), count, isButton);
        if (number == 0)
            continue;
        // Tab numbers are 1-based, so "Tab3" and "Tab3Button" go to slot 2 of separate arrays, and
        // both bind.
        BaseNode*& slot = isButton ? buttons[u32(number - 1)] : pages[u32(number - 1)];
        if (!slot)
        {
            slot = child;
            child->grab();
        }
    }
    BaseNode* lastPage = nullptr;
    BaseNode* lastButton = nullptr;
    for (s32 i = 0; i < count; ++i)
    {
        // Keeps the highest-numbered bound page and button, whatever their child order: with Tab1
        // at child 4 and Tab2 at child 1, lastPage is Tab2.
        lastPage = pages[u32(i)] ? pages[u32(i)] : lastPage;
        lastButton = buttons[u32(i)] ? buttons[u32(i)] : lastButton;
    }
    // The last page and button found: the active ones draw right after them.
    lastPagePosition = lastPage ? children.linearSearch(lastPage) : -1;
    lastButtonPosition = lastButton ? children.linearSearch(lastButton) : -1;
}

void TabSceneNode::postLoad()
{
    SceneNode::postLoad();
    // Runs after the parent's postLoad, so the binding sees the children present at that point.
    bindTabs();
}

// Switching.

void TabSceneNode::setButtonVisible(s32 index, bool visible)
{
    if (BaseNode* button = getButton(index))
        button->setVisible(visible);
}

void TabSceneNode::playSwitchState(BaseNode* page)
{
    RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(page);
    // Copied before the call because a handler run by setStateRecursive may start another switch.
    // The check after it then leaves the new switch alone.
    const NameId state = switchState;
    page->setStateRecursive(state, nullptr, 1);
    // The pendingPages check skips a page already finished through onStateFinished during the
    // call. A zero group counter is taken to mean that nothing is left playing the state.
    if (switchState == state && pendingPages.linearSearch(page) >= 0 && page->getGroupStateCounter(state) == 0)
        pageFinished(page);
}

void TabSceneNode::pageFinished(BaseNode* page)
{
    const s32 at = pendingPages.linearSearch(page);
    // An unknown page is ignored, so a second finish for the same page does nothing.
    if (at < 0)
        return;
    pendingPages.erase(u32(at));
    BaseNode* oldPage = getPage(previousTab);
    // Only the outgoing page hides; selectTab showed the new page before its state began.
    if (page == oldPage)
        page->setVisible(false);
    if (!pendingPages.isEmpty())
        return;
    // pendingPages is empty here, so isSwitching is already false; clearing the name makes
    // onStateFinished pass later events to the parent.
    switchState = NameId();
    BaseNode* newPage = getPage(ActiveTabIndex);
    RefPtr<CEvent> switched(new CTabSwitchedEvent(oldPage, newPage));
    for (BaseNode* node : {oldPage, newPage})
    {
        if (node)
            queueEvent(node, DELIVER_HANDLE_THEN_UP, switched.get());
    }
}

void TabSceneNode::selectTab(s32 index, bool force)
{
    // Nothing happens for an index out of range or, unless forced, for the tab that is already
    // active.
    if (index < 0 || u32(index) >= pages.getSize() || (index == ActiveTabIndex && !force))
        return;
    BaseNode* newPage = pages[u32(index)];
    if (!newPage)
    {
        CLogger::getInstance()->log(String("Tab scene \"") + Name.getName() + "\" has no child \"Tab" +
                                        String(index + 1) + "\"; the tab is not selected",
                                    2);
        return;
    }
    RefPtr<BaseNode> self = RefPtr<BaseNode>::shared(this);
    // The states of both the previous and the current tab are stopped before the indices change,
    // which also cuts short a switch still running.
    for (s32 stopped : {previousTab, ActiveTabIndex})
    {
        if (BaseNode* page = getPage(stopped))
            page->stopAllStates(false);
    }
    const s32 old = ActiveTabIndex;
    // A forced re-select of the active tab sets previousTab to -1; oldPage is then null and the
    // "Default" path below runs. Example: active 2, selectTab(2, true).
    previousTab = old == index ? -1 : old;
    ActiveTabIndex = index;
    BaseNode* oldPage = getPage(previousTab);
    pendingPages.clear();

    RefPtr<CEvent> change(new CTabChangeEvent(oldPage, newPage));
    RefPtr<CEvent> selected(new CTabSelectedEvent(oldPage, newPage));
    for (BaseNode* node : {oldPage, newPage})
    {
        if (!node)
            continue;
        RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(node);
        // The change is handled synchronously by each page's own onEvent and is not forwarded to
        // its children; the selection below is only queued.
        node->onEvent(change.get());
    }
    for (BaseNode* node : {oldPage, newPage})
    {
        if (node)
            queueEvent(node, DELIVER_HANDLE_THEN_UP, selected.get());
    }

    newPage->setVisible(true);
    if (HideTabButtonOnSelect)
        setButtonVisible(index, false);

    if (oldPage)
    {
        // Named after the 1-based numbers: going from index 0 to index 2 plays "1To3".
        switchState = NameId(String(previousTab + 1) + "To" + String(index + 1));
        pendingPages.append(oldPage);
        pendingPages.append(newPage);
        playSwitchState(oldPage);
        // Each call may finish its page at once, so pageFinished can run from here and queue the
        // switched event before selectTab returns.
        playSwitchState(newPage);
        if (HideTabButtonOnSelect)
            setButtonVisible(previousTab, true);
        return;
    }
    switchState = defaultState();
    pendingPages.append(newPage);
    // Iterates a copy, so that changes to pages made during the state calls do not disturb the
    // loop. Every other page is reset to "Default" and hidden.
    for (BaseNode* page : Array<BaseNode*>(pages))
    {
        if (page == newPage)
            playSwitchState(page);
        else if (page)
        {
            RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(page);
            page->setStateRecursive(defaultState(), nullptr, 1);
            page->setVisible(false);
        }
    }
    if (HideTabButtonOnSelect)
    {
        // Shows every button except the selected one.
        for (s32 i = 0; i < s32(buttons.getSize()); ++i)
            setButtonVisible(i, i != index);
    }
}

bool TabSceneNode::onStateFinished(CEvent* event)
{
    auto* finished = eventCast<CAnimStateFinishedEvent>(event);
    BaseNode* node = finished ? finished->node : nullptr;
    // Handled here only for a direct child that is still pending and finishes the state of the
    // current switch; anything else goes to the parent handler.
    if (!node || node->getParent() != this || switchState.isEmpty() || finished->stateName != switchState ||
        pendingPages.linearSearch(node) < 0)
        return SceneNode::onStateFinished(event);
    // Keeps this node referenced while pageFinished runs and queues events.
    RefPtr<BaseNode> self = RefPtr<BaseNode>::shared(this);
    pageFinished(node);
    return true;
}

bool TabSceneNode::onReapplyTemplate(CEvent* event)
{
    // The select is forced because loadProperties stores ActiveTabIndex without selecting, so an
    // unforced call would return at once; with -1 nothing is selected. It returns false either
    // way, so the event goes on.
    if (!SceneNode::onReapplyTemplate(event))
        selectTab(ActiveTabIndex, true);
    return false;
}

bool TabSceneNode::onTabButtonClicked(CEvent*)
{
    return false;
}

bool TabSceneNode::onTabButtonPressed(CEvent* event)
{
    auto* pressed = eventCast<CControlPressedEvent>(event);
    BaseNode* control = pressed ? pressed->control : nullptr;
    // A button's position in buttons is its tab index; controls that are not bound buttons select
    // nothing.
    const s32 index = control ? buttons.linearSearch(control) : -1;
    if (index >= 0)
        selectTab(index, false);
    return false;
}

// Input and drawing.

bool TabSceneNode::forwardEventDown(s32 mode, CEvent* event)
{
    if (!event)
        return false;
    if (!event->isKindOf(EVENT_ID_INPUT))
    {
        // Non-input events go to each child whose event mask matches the category, in child order,
        // stopping at the first that consumes it.
        for (u32 i = 0; i < children.getSize(); ++i)
        {
            BaseNode* child = children[i];
            if (!(child->getEventMask() & event->getCategoryMask()))
                continue;
            RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(child);
            if (child->deliverEvent(mode, event))
                return true;
        }
        return false;
    }
    // Input is dropped while a switch is running or while it is blocked.
    if (blocksInput(event) || isSwitching())
        return false;
    BaseNode* activeButton = getButton(ActiveTabIndex);
    // Order of input: the active page, then the active button, then the other buttons; inactive
    // pages never receive input.
    if (deliverDownThenHandle(getPage(ActiveTabIndex), event) || deliverDownThenHandle(activeButton, event))
        return true;
    for (u32 i = 0; i < buttons.getSize(); ++i)
    {
        // The active button is skipped because it already had its turn.
        if (buttons[i] != activeButton && deliverDownThenHandle(buttons[i], event))
            return true;
    }
    return false;
}

void TabSceneNode::collectRenderables(Array<RenderEntry>& list)
{
    if (!Visible)
        return;
    refreshIfDirty();
    BaseNode* activePage = getPage(ActiveTabIndex);
    BaseNode* activeButton = getButton(ActiveTabIndex);
    for (u32 i = 0; i < children.getSize(); ++i)
    {
        BaseNode* child = children[i];
        // Each node is collected once: the active ones are skipped in place and collected after
        // the child at the stored position. Example: with children Tab1, Tab2, Tab1Button,
        // Tab2Button and tab 0 active, the order is Tab2, Tab1, Tab2Button, Tab1Button.
        if (child != activePage && child != activeButton)
            child->collectRenderables(list);
        if (activePage && s32(i) == lastPagePosition)
            activePage->collectRenderables(list);
        if (activeButton && s32(i) == lastButtonPosition)
            activeButton->collectRenderables(list);
    }
}

// Copies and properties.

void TabSceneNode::copyFrom(const BaseNode* other)
{
    SceneNode::copyFrom(other);
    const TabSceneNode* tabs = nodeCast<TabSceneNode>(other);
    // A non-tab source, or a copy onto itself, copies only the base part; pages and buttons are
    // not rebound here.
    if (!tabs || tabs == this)
        return;
    TabsCount = tabs->TabsCount;
    ActiveTabIndex = tabs->ActiveTabIndex;
    HideTabButtonOnSelect = tabs->HideTabButtonOnSelect;
}

void TabSceneNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    SceneNode::saveProperties(properties);
    // Only values that differ from the defaults (0, -1, false) are written.
    if (TabsCount != 0)
        properties->setInt("TabsCount", TabsCount);
    if (ActiveTabIndex != -1)
        properties->setInt("ActiveTabIndex", ActiveTabIndex);
    if (HideTabButtonOnSelect)
        properties->setBool("HideTabButtonOnSelect", true);
}

void TabSceneNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    SceneNode::loadProperties(properties);
    // Stored as they are: the pages are bound at postLoad, the active one shown at event 42.
    if (PropertyRef value = properties->get("TabsCount"))
        TabsCount = getIntValue(value.get());
    if (PropertyRef value = properties->get("ActiveTabIndex"))
        ActiveTabIndex = getIntValue(value.get());
    if (PropertyRef value = properties->get("HideTabButtonOnSelect"))
        HideTabButtonOnSelect = getBoolValue(value.get());
}
