// GTwoSpritesProgressBarNode: the split of the two cropped sprites at the value's point.
#include "game/nodes/TwoSpritesProgressBarNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/PropertyContentValues.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/property/PropertySet.h"

#include <algorithm>

namespace
{
// A child of the bar, so that child indices and recursive states reach it; flagged once it is in
// the children, so that scene files and copies leave it out. The field keeps the reference new
// gives, so that a sprite taken out of the children never leaves it dangling.
SpriteNode* makeSprite(GTwoSpritesProgressBarNode* bar, BaseNode* manager)
{
    SpriteNode* sprite = new SpriteNode(ContentRef(), bar, manager);
    sprite->setGhost(true);
    return sprite;
}

// Only x, y, width and height change: the sprite's own z position and depth bound are read back
// and kept, while the pivot is replaced on every call.
void place(SpriteNode* sprite, f32 x, f32 y, f32 width, f32 height, const Vector2& pivot)
{
    const Vector3 position = sprite->getPosition();
    const Vector3 bounds = sprite->getBounds();
    sprite->setPosition(Vector3(x, y, position.z));
    sprite->setBounds(Vector3(width, height, bounds.z));
    sprite->setImagePivotPoint(pivot);
}
} // namespace

GTwoSpritesProgressBarNode::GTwoSpritesProgressBarNode(const ContentRef& ref, BaseNode* parentNode,
                                                       BaseNode* manager)
    : BaseProgressBarNode(ref, parentNode, manager)
{
    // Both sprites exist for the node's whole life, so the texture accessors and updateVisual use
    // them without null checks.
    emptySprite = makeSprite(this, manager);
    filledSprite = makeSprite(this, manager);
}

GTwoSpritesProgressBarNode::~GTwoSpritesProgressBarNode()
{
    // Drops the reference each field keeps, whether or not that sprite is still among the
    // children.
    for (SpriteNode* sprite : {emptySprite, filledSprite})
        sprite->drop();
}

const PropertyTable& GTwoSpritesProgressBarNode::getPropertyTable() const
{
    // Adds the two texture rows to the base table. Their names match the keys that saveProperties
    // and loadProperties use. The static table is built once and shared by every bar.
    static const PropertyTable table = buildPropertyTable(
        BaseProgressBarNode::getPropertyTable(),
        {
            makeAccessorRow<&GTwoSpritesProgressBarNode::getEmptyTexture,
                            &GTwoSpritesProgressBarNode::setEmptyTexture>("AtlasTexture1"),
            makeAccessorRow<&GTwoSpritesProgressBarNode::getFilledTexture,
                            &GTwoSpritesProgressBarNode::setFilledTexture>("AtlasTexture2"),
        });
    return table;
}

BaseNode* GTwoSpritesProgressBarNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GTwoSpritesProgressBarNode>(this, parentNode, manager);
}

const StringW& GTwoSpritesProgressBarNode::getTypeName() const
{
    static const StringW name(u"GTwoSpritesProgressBarNode");
    return name;
}

const StringW& GTwoSpritesProgressBarNode::getClassName() const
{
    return getTypeName();
}

s32 GTwoSpritesProgressBarNode::getTypeId() const
{
    return TypeId;
}

bool GTwoSpritesProgressBarNode::isKindOf(s32 id) const
{
    // Falls back to the base chain, so a bar also answers to the ids BaseProgressBarNode accepts.
    return id == TypeId || BaseProgressBarNode::isKindOf(id);
}

CAtlasTexture* GTwoSpritesProgressBarNode::getEmptyTexture() const
{
    // The textures live only on the sprites, so each getter returns whatever its sprite currently
    // shows.
    return emptySprite->getAtlasTexture();
}

void GTwoSpritesProgressBarNode::setEmptyTexture(CAtlasTexture* texture)
{
    emptySprite->setAtlasTexture(texture);
}

CAtlasTexture* GTwoSpritesProgressBarNode::getFilledTexture() const
{
    return filledSprite->getAtlasTexture();
}

void GTwoSpritesProgressBarNode::setFilledTexture(CAtlasTexture* texture)
{
    filledSprite->setAtlasTexture(texture);
}

void GTwoSpritesProgressBarNode::postLoad()
{
    BaseProgressBarNode::postLoad();
    const f32 width = Bounds.x;
    const f32 height = Bounds.y;
    static const NameId areaName("SlidingArea");
    // Without a SlidingArea the insets and scales keep their current values (0 and 1 on a new
    // bar), so the value runs over the full length.
    if (BaseNode* area = findChild(areaName, 1))
    {
        const Vector3 position = area->getPosition();
        const Vector3 size = area->getBounds();
        // Insets are clamped at 0, so an area that sticks out past the bar does not lengthen the
        // run. With width 200 and an area at x 20 that is 160 wide: leftInset 20, right 20,
        // horizontalScale 200 / 160 = 1.25.
        leftInset = std::max(position.x, 0.0f);
        const f32 right = std::max(width - position.x - size.x, 0.0f);
        horizontalScale = width / (width - leftInset - right);
        const f32 top = std::max(position.y, 0.0f);
        // Only the bottom inset is kept, because vertical bars fill upward from it; the top inset
        // only enters the scale.
        bottomInset = std::max(height - position.y - size.y, 0.0f);
        verticalScale = height / (height - top - bottomInset);
    }
    // A square bar counts as horizontal, the same test updateVisual uses.
    const bool horizontal = height <= width;
    for (SpriteNode* sprite : {emptySprite, filledSprite})
    {
        // The axis the value runs along gets stretch mode 3 and the cross axis gets 2; a vertical
        // bar swaps them.
        sprite->setImageStretchX(horizontal ? 3 : 2);
        sprite->setImageStretchY(horizontal ? 2 : 3);
    }
    // Redraws so the sprites take the new insets and stretch modes at once.
    updateVisual();
}

