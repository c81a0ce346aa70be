// The one object of a kind that a higher layer owns and shares with the layers below it. The
// service registry (engine/app) installs each of its registries, factories and its random
// generator at start-up and removes them before releasing them, so lower layers reach them
// without knowing the registry. Null while none is installed; no reference is held.
#pragma once

template <typename T> class SharedService
{
public:
    static T* get() { return current; }
    static void install(T* object) { current = object; }

private:
    static inline T* current = nullptr;
};
