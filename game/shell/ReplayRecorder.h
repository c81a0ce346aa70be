// Input replay: every run either writes the player's input to a record file or, when the command
// line names one, plays such a file back as if the player typed and clicked again. The recorder
// is an application listener ahead of everything else; while it plays, live input is swallowed
// except the speed keys (Shift+1..5) and Shift+Esc, which ends the run.
//
// Record file: little-endian records back to back, no header. Each is the recorder's clock (s32
// ms, the sum of the update steps so far), the event type (u16) and a payload by type:
//   22 activation: u8 (1 active);  24 close request, 25 quit: none;
//   26, 27, 28, 30, 31 mouse move / buttons: s16 x, s16 y in game-screen units;
//   37, 38 key down / up: u16 character, u8 virtual key, u8 flags (4 shift, 2 control, 1 alt).
#pragma once

#include "engine/core/EventListener.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/property/EventMap.h"

#include <cstdio>

class CApplication;
struct Matrix4;

namespace ReplayRecord
{
constexpr u16 Activation = 22;
constexpr u16 CloseRequest = 24;
constexpr u16 Quit = 25;
constexpr u16 MouseMove = 26;
constexpr u16 LeftDown = 27;
constexpr u16 RightDown = 28;
constexpr u16 LeftUp = 30;
constexpr u16 RightUp = 31;
constexpr u16 KeyDown = 37;
constexpr u16 KeyUp = 38;
constexpr u8 FlagShift = 4;
constexpr u8 FlagControl = 2;
constexpr u8 FlagAlt = 1;
} // namespace ReplayRecord

class GReplayRecorder : public CEventListener
{
public:
    // The process-wide recorder, made on first use.
    static GReplayRecorder* getInstance();
    // How many record headers playback has read in this process.
    static s32 getReplayedRecordCount();

    GReplayRecorder();
    ~GReplayRecorder() override;

    // Writes every recordable event from now on into path (an existing file is truncated).
    void startRecording(const StringW& path);
    // Plays path back into application. An unreadable or empty file ends playback at once.
    void startPlayback(const StringW& path, CApplication* application);
    void stop();

    bool isRecording() const { return recording; }
    bool isActive() const { return active; }
    // Playing: a target exists until the file ends or playback is stopped.
    bool isPlaying() const { return target != nullptr; }
    bool isPassThrough() const { return passThrough; }
    s32 getClock() const { return clock; }
    s32 getTotalRecords() const { return totalRecords; }
    s32 getNextTime() const { return nextTime; }

    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override;
    bool onUpdate(CEvent* event);
    bool onActivation(CEvent* event);
    bool onBareEvent(CEvent* event);
    bool onMouse(CEvent* event);
    bool onKeyDown(CEvent* event);
    bool onKeyUp(CEvent* event);

    // The counting pass of playback: record headers up to the first short read.
    static s32 countRecords(std::FILE* file);

private:
    void writeHeader(u16 type);
    void writeBytes(const void* data, size_t size);
    void writeKey(CEvent* event);
    // Reads the next record into the pending event; false at the end of the file, on a short
    // record and on a type the format does not have.
    bool readRecord();
    // The game screen's transform from window pixels to scene units and back.
    static Matrix4 getScreenTransform();
    void closeFile();
    // The file ran out or could not be read on: input goes back to the player.
    void endPlayback();

    s32 totalRecords = 0;
    bool recording = false;
    s32 clock = 0;
    std::FILE* file = nullptr;
    CApplication* target = nullptr; // one reference while playing
    bool passThrough = true;
    s32 nextTime = -1;
    CEvent* pending = nullptr; // one reference
    bool active = false;
};
