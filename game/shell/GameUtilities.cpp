// Shared game helpers.
#include "game/shell/GameUtilities.h"

#include "engine/core/TextConversions.h"
#include "engine/scene/BaseNode.h"
#include "game/shell/GameNames.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace
{
// The numbers read go to result; their count is returned. With dashSeparates a '-' right after the
// first number separates ("5-10" is 5 and 10) instead of starting a negative second one.
u32 readIntPair(const wchar* text, IntPair& result, bool dashSeparates)
{
    if (!text)
        return 0;
    s32* slots[2] = {&result.first, &result.second};
    const wchar* cursor = text;
    u32 read = 0;
    for (u32 index = 0; index < 2; ++index)
    {
        if (dashSeparates && index == 1 && *cursor == u'-')
            ++cursor;
        while (*cursor && *cursor != u'-' && (*cursor < u'0' || *cursor > u'9'))
            ++cursor;
        if (!*cursor)
            break;
        const wchar* end = cursor;
        *slots[index] = parseIntW(cursor, &end);
        // A lone '-' is consumed by nothing: step over it so the walk always moves on.
        cursor = end > cursor ? end : cursor + 1;
        read = index + 1;
    }
    return read;
}
} // namespace

IntPair parseIntRange(const wchar* text)
{
    IntPair result;
    readIntPair(text, result, false);
    return result;
}

IntPair parseValueRange(const wchar* text, bool* mended)
{
    IntPair result;
    if (readIntPair(text, result, true) == 1)
        result.second = result.first;
    const bool negative = result.first < 0 || result.second < 0;
    result.first = std::max(result.first, 0);
    result.second = std::max(result.second, 0);
    const bool reversed = result.first > result.second;
    if (reversed)
        std::swap(result.first, result.second);
    if (mended)
        *mended = negative || reversed;
    return result;
}

s32 textDisplayTime(s32 characterCount)
{
    // In 64 bits: a text of some 26 million characters would pass the int range.
    const s64 ms = s64(characterCount / 12) * 1000;
    return s32(std::clamp<s64>(ms, 4000, std::numeric_limits<s32>::max()));
}

StringW formatLocalTime(const char* format)
{
    if (!format)
        return StringW();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return StringW();
    char buffer[250];
    size_t length = std::strftime(buffer, sizeof(buffer), format, &local);
    buffer[length] = 0;
    return StringW(buffer);
}

bool isQuestToolItem(NameId item)
{
    static const NameId tools[] = {GameNames::QuestHammer, GameNames::QuestAxe, GameNames::QuestPickAxe,
                                   GameNames::QuestGardenScissors};
    return std::find(std::begin(tools), std::end(tools), item) != std::end(tools);
}

const Map<NameId, s32>& resourceLimits()
{
    static const Map<NameId, s32> limits = []
    {
        Map<NameId, s32> caps;
        caps.insert(GameNames::Gold, 9999999);
        caps.insert(GameNames::Materials, 99999);
        caps.insert(GameNames::Crystal, 9999);
        caps.insert(GameNames::Food, 9999);
        return caps;
    }();
    return limits;
}

s32 sumPositiveCounts(const Map<NameId, s32>& counts)
{
    // Counts come from documents: the sum stops at the largest s32 instead of wrapping negative.
    s64 sum = 0;
    for (const auto& entry : counts)
    {
        if (entry.value > 0)
            sum = std::min<s64>(sum + entry.value, 0x7FFFFFFF);
    }
    return s32(sum);
}

void setStatesForCounts(BaseNode* node, const Map<NameId, s32>& counts, NameId suffix)
{
    if (!node)
        return;
    for (const auto& entry : counts)
    {
        if (entry.value <= 0)
            continue;
        NameId state = entry.key;
        if (!suffix.isEmpty())
        {
            String name(entry.key.getName());
            name.append(suffix.getName());
            state = NameId(name);
        }
        node->setStateRecursive(state, nullptr, 1);
    }
}