void GTwoSpritesProgressBarNode::copyFrom(const BaseNode* other)
{
    BaseProgressBarNode::copyFrom(other);
    // Copying from itself, or from a node of another kind, changes only base state. Textures are
    // carried over here because the sprites themselves are not copied.
    if (const GTwoSpritesProgressBarNode* bar = nodeCast<GTwoSpritesProgressBarNode>(other);
        bar && bar != this)
    {
        emptySprite->setAtlasTexture(bar->getEmptyTexture());
        filledSprite->setAtlasTexture(bar->getFilledTexture());
    }
}

void GTwoSpritesProgressBarNode::updateVisual()
{
    const f32 width = Bounds.x;
    const f32 height = Bounds.y;
    // A bar without area shows nothing rather than sizes made of 0 / 0.
    if (!(width > 0.0f) || !(height > 0.0f))
    {
        place(filledSprite, 0.0f, 0.0f, 0.0f, 0.0f, Vector2());
        place(emptySprite, 0.0f, 0.0f, 0.0f, 0.0f, Vector2());
        return;
    }
    const f32 span = range.MaxValue - range.MinValue;
    // The fraction of the range that is filled; an empty or inverted range counts as 0.
    const f32 c = span > 0.0f ? (range.Value - range.MinValue) / span : 0.0f;
    if (height <= width)
    {
        // d shrinks the fraction to the part between the insets, and the left inset is added back.
        // With the numbers above and value 50 of 0..100: c 0.5, d 0.4, split 200 x 0.4 + 20 = 100,
        // so filled covers x 0..100 and empty covers x 100..200. At c 0 the left inset still shows
        // filled; at c 1 split is 180 and the right inset stays empty.
        const f32 d = c / horizontalScale;
        const f32 split = width * d + leftInset;
        place(filledSprite, 0.0f, 0.0f, split, height, Vector2());
        // Each sprite gets its own offset within the bar as its image pivot.
        place(emptySprite, split, 0.0f, width * (1.0f - d) - leftInset, height, Vector2(split, 0.0f));
    }
    else
    {
        const f32 d = c / verticalScale;
        // Vertical bars fill upward: the empty sprite takes the top, with split measured from y 0.
        // With height 200, insets of 20 and c 0.5: d 0.4, split 200 x 0.6 - 20 = 100, so filled
        // starts at y 100 with height 80 + 20 = 100.
        const f32 split = height * (1.0f - d) - bottomInset;
        place(emptySprite, 0.0f, 0.0f, width, split, Vector2());
        place(filledSprite, 0.0f, split, width, height * d + bottomInset, Vector2(0.0f, split));
    }
}

void GTwoSpritesProgressBarNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseProgressBarNode::saveProperties(properties);
    if (CAtlasTexture* texture = getEmptyTexture())
        properties->set("AtlasTexture1", makeAtlasTextureValue(texture));
    if (CAtlasTexture* texture = getFilledTexture())
        properties->set("AtlasTexture2", makeAtlasTextureValue(texture));
}

void GTwoSpritesProgressBarNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseProgressBarNode::loadProperties(properties);
    if (PropertyRef value = properties->get("AtlasTexture1"))
        setEmptyTexture(getAtlasTextureValue(value.get()));
    if (PropertyRef value = properties->get("AtlasTexture2"))
        setFilledTexture(getAtlasTextureValue(value.get()));
}

void GTwoSpritesProgressBarNode::collectRenderables(Array<RenderEntry>& list)
{
    // An invisible bar adds nothing and skips the refresh.
    if (!Visible)
        return;
    refreshIfDirty();
    // When clipped, the node is listed once, with element 14 of its absolute transform in its
    // entry, and render gathers the content later. Otherwise the content goes straight into the
    // caller's list.
    if (ChildrenClipped)
        list.append(RenderEntry{this, 0, absoluteTransform[14]});
    else
        collectContent(list);
}

void GTwoSpritesProgressBarNode::render(IVideoDriver* driver, u32)
{
    // Unclipped content was already listed by collectRenderables, so gathering it here would draw
    // it twice.
    if (!ChildrenClipped)
        return;
    Array<RenderEntry> list;
    collectContent(list);
    renderClippedEntries(driver, list);
}

void GTwoSpritesProgressBarNode::collectContent(Array<RenderEntry>& list)
{
    // The sprites go first, under the template and the other children, clipped or not.
    const bool ownEmpty = emptySprite->getParent() == this;
    const bool ownFilled = filledSprite->getParent() == this;
    if (ownEmpty)
        emptySprite->collectRenderables(list);
    if (ownFilled)
        filledSprite->collectRenderables(list);
    if (BaseNode* root = getTemplateRoot())
        root->collectRenderables(list);
    // The ownership flags keep each sprite from being listed a second time while it is still a
    // child; a sprite moved elsewhere is not drawn by the bar.
    for (BaseNode* child : children)
        if (!(ownEmpty && child == emptySprite) && !(ownFilled && child == filledSprite))
            child->collectRenderables(list);
}
