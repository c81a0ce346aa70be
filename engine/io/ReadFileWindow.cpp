/*
 * Maps the window's own positions, 0 to end - start, onto the parent's bytes from start to end.
 * The window keeps its own position and holds a reference to the parent from the constructor to
 * the destructor.
 */
#include "engine/io/ReadFileWindow.h"

CReadFileWindow::CReadFileWindow(const StringW& fileName, IReadFile* parentFile, s32 offset, s32 size)
    : name(fileName), parent(parentFile)
{
    if (!parent)
        return;
    parent->grab();
    // A window never starts before the file or reaches past the largest position.
    start = offset > 0 ? offset : 0;
    s64 last = s64(start) + (size > 0 ? size : 0);
    // For offset 0x7FFFFFF0 and size 0x100 the end is held at 0x7FFFFFFF, so the window is 15
    // bytes long; a negative size gives an empty window.
    end = last > s64(0x7FFFFFFF) ? 0x7FFFFFFF : s32(last);
}

CReadFileWindow::~CReadFileWindow()
{
    if (parent)
        parent->drop();
}

s32 CReadFileWindow::read(void* buffer, s32 size)
{
    if (!parent || !buffer || size <= 0)
        return 0;
    s64 absolute = s64(start) + position;
    // A read never runs past the window's end, whatever size asks for.
    s64 last = absolute + size < end ? absolute + size : s64(end);
    s64 count = last - absolute;
    if (count <= 0)
        return 0;
    if (!parent->seek(s32(absolute), false))
        return 0;
    s32 got = parent->read(buffer, s32(count));
    if (got > 0)
        position += got;
    return got > 0 ? got : 0;
}

bool CReadFileWindow::seek(s32 offset, bool relative)
{
    s64 target = relative ? s64(position) + offset : s64(offset);
    if (target < 0)
        target = 0;
    if (target > end - start)
        target = end - start;
    position = s32(target);
    return true;
}

IReadFile* createReadFileWindow(const StringW& fileName, IReadFile* parent, s32 offset, s32 size)
{
    return new CReadFileWindow(fileName, parent, offset, size);
}
