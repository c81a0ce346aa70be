// GReplayRecorder: writing records as events arrive, and posting them again at their times.
#include "game/shell/ReplayRecorder.h"

#include "engine/app/Application.h"
#include "engine/core/Logger.h"
#include "engine/core/Matrix4.h"
#include "engine/platform/SystemText.h"
#include "engine/scene/CursorControl.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/GameApplication.h"

#include <cmath>
#include <limits>
#include <mutex>

namespace
{
// Counts record headers read by readRecord across every playback in the process; neither stop nor
// startPlayback resets it.
s32 replayedRecords = 0;

struct RecorderHolder
{
    // Runs at static destruction and releases the recorder made by getInstance, which stops it and
    // closes any open file.
    ~RecorderHolder()
    {
        if (recorder)
            recorder->drop();
        recorder = nullptr;
    }
    GReplayRecorder* recorder = nullptr;
};

s16 toStored(f32 value)
{
    // Rounds half up: 12.5 becomes 13, -12.5 becomes -12. The negated comparison also sends NaN to
    // the minimum; 40000.4 clamps to 32767 and -40000 to -32768.
    const f32 rounded = std::floor(value + 0.5f);
    // A point far outside the screen keeps its side instead of wrapping round.
    if (!(rounded > f32(std::numeric_limits<s16>::min())))
        return std::numeric_limits<s16>::min();
    if (rounded > f32(std::numeric_limits<s16>::max()))
        return std::numeric_limits<s16>::max();
    return s16(rounded);
}

// x' = m0 x + m4 y + m12, y' = m1 x + m5 y + m13, each rounded to the nearest whole unit.
Position2D<s32> transformPoint(const Matrix4& m, f32 x, f32 y)
{
    // Example: a scale of 2 with offset 100 maps stored x 100 to floor(2*100 + 100 + 0.5) = 300
    // window pixels.
    return Position2D<s32>(s32(std::floor(m[0] * x + m[4] * y + m[12] + 0.5f)),
                           s32(std::floor(m[1] * x + m[5] * y + m[13] + 0.5f)));
}

bool readExact(std::FILE* file, void* data, size_t size)
{
    return file && std::fread(data, 1, size, file) == size;
}

u16 littleU16(const u8* bytes)
{
    return u16(bytes[0] | (bytes[1] << 8));
}

s32 littleS32(const u8* bytes)
{
    // Example: bytes 10 27 00 00 (hex) give 0x2710 = 10000, the clock of a record written 10 s
    // into the run.
    return s32(u32(bytes[0]) | (u32(bytes[1]) << 8) | (u32(bytes[2]) << 16) | (u32(bytes[3]) << 24));
}

// Payload bytes by record type; -1 for a type the format does not have.
s32 payloadSize(u16 type)
{
    switch (type)
    {
    case ReplayRecord::Activation:
        return 1;
    case ReplayRecord::CloseRequest:
    case ReplayRecord::Quit:
        return 0;
    case ReplayRecord::MouseMove:
    case ReplayRecord::LeftDown:
    case ReplayRecord::RightDown:
    case ReplayRecord::LeftUp:
    case ReplayRecord::RightUp:
    case ReplayRecord::KeyDown:
    case ReplayRecord::KeyUp:
        return 4;
    default:
        // Callers treat -1 as "length unknown": readRecord stops there, and countRecords skips no
        // payload.
        return -1;
    }
}

template <class T> bool readPoint(const CEvent* event, Position2D<s32>& point)
{
    const T* mouse = eventCast<T>(event);
    if (mouse)
        point = Position2D<s32>(mouse->x, mouse->y);
    return mouse != nullptr;
}

// The window point of a recordable mouse event.
bool mousePoint(const CEvent* event, Position2D<s32>& point)
{
    // The first matching type wins; any other event returns false and leaves point unchanged.
    return readPoint<CMouseMoveEvent>(event, point) || readPoint<CMouseLeftDownEvent>(event, point) ||
           readPoint<CMouseRightDownEvent>(event, point) || readPoint<CMouseLeftUpEvent>(event, point) ||
           readPoint<CMouseRightUpEvent>(event, point);
}

template <class T> bool writePoint(CEvent* event, const Position2D<s32>& point)
{
    T* mouse = eventCast<T>(event);
    if (mouse)
    {
        mouse->x = point.x;
        mouse->y = point.y;
    }
    return mouse != nullptr;
}

void setMousePoint(CEvent* event, const Position2D<s32>& point)
{
    // Only the first matching mouse type is written; non-mouse events are left untouched.
    writePoint<CMouseMoveEvent>(event, point) || writePoint<CMouseLeftDownEvent>(event, point) ||
        writePoint<CMouseRightDownEvent>(event, point) || writePoint<CMouseLeftUpEvent>(event, point) ||
        writePoint<CMouseRightUpEvent>(event, point);
}

struct KeyFields
{
    u16 character = 0;
    u32 virtualKey = 0;
    bool shift = false;
    bool control = false;
    bool alt = false;
};

template <class T> bool readKey(const CEvent* event, KeyFields& fields)
{
    const T* key = eventCast<T>(event);
    if (key)
        fields = KeyFields{key->character, key->virtualKey, key->shift, key->control, key->alt};
    return key != nullptr;
}

bool keyFields(const CEvent* event, KeyFields& fields)
{
    return readKey<CKeyDownEvent>(event, fields) || readKey<CKeyUpEvent>(event, fields);
}

CEvent* makeMouseEvent(u16 type, s32 x, s32 y)
{
    switch (type)
    {
    case ReplayRecord::MouseMove:
        return new CMouseMoveEvent(x, y, 0);
    case ReplayRecord::LeftDown:
        return new CMouseLeftDownEvent(x, y, 0);
    case ReplayRecord::RightDown:
        return new CMouseRightDownEvent(x, y, 0);
    case ReplayRecord::LeftUp:
        return new CMouseLeftUpEvent(x, y, 0);
    default:
        // Every type not named above becomes a right-button release; readRecord only comes here
        // for the mouse types of payloadSize.
        return new CMouseRightUpEvent(x, y, 0);
    }
}
} // namespace

