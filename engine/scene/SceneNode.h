// The root node of one scene: holds the scene's scheduler and the scene below it in the scene
// manager's chain, and offers the scene changes to game code as calls into the scene manager.
#pragma once

#include "engine/core/String.h"
#include "engine/scene/ControlNode.h"

class CScheduler;

class SceneNode : public ControlNode
{
public:
    static constexpr s32 TypeId = 7;

    SceneNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~SceneNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // Unhandled state ends go up to the scene manager, which completes transitions with them.
    bool onStateFinished(CEvent* event) override;
    CScheduler* getSceneScheduler() const override { return scheduler; }

    // Set by the scene manager.
    void setSceneBelow(SceneNode* below) { sceneBelow = below; }
    SceneNode* getSceneBelow() const { return sceneBelow; }
    void setScheduler(CScheduler* value) { scheduler = value; }
    CScheduler* getScheduler() const { return scheduler; }

    // Covers the active scene with newScene; the empty names stand for the default states.
    bool pushScene(SceneNode* newScene, bool oldStaysVisible, NameId outState = NameId(),
                   NameId inState = NameId());
    // Returns to the scene steps + 1 places below this one.
    bool goBack(s32 steps, NameId outState = NameId(), NameId inState = NameId());
    SceneNode* showMessageBox(NameId templateName, const Array<StringW>& buttonTexts, const StringW& title,
                              const StringW& body);
    // Loads a scene file and pushes it; the scene or null.
    SceneNode* pushSceneFile(const StringW& path, bool oldStaysVisible, NameId outState = NameId(),
                             NameId inState = NameId());
    // Ends that state at once on the direct children and the template content's top level.
    void stopStateOnChildren(NameId name);

    // The transition state names.
    static NameId navTo();
    static NameId navFrom();
    static NameId navBackTo();
    static NameId navBackFrom();

private:
    CScheduler* scheduler = nullptr; // the scene manager holds the reference
    SceneNode* sceneBelow = nullptr; // not a reference
};
