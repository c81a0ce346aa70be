// The information panel of the selected building on the play screen: a header, a message and five
// resource lines (icon, text, optional arrow) for Gold, Materials, Food, Crystal and Guests, laid
// out as a flowing block within the node's bounds. The play screen fills it and asks for the
// layout; the node also lays itself out when it is drawn after a change.
#pragma once

#include "engine/scene/BaseNode.h"
#include "game/nodes/GameTypeIds.h"

class TextNode;

struct BuildingInfoLine
{
    NameId name;
    StringW text;
    TextNode* textNode = nullptr;  // not held
    BaseNode* iconNode = nullptr;  // not held
    BaseNode* arrowNode = nullptr; // not held
    bool visible = false;
    bool arrow = false;
};

class GBuildingInfoNode : public BaseNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_BUILDING_INFO_NODE;

    GBuildingInfoNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GBuildingInfoNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // Lays the panel out after the base collection when something changed.
    void collectRenderables(Array<RenderEntry>& list) override;
    // Binds the parts below the child "BuildingInfo" and the spacer's sizes.
    void postLoad() override;
    // The spacer sizes and the lines without their nodes; the header and message stay.
    void copyFrom(const BaseNode* other) override;

    void setHeaderVisible(bool value);
    void setMessageVisible(bool value);
    void setLineVisible(NameId line, bool value);
    void setLineArrow(NameId line, bool value);
    // The header, the message and every line; the arrows stay.
    void setAllVisible(bool value);
    // Empties every text and clears every arrow.
    void clearTexts();
    void setHeaderText(const StringW& text);
    void setMessageText(const StringW& text);
    void setLineText(NameId line, const StringW& text);
    // True puts the "Guests" line first, false last; the others keep their order.
    void setGuestsLineFirst(bool value);
    // Does nothing unless something changed and a text dictionary is there.
    void updateLayout();

    bool isLayoutDirty() const { return layoutDirty; }
    s32 getSnapStep() const { return snapStep; }
    f32 getSpacerWidth() const { return spacerWidth; }
    f32 getSpacerHeight() const { return spacerHeight; }
    const Array<BuildingInfoLine>& getLines() const { return lines; }
    TextNode* getHeaderNode() const { return headerNode; }
    TextNode* getMessageNode() const { return messageNode; }

private:
    BuildingInfoLine* findLine(NameId name);
    void flowLayout();

    bool layoutDirty = true;
    f32 spacerWidth = 0.0f;
    f32 spacerHeight = 0.0f;
    s32 snapStep = 5;
    StringW headerText;
    StringW messageText;
    bool headerVisible = false;
    bool messageVisible = false;
    bool guestsFirst = false;
    TextNode* headerNode = nullptr;  // not held
    TextNode* messageNode = nullptr; // not held
    Array<BuildingInfoLine> lines;
};
