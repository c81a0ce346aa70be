// Scene change notifications (category 32), sent by the scene manager to the scenes involved. None
// holds a reference to its scenes.
#pragma once

#include "engine/core/Event.h"

class SceneNode;

// {old scene, new scene, forward}: forward is true for a replace or a push, false going back.
template <s32 Id, s32... Ancestors>
class CSceneChangeEventOf : public CEventOf<Id, Ancestors..., EVENT_ID_NODE>
{
public:
    CSceneChangeEventOf(SceneNode* from, SceneNode* to, bool isForward)
        : CEventOf<Id, Ancestors..., EVENT_ID_NODE>(EVENT_CATEGORY_NODE), oldScene(from), newScene(to),
          forward(isForward)
    {
    }
    SceneNode* oldScene;
    SceneNode* newScene;
    bool forward;
};

class CSceneTransitionStartEvent : public CSceneChangeEventOf<45>
{
public:
    using CSceneChangeEventOf::CSceneChangeEventOf;
};

class CSceneChangedEvent : public CSceneChangeEventOf<47, 45>
{
public:
    using CSceneChangeEventOf::CSceneChangeEventOf;
};

// Queued to a scene whose transition state ended, with the completed transition's flags.
class CSceneTransitionEndEvent : public CEventOf<46, 45, EVENT_ID_NODE>
{
public:
    CSceneTransitionEndEvent(SceneNode* from, SceneNode* to, bool keep, bool staysVisible)
        : CEventOf(EVENT_CATEGORY_NODE), oldScene(from), newScene(to), keepOld(keep),
          oldStaysVisible(staysVisible)
    {
    }
    SceneNode* oldScene;
    SceneNode* newScene;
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
