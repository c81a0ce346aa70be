// The fixture level with a template collection of quest-item controls, a listener that records
// the game events offered to the level, and a parent that records the states its children report
// and the game events queued to it.
#pragma once

#include "engine/core/EventListener.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/world/BuildingEvents.h"
#include "tests/engine/scene/StateRecorder.h"
#include "tests/game/world/LevelTestSupport.h"
#include "tests/support/FakeAudio.h"

#include <string>
#include <vector>

// {type id, item} of each quest-item event; only the type id of other game events.
class QuestEventLog : public CEventListener
{
public:
    bool onEvent(CEvent* event) override
    {
        if (!event || !(event->getCategoryMask() & EVENT_CATEGORY_GAME))
            return false;
        std::string entry = std::to_string(event->getTypeId());
        if (event->getTypeId() >= 4122 && event->getTypeId() <= 4125)
            entry += std::string(":") + itemOf(event).getName().c_str();
        entries.push_back(entry);
        return false;
    }
    static NameId itemOf(CEvent* event)
    {
        switch (event->getTypeId())
        {
        case 4122: return static_cast<GQuestItemDroppedEvent*>(event)->item;
        case 4123: return static_cast<GQuestItemSelectedEvent*>(event)->item;
        case 4124: return static_cast<GQuestItemHoveredEvent*>(event)->item;
        default: return static_cast<GQuestItemUnhoveredEvent*>(event)->item;
        }
    }
    std::vector<std::string> entries;
};

// Takes the states its children report (a child lacking the state passes it up) and the game
// events that reach it.
class StateWitness : public BaseNode
{
public:
    StateWitness(BaseNode* manager) : BaseNode(ContentRef(), nullptr, manager) {}
    bool onEvent(CEvent* event) override
    {
        if (auto* started = eventCast<CChildAnimStateStartedEvent>(event))
            states.push_back(started->stateName.getName().c_str());
        else if (event && (event->getCategoryMask() & EVENT_CATEGORY_GAME))
            gameEvents.push_back(event->getTypeId());
        return BaseNode::onEvent(event);
    }
    bool saw(const char* state) const
    {
        for (const std::string& name : states)
            if (name == state)
                return true;
        return false;
    }
    std::vector<std::string> states;
    std::vector<s32> gameEvents;
};

template <class T = BaseNode> T* namedChild(BaseNode* parent, const char* name, BaseNode* manager = nullptr)
{
    T* node = new T(ContentRef(), parent, manager);
    node->drop();
    node->setName(NameId(name));
    return node;
}

struct QuestItemLevel
{
    QuestItemLevel()
    {
        placed.bind();
        placed.show();
        placed.level->addPreHandler(&log);
        FakeSound::playLog().clear();
    }
    ~QuestItemLevel()
    {
        placed.level->removePreHandler(&log);
        if (placed.overlay())
            placed.overlay()->setTemplateCollection(nullptr);
    }
    // Templates get their content from here once the collection is loaded and set.
    void useTemplates()
    {
        templates->postLoad();
        placed.overlay()->setTemplateCollection(templates.get());
    }
    SceneManager* manager() const { return placed.overlay(); }

    PlacedLevel placed;
    RefPtr<TemplateCollectionNode> templates{new TemplateCollectionNode(ContentRef(), nullptr, nullptr)};
    QuestEventLog log;
};
