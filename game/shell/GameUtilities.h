// Small functions shared by the level, objective, tutorial and shell code: how long a text stays on
// screen, local-time stamps for file names, the quest-tool test, the resource caps and two helpers
// over name-to-count maps.
#pragma once

#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

class BaseNode;

// Two integers of a configuration text: each starts at '-' or a digit, every other character
// separates; missing ones are 0 ("10;20", "10 20" and "10,20" all give 10 and 20, "10-20" 10 and -20).
struct IntPair
{
    s32 first = 0;
    s32 second = 0;
};
IntPair parseIntRange(const wchar* text);
// A range of amounts or times, made usable for random draws: read as above except that a '-' right
// after the first number separates ("5-10" is 5 to 10); one number n gives (n, n), both ends are at
// least 0, and a reversed pair is swapped. mended, when given, tells whether an end was raised to 0
// or the pair swapped.
IntPair parseValueRange(const wchar* text, bool* mended = nullptr);

// max(4000, (characterCount / 12) * 1000) milliseconds.
s32 textDisplayTime(s32 characterCount);

// The current local time through strftime (at most 249 characters); empty for a null format.
// Only for names of files and folders: game logic takes its time from the application's clock.
StringW formatLocalTime(const char* format);

// True for "QuestHammer", "QuestAxe", "QuestPickAxe" and "QuestGardenScissors".
bool isQuestToolItem(NameId item);

// The largest amount of a resource the level stock holds; resources without an entry have no cap.
const Map<NameId, s32>& resourceLimits();

// The sum of the counts above 0, at most the largest s32.
s32 sumPositiveCounts(const Map<NameId, s32>& counts);

// For every entry with a count above 0, in key order, the node's direct children enter the state
// named by the key, or by the key's text followed by the suffix's text when a suffix is given.
void setStatesForCounts(BaseNode* node, const Map<NameId, s32>& counts, NameId suffix);
