/*
 * Tests property tables and event maps through a small class hierarchy. Widget builds its table on
 * top of CPropertyObject's and its event map with no base; Button extends both, and Label extends
 * only the table. Tables and maps are built once in function-local statics, with new rows placed
 * after the inherited ones, and name lookups take the first matching row. Events are sent with
 * deliverEvent. As the tests show, pre-handlers run first, then the map's handler found by event
 * id, and post-handlers run only when the event is still unhandled. Handler is a listener with a
 * fixed answer that counts its calls.
 */
#include "engine/property/PropertyObject.h"
#include "engine/core/Event.h"
#include "engine/core/EventListener.h"
#include "engine/property/EventMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Each id gets its own type, so 5001 to 5003 match the keys of the event maps.
template <s32 Id> class TestEvent : public CEventOf<Id>
{
public:
    TestEvent() : CEventOf<Id>(EVENT_CATEGORY_GAME) {}
};

using PingEvent = TestEvent<5001>;
using PongEvent = TestEvent<5002>;
using OtherEvent = TestEvent<5003>;

// A small class hierarchy in the shape the node classes take: Widget publishes rows and event
// entries, Button adds and overrides, Label adds nothing.
class Widget : public CPropertyObject, public CEventListener
{
public:
    const PropertyTable& getPropertyTable() const override
    {
        // Built on the first call only. The inherited rows come first and these follow in order,
        // which fixes the indices: Count is 1 and Speed is 5.
        static const PropertyTable table =
            buildPropertyTable(CPropertyObject::getPropertyTable(),
                               {
                                   makeFieldRow<&Widget::visible>("Visible"),
                                   makeFieldRow<&Widget::count>("Count"),
                                   makeFieldRow<&Widget::position>("Position"),
                                   makeFieldRow<&Widget::name>("Name"),
                                   makeFieldRow<&Widget::caption>("Caption"),
                                   makeAccessorRow<&Widget::getSpeed, &Widget::setSpeed>("Speed"),
                               });
        return table;
    }

    static const EventMap& getEventMap()
    {
        // With a null base the map holds only these two entries.
        static const EventMap map =
            buildEventMap(nullptr, {
                                       {5001, &callEventMethod<Widget, &Widget::onPing>},
                                       {5002, &callEventMethod<Widget, &Widget::onPong>},
                                   });
        return map;
    }

    bool onEvent(CEvent* event) override
    {
        // getEventMap is static, not virtual, so each class overrides onEvent to search its own
        // map. Label does not, and so uses Widget's map.
        return dispatchEvent(event, findEventHandler(getEventMap(), event));
    }

    virtual bool onPing(CEvent*)
    {
        calls.push_back("Widget::onPing");
        return true;
    }
    virtual bool onPong(CEvent*)
    {
        calls.push_back("Widget::onPong");
        // pongHandled is false by default, so a pong reaches Widget's handler yet counts as
        // unhandled.
        return pongHandled;
    }

    f32 getSpeed() const { return speed; }
    void setSpeed(f32 value)
    {
        speed = value;
        ++speedChanges;
    }

    bool visible = true;
    s32 count = 3;
    Vector3 position{1, 2, 3};
    NameId name{"start"};
    StringW caption{u"caption"};
    f32 speed = 1.0f;
    int speedChanges = 0;
    bool pongHandled = false;
    std::vector<std::string> calls;
};

class Button : public Widget
{
public:
    const PropertyTable& getPropertyTable() const override
    {
        // Button's rows follow all six of Widget's. The second "Count" stays in the table but
        // cannot be reached by name.
        static const PropertyTable table =
            buildPropertyTable(Widget::getPropertyTable(), {
                                                               makeFieldRow<&Button::pressed>("Pressed"),
                                                               // Shadowed by the inherited row.
                                                               makeFieldRow<&Button::ownCount>("Count"),
                                                           });
        return table;
    }

    static const EventMap& getEventMap()
    {
        // The inherited 5001 entry is kept, 5002 is replaced and 5003 is added, giving three
        // entries.
        static const EventMap map =
            buildEventMap(&Widget::getEventMap(), {
                                                      {5002, &callEventMethod<Button, &Button::onButtonPong>},
                                                      {5003, &callEventMethod<Button, &Button::onOther>},
                                                  });
        return map;
    }

    bool onEvent(CEvent* event) override
    {
        return dispatchEvent(event, findEventHandler(getEventMap(), event));
    }

    bool onButtonPong(CEvent*)
    {
        calls.push_back("Button::onButtonPong");
        return true;
    }
    bool onOther(CEvent*)
    {
        calls.push_back("Button::onOther");
        return false;
    }
    // Overriding the virtual method changes handling without a map of its own.
    bool onPing(CEvent* event) override
    {
        calls.push_back("Button::onPing");
        return Widget::onPing(event);
    }

