// One level on the level map: a button whose "LevelMarker" child shows whether the level is open,
// the medal earned on it, whether it is the selected level and whether the pointer is over it; it
// plays the unlock animation of a newly opened level and keeps its number upright while the map's
// circle turns.
#pragma once

#include "engine/nodes/ButtonNode.h"
#include "game/nodes/GameTypeIds.h"

class TextNode;

class GMapLocationButton : public ButtonNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_MAP_LOCATION_BUTTON;

    GMapLocationButton(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GMapLocationButton() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // The level number turns against the button's and its ancestors' rotation.
    void updateAbsoluteTransform() override;
    void postLoad() override;
    // Plays "NewLevel" when the marker's unlock animation ends.
    bool onStateFinished(CEvent* event) override;
    // Binds the marker's "Text" and "HintTarget" anew and shows the marker state afresh.
    void instantiateTemplate() override;
    void updateHoverVisual() override;
    // The marker rule: the state for the flags, applied only when it changed.
    void applyFocusState() override;

    void setAvailable(bool value);
    void setBronze(bool value);
    void setSilver(bool value);
    void setGold(bool value);
    void setSelected(bool value);
    // The button's caption and the marker's number.
    void setText(const StringW& value);
    // The marker's unlock animation; the button becomes available and selected.
    void showNewlyUnlocked();

    bool isAvailable() const { return available; }
    bool isBronze() const { return bronze; }
    bool isSilver() const { return silver; }
    bool isGold() const { return gold; }
    bool isSelected() const { return selected; }
    NameId getMarkerState() const { return markerState; }
    ControlNode* getLevelMarker() const { return levelMarker; }
    TextNode* getMarkerText() const { return markerText; }
    BaseNode* getHintTarget() const { return hintTarget; }
    // The marker state the flags call for.
    NameId chooseMarkerState() const;

private:
    void releaseMarkerParts();

    bool available = false;
    bool bronze = false;
    bool silver = false;
    bool gold = false;
    bool selected = false;
    NameId markerState;
    ControlNode* levelMarker = nullptr; // a child, no reference
    TextNode* markerText = nullptr;     // one reference
    BaseNode* hintTarget = nullptr;     // one reference
};