GReplayRecorder* GReplayRecorder::getInstance()
{
    // The mutex makes the first-use creation happen once even if several threads ask at the same
    // time.
    static std::mutex lock;
    static RecorderHolder holder;
    std::lock_guard<std::mutex> guard(lock);
    if (!holder.recorder)
        holder.recorder = new GReplayRecorder();
    return holder.recorder;
}

s32 GReplayRecorder::getReplayedRecordCount()
{
    return replayedRecords;
}

GReplayRecorder::GReplayRecorder()
{
    // These categories decide which events the application hands this listener at all.
    eventMask = EVENT_CATEGORY_DEVICE | EVENT_CATEGORY_SYSTEM | EVENT_CATEGORY_KEYBOARD | EVENT_CATEGORY_MOUSE;
}

GReplayRecorder::~GReplayRecorder()
{
    stop();
}

void GReplayRecorder::closeFile()
{
    if (file)
        std::fclose(file);
    file = nullptr;
}

void GReplayRecorder::startRecording(const StringW& path)
{
    closeFile();
    // With passThrough on, the handlers return false, so live input still reaches the game while
    // it is written down. If the file cannot be opened, the flags stay set but every writer checks
    // file and writes nothing.
    recording = passThrough = active = true;
    file = std::fopen(toUtf8(path).c_str(), "wb");
    if (!file)
        CLogger::getInstance()->log(String("Could not open the replay file for writing: ").append(toUtf8(path).c_str()), 2);
}

