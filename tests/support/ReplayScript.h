// Writes replay files for end-to-end tests: the game's record format, built as a script of input
// on the stepped test clock. Each step is one 20 ms update of the game. Mouse positions are in
// game-screen units (1024 x 768, the same whatever the window's size).
//
//     ReplayScript replay;
//     replay.wait(150)                  // the logos play for 3 s
//           .key(VK_ESCAPE)             // press and release (two steps)
//           .type("Ann")                // one key press per character
//           .click(512, 400)            // move, left down, left up (three steps)
//           .screenshot()               // Ctrl+Shift+S, needs developer mode ("cheats")
//           .wait(10)
//           .quit();                    // the run ends with exit code 0
//     GameRun run;
//     run.startReplay(program, work.path, replay);
//
// Every record is stamped with the script's time before the call; a call that takes steps moves
// the time on afterwards, so the next record comes later.
#pragma once

#include <cstdint>
#include <string>

class ReplayScript
{
public:
    // Milliseconds of one step: the game's fixed update step.
    static constexpr int kStepMs = 20;

    // Modifier flags of key records.
    static constexpr int kShift = 4;
    static constexpr int kControl = 2;
    static constexpr int kAlt = 1;

    // Record types.
    static constexpr int kActivation = 22;
    static constexpr int kCloseRequest = 24;
    static constexpr int kQuit = 25;
    static constexpr int kMouseMove = 26;
    static constexpr int kLeftDown = 27;
    static constexpr int kRightDown = 28;
    static constexpr int kLeftUp = 30;
    static constexpr int kRightUp = 31;
    static constexpr int kKeyDown = 37;
    static constexpr int kKeyUp = 38;

    // Moves the time on by steps updates.
    ReplayScript& wait(int steps);

    // Key down at the current time, key up one step later (virtual key codes as on Windows: 'A'
    // to 'Z', '0' to '9', 13 Enter, 27 Esc, 32 space, 8 backspace, 112 F1...). character is the
    // UTF-16 unit the key types, 0 for none.
    ReplayScript& key(int virtualKey, char16_t character = 0, int modifiers = 0);
    ReplayScript& keyDown(int virtualKey, char16_t character = 0, int modifiers = 0);
    ReplayScript& keyUp(int virtualKey, char16_t character = 0, int modifiers = 0);
    // One key press per ASCII character: letters, digits, space and common punctuation (a capital
    // letter holds shift).
    ReplayScript& type(const std::string& text);

    // The pointer moves to (x, y) in game-screen units.
    ReplayScript& move(int x, int y);
    // Move, button down one step later, button up one step after that.
    ReplayScript& click(int x, int y);
    ReplayScript& rightClick(int x, int y);
    // Left button down at (fromX, fromY), the pointer moved to (toX, toY) in even moves, one a
    // step, and the button up there.
    ReplayScript& drag(int fromX, int fromY, int toX, int toY, int moves);

    // Ctrl+Shift+S: the game saves "screenshotN.png" in the user data folder (developer mode only).
    ReplayScript& screenshot();
    // The window system's close request, as when the player closes the window.
    ReplayScript& closeRequest();
    // The application quits: the run ends with exit code 0.
    ReplayScript& quit();
    ReplayScript& activate(bool active);

    // A record as given: time in ms, type, payload bytes (for malformed files).
    ReplayScript& raw(int32_t time, uint16_t type, const std::string& payload);

    int now() const { return time; }
    const std::string& bytes() const { return data; }
    bool save(const std::string& path) const;

private:
    void header(uint16_t type);
    void keyRecord(uint16_t type, int virtualKey, char16_t character, int modifiers);
    void mouseRecord(uint16_t type, int x, int y);

    std::string data;
    int time = 0;
};