    bool pressed = false;
    s32 ownCount = 0;
};

class Label : public Widget
{
public:
    const PropertyTable& getPropertyTable() const override
    {
        // No rows added, so Label lists exactly Widget's rows.
        static const PropertyTable table = buildPropertyTable(Widget::getPropertyTable(), {});
        return table;
    }
};

// A pre- or post-handler that answers as told and counts what it saw.
class Handler : public CEventListener
{
public:
    explicit Handler(bool answer) : answer(answer) {}
    bool onEvent(CEvent*) override
    {
        ++seen;
        return answer;
    }
    bool answer;
    int seen = 0;
};

template <class T> RefPtr<T> make()
{
    return RefPtr<T>(new T());
}

std::vector<std::string> rowNames(const PropertyTable& table)
{
    std::vector<std::string> names;
    for (const PropertyEntry& row : table)
        names.push_back(row.name.c_str());
    return names;
}

bool post(CEventListener* listener, CEvent* event)
{
    return listener->deliverEvent(DELIVER_HANDLE, event);
}
} // namespace

TEST(PropertyTable, RowsAreInheritedInOrder)
{
    RefPtr<Widget> widget = make<Widget>();
    RefPtr<Button> button = make<Button>();
    RefPtr<Label> label = make<Label>();
    const std::vector<std::string> widgetRows = {"Visible", "Count", "Position", "Name", "Caption", "Speed"};
    EXPECT_EQ(rowNames(widget->getPropertyTable()), widgetRows);
    EXPECT_EQ(rowNames(label->getPropertyTable()), widgetRows);
    std::vector<std::string> buttonRows = widgetRows;
    buttonRows.push_back("Pressed");
    buttonRows.push_back("Count");
    EXPECT_EQ(rowNames(button->getPropertyTable()), buttonRows);
    // CPropertyObject's own table has no rows.
    EXPECT_EQ(CPropertyObject().getPropertyTable().getSize(), 0u);

    // The name scan stops at the first row: the inherited Count wins.
    EXPECT_TRUE(button->setPropertyByName("Count", makeIntValue(8)));
    EXPECT_EQ(button->count, 8);
    EXPECT_EQ(button->ownCount, 0);
    // The first Count, at index 1, is found. Lookups are case-sensitive, and a missing name gives
    // -1.
    EXPECT_EQ(findPropertyIndex(button->getPropertyTable(), "Count"), 1);
    EXPECT_EQ(findPropertyIndex(button->getPropertyTable(), "Pressed"), 6);
    EXPECT_EQ(findPropertyIndex(button->getPropertyTable(), "pressed"), -1);
    EXPECT_TRUE(button->setPropertyByName("Pressed", makeBoolValue(true)));
    EXPECT_TRUE(button->pressed);
}

