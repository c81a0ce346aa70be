// The level's goals as a tree read from the level configuration: the root (one per level), its
// stages run one after the other, their objectives groups, and the objectives proper. Checks come
// from the level; every change is reported as a game event posted to the level scene.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/ScheduledObject.h"
#include "engine/core/String.h"
#include "engine/scene/BaseNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/LevelObjective.h"

class CEvent;
class CEventListener;
class IScheduler;
class IXMLReader;

class GObjective : public CScheduledObject
{
public:
    GObjective();
    ~GObjective() override;

    bool onTimer(u32 elapsedMs) override { return update(s32(elapsedMs)); }

    // The scheduler callback; false leaves the scheduler.
    virtual bool update(s32 ms);
    virtual void setLevelScene(GGameLevelScene* level);
    // With force the objective completes; the result is the completed flag (the root and the stages
    // answer whether they checked at all).
    virtual bool checkCompleted(bool force) = 0;
    virtual void activate();
    virtual void onCompleted();
    virtual StringW descriptionText(bool full) const;
    virtual StringW progressText() const;
    virtual Array<NameId> leadingOnRoadGroups() const;
    virtual void releaseChildren();
    virtual void setScheduler(IScheduler* scheduler);
    virtual s32 countPlainChildren() const;
    virtual void readXML(IXMLReader* reader);
    virtual void resetAll();
    virtual void reset();
    // Called as the objective leaves its tree: nothing may reach the level through it any more.
    virtual void leaveTree() {}

    void setCompleted(bool flag);
    bool isOneChildLeft() const;
    Array<NameId> collectOnRoadGroups() const;
    // The start elements up to the end tag of element (none for the empty form): name -> "Value".
    void readResources(IXMLReader& reader, const StringW& element);
    // Appends an objective that already has its level scene; the list takes one reference.
    void appendChild(GObjective* child) { children.append(child); }

    GGameLevelScene* getLevelScene() const { return levelScene.get(); }

    NameId nameId;
    bool hidden = false;
    bool holdsUserObjective = false;
    bool enabled = true;
    Array<NameId> showList;
    Array<NameId> activateList;
    NameId buildingsGroup;
    Array<NameId> objectsToHide;
    NameId onRoadGroup;
    StringW hint;
    Map<NameId, s32> resources;
    bool activated = false;
    bool completed = false;
    Array<GObjective*> children; // one reference each

protected:
    // The common completion pattern of the kinds over their condition.
    bool applyCondition(bool force, bool condition);
    // Event routes: the level's own handler, else up its ancestors; a node's own handler, else down
    // its subtree. Nothing is posted without a level scene.
    void postUp(CEvent* event) const;
    void postDown(BaseNode* from, CEvent* event) const;
    void playCue(const char* cue) const;
    // Joins the pre-handlers of the level's scene node (the level itself when it has none),
    // leaving the node it listened at before.
    void listenAtSceneNode(CEventListener* listener, NodeWeakPtr<BaseNode>& node) const;
    static void stopListening(CEventListener* listener, NodeWeakPtr<BaseNode>& node);
    // The element's name and its Name attribute, for log lines written after its children are read.
    static StringW describeElement(const IXMLReader& reader);

    NodeWeakPtr<GGameLevelScene> levelScene;
    IScheduler* objectiveScheduler = nullptr; // not held
};

// The root: implements what the level asks of its objectives.
class GLevelObjective : public GObjective, public ILevelObjective
{
public:
    GLevelObjective();
    ~GLevelObjective() override;

    bool checkCompleted(bool force) override;
    void activate() override;
    void onCompleted() override;
    void reset() override;
    void readXML(IXMLReader* reader) override;
    Array<NameId> leadingOnRoadGroups() const override { return GObjective::leadingOnRoadGroups(); }
    bool isOneChildLeft() const override { return GObjective::isOneChildLeft(); }
    s32 countPlainGroupsInStage() const override;
    // False when the document gave no stage and only the closing celebration is left: such a
    // level would count as won before it started.
    bool hasStages() const;
    Array<NameId> stageBuildingGroups() const override;
    Array<NameId> stageOnRoadGroups() const override;

    s32 currentStage = -1;

private:
    GObjective* current() const;

    s32 stagesRead = 0;
};

// After the last stage: starts the celebration and completes when it is over.
class GFinalStageObjective : public GObjective
{
public:
    GFinalStageObjective();
    bool checkCompleted(bool force) override;
    void activate() override;
    void readXML(IXMLReader*) override {}
};

