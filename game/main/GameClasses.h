// The registration point of the game's node classes: every game class that scene files may name
// is listed here once, before start-up, with the group it is registered in.
#pragma once

// Lists the classes with addGameClass (game/shell/GameClassRegistry.h); the program calls it once.
void addGameClasses();