TEST(PropertyTable, SettersStoreTheFieldsZeroForOtherTypes)
{
    RefPtr<Widget> widget = make<Widget>();
    struct Case
    {
        const char* row;
        PropertyRef value;
        const char* expected; // the getter's text afterwards
    } cases[] = {
        {"Visible", makeIntValue(1), "false"},
        {"Visible", makeBoolValue(true), "true"},
        {"Count", makeFloatValue(2.5f), "0"},
        {"Count", makeIntValue(-4), "-4"},
        {"Position", nullptr, "0;0;0"},
        {"Position", makeVector3dValue(Vector3(4, 5, 6)), "4;5;6"},
        // name rows take any value's text; the empty text is no name
        {"Name", makeIntValue(5), "5"},
        {"Name", makeStringValue(""), ""},
        {"Name", makeStringWValue(StringW(u"wide")), "wide"},
        // text rows take any value's text too
        {"Caption", makeFloatValue(0.5f), "0.5"},
        {"Caption", nullptr, ""},
        {"Speed", makeFloatValue(3.0f), "3"},
        {"Speed", makeStringValue("7"), "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.row) + " <- " + propertyToText(c.value.get()).c_str());
        // Every set reports success even when the value's type does not fit. Such a row stores
        // zero or an empty value: an int into Visible gives false, 2.5 into Count gives 0, and
        // null into Position gives 0;0;0.
        EXPECT_TRUE(widget->setPropertyByName(c.row, c.value));
        PropertyRef value = widget->getPropertyByName(c.row);
        ASSERT_TRUE(value);
        EXPECT_EQ(std::string(propertyToText(value.get()).c_str()), c.expected);
    }
    // The last name set came from a wide string.
    EXPECT_EQ(widget->name, NameId("wide"));
    EXPECT_EQ(widget->speedChanges, 2);

    // Getters answer values of the row's type; a name row answers a "string" value.
    EXPECT_EQ(widget->getPropertyByName("Visible")->getTypeId(), PROPERTY_BOOL);
    EXPECT_EQ(widget->getPropertyByName("Name")->getTypeId(), PROPERTY_STRING);
    EXPECT_EQ(widget->getPropertyByName("Caption")->getTypeId(), PROPERTY_STRINGW);
    EXPECT_EQ(widget->getPropertyByName("Position")->getTypeId(), PROPERTY_VECTOR3D);
}

TEST(PropertyTable, UnknownNamesAndIndicesChangeNothing)
{
    RefPtr<Widget> widget = make<Widget>();
    EXPECT_FALSE(widget->setPropertyByName("Missing", makeIntValue(1)));
    EXPECT_FALSE(widget->setPropertyByName("count", makeIntValue(1)));
    // Widget has rows 0 to 5, so index 6 and -1 are ignored and Count keeps its 3.
    widget->setPropertyByIndex(6, makeIntValue(1));
    widget->setPropertyByIndex(-1, makeIntValue(1));
    EXPECT_EQ(widget->count, 3);
    EXPECT_FALSE(widget->getPropertyByIndex(6));
    EXPECT_FALSE(widget->getPropertyByName("Missing"));
    widget->setPropertyByIndex(1, makeIntValue(11));
    // Index 1 is Count.
    EXPECT_EQ(getIntValue(widget->getPropertyByIndex(1).get()), 11);
}

TEST(EventMap, ClassesInheritAndOverrideHandlers)
{
    RefPtr<Widget> widget = make<Widget>();
    RefPtr<Button> button = make<Button>();
    PingEvent ping;
    PongEvent pong;
    OtherEvent other;

    EXPECT_EQ(Widget::getEventMap().getSize(), 2u);
    EXPECT_EQ(Button::getEventMap().getSize(), 3u);

    EXPECT_TRUE(post(widget.get(), &ping));
    // The pong handler answers false and 5003 has no entry, so both are unhandled for Widget.
    EXPECT_FALSE(post(widget.get(), &pong));
    EXPECT_FALSE(post(widget.get(), &other));
    EXPECT_EQ(widget->calls, (std::vector<std::string>{"Widget::onPing", "Widget::onPong"}));

    // Button's own entry replaces the inherited one in Button only; the inherited entry reaches
    // the overridden virtual method.
    EXPECT_TRUE(post(button.get(), &pong));
    EXPECT_TRUE(post(button.get(), &ping));
    EXPECT_FALSE(post(button.get(), &other));
    EXPECT_EQ(button->calls, (std::vector<std::string>{"Button::onButtonPong", "Button::onPing",
                                                       "Widget::onPing", "Button::onOther"}));
    EXPECT_EQ(findEventHandler(Widget::getEventMap(), &pong), (&callEventMethod<Widget, &Widget::onPong>));
    // A null event finds no handler.
    EXPECT_EQ(findEventHandler(Widget::getEventMap(), nullptr), nullptr);
}

TEST(EventMap, PreAndPostHandlersAroundTheMap)
{
    RefPtr<Widget> widget = make<Widget>();
    PingEvent ping;
    PongEvent pong;
    OtherEvent other;
    RefPtr<Handler> blocking(new Handler(true));
    RefPtr<Handler> post1(new Handler(false));
    RefPtr<Handler> post2(new Handler(true));

    // Without post-handlers an event the map does not handle is unhandled; with them, theirs is
    // the answer.
    EXPECT_FALSE(post(widget.get(), &other));
    widget->addPostHandler(post1.get());
    EXPECT_FALSE(post(widget.get(), &other));
    widget->addPostHandler(post2.get());
    EXPECT_TRUE(post(widget.get(), &other));
    EXPECT_TRUE(post(widget.get(), &pong)); // the map's handler answers false
    // post1 saw the three events after it was added that the map left unhandled: two others and
    // the pong. post2 saw the last two, after post1 had answered false.
    EXPECT_EQ(post1->seen, 3);
    EXPECT_EQ(post2->seen, 2);
    // A handled event does not reach the post-handlers.
    EXPECT_TRUE(post(widget.get(), &ping));
    EXPECT_EQ(post1->seen, 3);

    // A pre-handler that handles the event keeps the map's handler from running.
    widget->calls.clear();
    widget->addPreHandler(blocking.get());
    // The pre-handler answers true, so the map's onPing never runs.
    EXPECT_TRUE(post(widget.get(), &ping));
    EXPECT_TRUE(widget->calls.empty());
    EXPECT_EQ(blocking->seen, 1);
}