void GReplayRecorder::startPlayback(const StringW& path, CApplication* application)
{
    closeFile();
    // Leaving passThrough off makes the handlers swallow live input for the whole playback.
    recording = passThrough = false;
    const std::string name = toUtf8(path);
    file = std::fopen(name.c_str(), "rb");
    if (!file)
        CLogger::getInstance()->log(String("Could not open the replay file: ").append(name.c_str()), 2);
    // A null file counts zero records; the rewind brings the stream back to the first header after
    // counting.
    totalRecords = countRecords(file);
    if (file)
        std::rewind(file);
    // The new application is grabbed before the old target is dropped, so passing the same
    // application again does not release its last reference in between.
    if (application)
        application->grab();
    if (target)
        target->drop();
    target = application;
    active = true;
    // An empty, unreadable or bad first record ends playback at once, and the log then reports the
    // counted total.
    if (!readRecord())
        endPlayback();
}

void GReplayRecorder::endPlayback()
{
    String line("Replay finished (");
    line.append(totalRecords).append(" records in the file)");
    CLogger::getInstance()->log(line, 1);
    // stop clears target, so isPlaying turns false and passThrough is restored to true: live input
    // reaches the game again.
    stop();
}

void GReplayRecorder::stop()
{
    closeFile();
    if (target)
        target->drop();
    target = nullptr;
    nextTime = -1;
    if (pending)
        pending->drop();
    pending = nullptr;
    recording = active = false;
    passThrough = true;
}

s32 GReplayRecorder::countRecords(std::FILE* file)
{
    s32 count = 0;
    u8 header[6];
    while (readExact(file, header, sizeof(header)))
    {
        ++count;
        const s32 skip = payloadSize(littleU16(header + 4));
        // Zero-payload types read straight on. For an unknown type no bytes are skipped, so
        // counting goes on from the byte after its header. A failed seek ends the count.
        if (skip > 0 && std::fseek(file, skip, SEEK_CUR) != 0)
            break;
    }
    return count;
}

// Writing.

void GReplayRecorder::writeBytes(const void* data, size_t size)
{
    std::fwrite(data, 1, size, file);
}

void GReplayRecorder::writeHeader(u16 type)
{
    // The clock is written low byte first, then the type low byte first, matching littleS32 and
    // littleU16 on reading.
    const u32 time = u32(clock);
    const u8 header[6] = {u8(time), u8(time >> 8), u8(time >> 16), u8(time >> 24), u8(type), u8(type >> 8)};
    writeBytes(header, sizeof(header));
}

Matrix4 GReplayRecorder::getScreenTransform()
{
    GGameApplication* game = GGameApplication::getInstance();
    SceneManager* manager = game ? game->getSceneManager() : nullptr;
    if (!manager)
        return Matrix4::identity();
    // The transform is refreshed first, so it matches the window's current size rather than a
    // stale one.
    manager->refreshIfDirty();
    return manager->getAbsoluteTransform();
}

bool GReplayRecorder::onActivation(CEvent* event)
{
    const CWindowActivateEvent* activation = eventCast<CWindowActivateEvent>(event);
    if (recording && file && activation)
    {
        writeHeader(ReplayRecord::Activation);
        const u8 flag = activation->active ? 1 : 0;
        writeBytes(&flag, 1);
        // Each record is flushed at once, so the file holds every record so far even when the
        // process ends without closing it.
        std::fflush(file);
    }
    return !passThrough;
}

bool GReplayRecorder::onBareEvent(CEvent* event)
{
    if (recording && file)
    {
        // Mapped for the close request and quit only; payloadSize gives both zero bytes, so the
        // header is the whole record.
        writeHeader(u16(event->getTypeId()));
        std::fflush(file);
    }
    return !passThrough;
}

bool GReplayRecorder::onMouse(CEvent* event)
{
    Position2D<s32> point;
    if (recording && file && mousePoint(event, point))
    {
        Matrix4 inverse;
        // With a non-invertible transform the zero matrix stores every point as 0,0.
        if (!getScreenTransform().getInverse(inverse))
            inverse = Matrix4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        const f32 x = f32(point.x);
        const f32 y = f32(point.y);
        // Window pixels become game-screen units, so playback in a window of another size hits the
        // same scene point.
        const s16 storedX = toStored(inverse[0] * x + inverse[4] * y + inverse[12]);
        const s16 storedY = toStored(inverse[1] * x + inverse[5] * y + inverse[13]);
        writeHeader(u16(event->getTypeId()));
        // Each coordinate is stored low byte first as a two's-complement s16.
        const u8 payload[4] = {u8(storedX), u8(u16(storedX) >> 8), u8(storedY), u8(u16(storedY) >> 8)};
        writeBytes(payload, sizeof(payload));
        std::fflush(file);
    }
    return !passThrough;
}

