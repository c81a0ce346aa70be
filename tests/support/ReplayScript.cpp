// ReplayScript: records in the game's little-endian replay format.
#include "ReplayScript.h"

#include <cctype>
#include <fstream>

namespace
{
void put16(std::string& out, uint16_t value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char(value >> 8));
}

// The virtual key of an ASCII character on a US keyboard, and whether it needs shift.
int virtualKeyOf(char c, bool& shift)
{
    // Letters map to their upper-case code, with shift only for capitals, and digits and space are
    // their own code. Any character not listed gives key 0, while type still sends the character
    // itself.
    shift = std::isupper(static_cast<unsigned char>(c)) != 0;
    if (std::isalpha(static_cast<unsigned char>(c)))
        return std::toupper(static_cast<unsigned char>(c));
    if (std::isdigit(static_cast<unsigned char>(c)) || c == ' ')
        return c;
    switch (c)
    {
    case '.':
        return 190;
    case ',':
        return 188;
    case '-':
        return 189;
    case '_':
        shift = true;
        return 189;
    case '!':
        shift = true;
        return '1';
    default:
        return 0;
    }
}
} // namespace

void ReplayScript::header(uint16_t type)
{
    // Every record starts with the current script time as 4 little-endian bytes, followed by the
    // 2-byte type.
    const uint32_t stamp = uint32_t(time);
    for (int shift = 0; shift < 32; shift += 8)
        data.push_back(char((stamp >> shift) & 0xFF));
    put16(data, type);
}

void ReplayScript::keyRecord(uint16_t type, int virtualKey, char16_t character, int modifiers)
{
    header(type);
    put16(data, uint16_t(character));
    data.push_back(char(virtualKey & 0xFF));
    // Only the low three modifier bits are kept.
    data.push_back(char(modifiers & 7));
}

void ReplayScript::mouseRecord(uint16_t type, int x, int y)
{
    header(type);
    // The value goes through int16_t so a negative coordinate keeps its two's-complement form: -1
    // is stored as 0xFFFF.
    put16(data, uint16_t(int16_t(x)));
    put16(data, uint16_t(int16_t(y)));
}

ReplayScript& ReplayScript::wait(int steps)
{
    // Waiting writes no record; it only moves the stamp of later records forward.
    time += steps * kStepMs;
    return *this;
}

ReplayScript& ReplayScript::keyDown(int virtualKey, char16_t character, int modifiers)
{
    keyRecord(kKeyDown, virtualKey, character, modifiers);
    return *this;
}

ReplayScript& ReplayScript::keyUp(int virtualKey, char16_t character, int modifiers)
{
    keyRecord(kKeyUp, virtualKey, character, modifiers);
    return *this;
}

ReplayScript& ReplayScript::key(int virtualKey, char16_t character, int modifiers)
{
    // A press spans two steps: down, a step, up, a step.
    keyDown(virtualKey, character, modifiers).wait(1);
    return keyUp(virtualKey, character, modifiers).wait(1);
}

ReplayScript& ReplayScript::type(const std::string& text)
{
    for (char c : text)
    {
        bool shift = false;
        const int virtualKey = virtualKeyOf(c, shift);
        // For "Hi" this writes four records over four steps, H with shift and i without.
        key(virtualKey, char16_t(static_cast<unsigned char>(c)), shift ? kShift : 0);
    }
    return *this;
}

ReplayScript& ReplayScript::move(int x, int y)
{
    mouseRecord(kMouseMove, x, y);
    return *this;
}

ReplayScript& ReplayScript::click(int x, int y)
{
    move(x, y).wait(1);
    mouseRecord(kLeftDown, x, y);
    wait(1);
    mouseRecord(kLeftUp, x, y);
    return wait(1);
}

ReplayScript& ReplayScript::rightClick(int x, int y)
{
    move(x, y).wait(1);
    mouseRecord(kRightDown, x, y);
    wait(1);
    mouseRecord(kRightUp, x, y);
    return wait(1);
}

ReplayScript& ReplayScript::drag(int fromX, int fromY, int toX, int toY, int moves)
{
    move(fromX, fromY).wait(1);
    mouseRecord(kLeftDown, fromX, fromY);
    wait(1);
    for (int i = 1; i <= moves; ++i)
    {
        // Integer steps toward the target, with the last step landing on it exactly: from x 0 to
        // 10 in 3 moves gives 3, 6 and 10. With 0 moves the loop is skipped and the button goes up
        // at the target.
        move(fromX + (toX - fromX) * i / moves, fromY + (toY - fromY) * i / moves);
        wait(1);
    }
    mouseRecord(kLeftUp, toX, toY);
    return wait(1);
}

ReplayScript& ReplayScript::screenshot()
{
    return key('S', 0, kControl | kShift);
}

ReplayScript& ReplayScript::closeRequest()
{
    header(kCloseRequest);
    return *this;
}

ReplayScript& ReplayScript::quit()
{
    header(kQuit);
    return *this;
}

ReplayScript& ReplayScript::activate(bool active)
{
    header(kActivation);
    // The payload is one byte, 1 for active and 0 for inactive.
    data.push_back(char(active ? 1 : 0));
    return *this;
}

ReplayScript& ReplayScript::raw(int32_t stamp, uint16_t type, const std::string& payload)
{
    // The given stamp applies to this record only. The script time is restored afterwards so later
    // records continue from it.
    const int saved = time;
    time = stamp;
    header(type);
    time = saved;
    data += payload;
    return *this;
}

bool ReplayScript::save(const std::string& path) const
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(data.data(), std::streamsize(data.size()));
    // Returns false when the file could not be opened or written.
    return bool(file);
}
