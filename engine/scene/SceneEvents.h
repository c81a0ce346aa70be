// Scene change notifications (category 32), sent by the scene manager to the scenes involved. None
// holds a reference to its scenes.
#pragma once

#include "engine/core/Event.h"

class SceneNode;

// {old scene, new scene, forward}: forward is true for a replace or a push, false going back.
class CSceneTransitionStartEvent : public CEventOf<45, EVENT_ID_NODE>
{
public:
    CSceneTransitionStartEvent(SceneNode* from, SceneNode* to, bool isForward)
        : CEventOf(EVENT_CATEGORY_NODE), oldScene(from), newScene(to), forward(isForward)
    {
    }
    SceneNode* oldScene;
    SceneNode* newScene;
    bool forward;
};

class CSceneChangedEvent : public CEventKindOf<CSceneTransitionStartEvent, 47>
{
public:
    using CEventKindOf::CEventKindOf;
};

// Queued to a scene whose transition state ended, with the completed transition's flags; its
// forward flag is keepOld (true when the old scene stayed below: a push or a replace).
class CSceneTransitionEndEvent : public CEventKindOf<CSceneTransitionStartEvent, 46>
{
public:
    CSceneTransitionEndEvent(SceneNode* from, SceneNode* to, bool keep, bool staysVisible)
        : CEventKindOf(from, to, keep), keepOld(keep), oldStaysVisible(staysVisible)
    {
    }
    bool keepOld;
    bool oldStaysVisible;
};

// Queued to the scene under a message box that closed, with the box's result.
class CMessageBoxClosedEvent : public CEventOf<48, EVENT_ID_NODE>
{
public:
    explicit CMessageBoxClosedEvent(s32 boxResult) : CEventOf(EVENT_CATEGORY_NODE), result(boxResult) {}
    s32 result;
};