void GReplayRecorder::writeKey(CEvent* event)
{
    KeyFields key;
    if (!keyFields(event, key))
        return;
    writeHeader(u16(event->getTypeId()));
    const u8 flags = u8((key.shift ? ReplayRecord::FlagShift : 0) | (key.control ? ReplayRecord::FlagControl : 0) |
                        (key.alt ? ReplayRecord::FlagAlt : 0));
    // Only the low byte of the virtual key is stored. Flags combine as bits, so Shift+Alt is 4|1 =
    // 5.
    const u8 payload[4] = {u8(key.character), u8(key.character >> 8), u8(key.virtualKey), flags};
    writeBytes(payload, sizeof(payload));
    std::fflush(file);
}

bool GReplayRecorder::onKeyUp(CEvent* event)
{
    if (recording && file)
        writeKey(event);
    return !passThrough;
}

bool GReplayRecorder::onKeyDown(CEvent* event)
{
    // While recording, keys are only written; the speed and stop keys below work only when not
    // recording.
    if (recording && file)
    {
        writeKey(event);
        return !passThrough;
    }
    const CKeyDownEvent* key = eventCast<CKeyDownEvent>(event);
    const bool handled = !passThrough;
    if (!key || !key->shift)
        return handled;
    // Shift plus 1..5 sets the speed: virtual key 51 gives 51 - 48 = 3. It acts on the playback
    // target, or on the running application when nothing plays.
    if (key->virtualKey >= 49 && key->virtualKey <= 53)
    {
        if (CApplication* application = target ? target : CApplication::getInstance())
            application->setSpeed(s32(key->virtualKey) - 48);
    }
    else if (key->virtualKey == 27 && target)
    {
        // The run ends as it would on the player's quit: the application closes.
        CApplication* application = target;
        // stop drops target, so an extra reference keeps the application alive until closeDevice
        // has run.
        application->grab();
        stop();
        CLogger::getInstance()->log("Replay stopped by Shift+Esc", 1);
        application->closeDevice();
        application->drop();
    }
    return handled;
}

// Playback.

bool GReplayRecorder::readRecord()
{
    // The previous pending event is released even when no further record can be read, so nothing
    // stays queued after the end.
    if (pending)
        pending->drop();
    pending = nullptr;
    u8 header[6];
    if (!readExact(file, header, sizeof(header)))
        return false;
    nextTime = littleS32(header);
    const u16 type = littleU16(header + 4);
    ++replayedRecords;
    const s32 size = payloadSize(type);
    if (size < 0)
    {
        // Nothing could follow it: its length is unknown.
        String line("Replay stopped at a record of unknown type ");
        line.append(s32(type));
        CLogger::getInstance()->log(line, 2);
        return false;
    }
    // The buffer is zeroed, so a one-byte activation payload reads with the rest zero.
    u8 payload[4] = {};
    if (!readExact(file, payload, size_t(size)))
        return false;
    switch (type)
    {
    case ReplayRecord::Activation:
        pending = new CWindowActivateEvent(payload[0] == 1);
        break;
    case ReplayRecord::CloseRequest:
        pending = new CEventSystemFlowCloseRequest();
        break;
    case ReplayRecord::Quit:
        pending = new CApplicationQuitEvent();
        break;
    case ReplayRecord::KeyDown:
    case ReplayRecord::KeyUp:
    {
        const u16 character = littleU16(payload);
        const u8 flags = payload[3];
        const bool shift = flags & ReplayRecord::FlagShift;
        const bool control = flags & ReplayRecord::FlagControl;
        const bool alt = flags & ReplayRecord::FlagAlt;
        if (type == ReplayRecord::KeyDown)
            pending = new CKeyDownEvent(character, payload[2], shift, control, 0, alt);
        else
            pending = new CKeyUpEvent(character, payload[2], shift, control, 0, alt);
        break;
    }
    default:
        // Game-screen units until the record is posted: the window may change size meanwhile.
        pending = makeMouseEvent(type, s16(littleU16(payload)), s16(littleU16(payload + 2)));
        break;
    }
    return true;
}

