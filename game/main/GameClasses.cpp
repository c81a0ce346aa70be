// The game's classes in registration order: first those the game object registers at start-up,
// then those registered with the title when the logos scene becomes current.
#include "game/main/GameClasses.h"

#include "game/nodes/RectangleNode.h"
#include "game/shell/GameClassRegistry.h"

void addGameClasses()
{
    clearGameClasses();
    // Registered by the game object before the first scene loads (the rectangle again with the title).
    addGameClass(StringW(u"GRectangleNode"), &createNodeOf<GRectangleNode>,
                 GAME_CLASS_AT_START_UP | GAME_CLASS_WITH_TITLE);
}
