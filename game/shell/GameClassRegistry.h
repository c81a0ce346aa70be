// The game's node classes for the node factory, and the title set-up that goes with them.
//
// Scene files name each node's class, and the factory makes only registered classes. The program
// lists every game class once, before start-up, with addGameClass (its registration point is
// addGameClasses in game/main): a few are registered when the game object starts, the rest when
// the logos scene becomes current.
#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/scene/NodeFactory.h"

enum GameClassGroup : u32
{
    // Registered by the game object before the first scene loads.
    GAME_CLASS_AT_START_UP = 1,
    // Registered with the title, when the logos scene becomes current.
    GAME_CLASS_WITH_TITLE = 2,
};

// Adds a class to the list; groups is a combination of GameClassGroup bits. The list keeps the
// order of the calls, which is the order of registration within each group.
void addGameClass(const StringW& name, NodeCreator creator, u32 groups);
// Forgets every listed class (the factory keeps what it was given).
void clearGameClasses();

// Each registers its group's classes with the service registry's node factory; a name the
// factory already knows keeps its first creator.
void registerStartUpClasses();
void registerGameClasses();

// Loads "strings/Dictionary.xml", sets the title and window caption from "TitleName" (the built-in
// title when that text is empty) and the thousands delimiter from "ThousandsDelimiter".
void setupTitleAndDictionary();

// The separator of grouped numbers (',' at start, 0 for none), set from the dictionary.
extern wchar thousandsDelimiter;
// From "%ThousandsDelimiter%": ',' without the key, else its first character (a line break gives a
// space), 0 for an empty text.
void updateThousandsDelimiter();