bool GReplayRecorder::onUpdate(CEvent* event)
{
    const CUpdateEvent* update = eventCast<CUpdateEvent>(event);
    // The clock advances on every update, recording or not, so written records carry the time
    // since the recorder started.
    if (update)
        clock += s32(update->step);
    // Every record already due is posted in the same update: at clock 1000, records at 990 and
    // 1000 both go, while one at 1016 waits.
    while (target && !recording && pending && clock >= nextTime)
    {
        // Both stay alive even when a replayed key stops the playback.
        CApplication* application = target;
        CEvent* replayed = pending;
        application->grab();
        replayed->grab();
        // The replayed event passes through this listener again on its way to the game;
        // passThrough makes the handlers let it go on instead of swallowing it.
        passThrough = true;
        Position2D<s32> point;
        if (mousePoint(replayed, point))
        {
            point = transformPoint(getScreenTransform(), f32(point.x), f32(point.y));
            setMousePoint(replayed, point);
            if (ICursorControl* cursor = application->getCursorControl())
                cursor->setPosition(point);
        }
        // A quit record is never posted: it goes straight to stop and closeDevice below.
        bool closes = replayed->getTypeId() == ReplayRecord::Quit;
        if (!closes)
        {
            const bool handled =
                application->onEvent(replayed) || application->postEvent(DELIVER_HANDLE_THEN_DOWN, replayed);
            // A close request nobody keeps open closes the application, as a real one does.
            closes = !handled && replayed->getTypeId() == ReplayRecord::CloseRequest;
        }
        // When the replayed event stopped the playback, target is now null: passThrough stays true
        // and no further record is read.
        if (target)
            passThrough = false;
        if (target && !readRecord())
            endPlayback();
        if (closes)
        {
            stop();
            application->closeDevice();
        }
        replayed->drop();
        application->drop();
    }
    // Returns false so the update still reaches the rest of the application.
    return false;
}

const EventMap& GReplayRecorder::getEventMap()
{
    // The mapped ids equal the ReplayRecord type values, so writeHeader can store each event's
    // type id unchanged as the record type.
    static const EventMap map = buildEventMap(
        nullptr, {
                     {19, &callEventMethod<GReplayRecorder, &GReplayRecorder::onUpdate>},
                     {22, &callEventMethod<GReplayRecorder, &GReplayRecorder::onActivation>},
                     {24, &callEventMethod<GReplayRecorder, &GReplayRecorder::onBareEvent>},
                     {25, &callEventMethod<GReplayRecorder, &GReplayRecorder::onBareEvent>},
                     {26, &callEventMethod<GReplayRecorder, &GReplayRecorder::onMouse>},
                     {27, &callEventMethod<GReplayRecorder, &GReplayRecorder::onMouse>},
                     {28, &callEventMethod<GReplayRecorder, &GReplayRecorder::onMouse>},
                     {30, &callEventMethod<GReplayRecorder, &GReplayRecorder::onMouse>},
                     {31, &callEventMethod<GReplayRecorder, &GReplayRecorder::onMouse>},
                     {37, &callEventMethod<GReplayRecorder, &GReplayRecorder::onKeyDown>},
                     {38, &callEventMethod<GReplayRecorder, &GReplayRecorder::onKeyUp>},
                 });
    return map;
}

bool GReplayRecorder::onEvent(CEvent* event)
{
    // Events with no entry in the map are handed to dispatchEvent with whatever findEventHandler
    // returns for them.
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}
