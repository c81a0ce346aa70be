// Intrusive reference counting: the root of every shared object and a holder of one reference.
#pragma once

#include "engine/core/Types.h"

#include <cstddef>
#include <type_traits>

// Whoever stores a pointer to a shared object holds a reference; the last drop deletes it.
// Classes that combine several roles inherit this virtually so that they carry one count.
// Counts are plain integers: shared objects live on the main thread.
class CRefCounted
{
public:
    virtual ~CRefCounted();

    void grab() const { ++refCount; }

    // Returns true when this was the last reference and the object is gone.
    bool drop() const
    {
        if (--refCount == 0)
        {
            delete this;
            return true;
        }
        return false;
    }

    s32 getRefCount() const { return refCount; }

protected:
    // Every new object starts held by its creator.
    CRefCounted() = default;
    // A copy is a new object with its own single reference, never a share of the original's count.
    CRefCounted(const CRefCounted&) {}
    CRefCounted& operator=(const CRefCounted&) { return *this; }

private:
    mutable s32 refCount = 1;
};

// Holds one reference. Built from a raw pointer it takes over the creator's reference; use
// RefPtr<T>::shared to add a reference to an object somebody else keeps.
template <typename T> class RefPtr
{
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    explicit RefPtr(T* object) : ptr(object) {}

    RefPtr(const RefPtr& other) : ptr(other.ptr)
    {
        if (ptr)
            ptr->grab();
    }

    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& other) : ptr(other.get())
    {
        if (ptr)
            ptr->grab();
    }

    RefPtr(RefPtr&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }

    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(RefPtr<U>&& other) noexcept : ptr(other.detach())
    {
    }

    ~RefPtr()
    {
        if (ptr)
            ptr->drop();
    }

    RefPtr& operator=(const RefPtr& other)
    {
        if (ptr == other.ptr)
            return *this;
        // Grab the new object before dropping the old one: the old one may be all that keeps it alive.
        T* old = ptr;
        ptr = other.ptr;
        if (ptr)
            ptr->grab();
        if (old)
            old->drop();
        return *this;
    }

    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other)
        {
            T* old = ptr;
            ptr = other.ptr;
            other.ptr = nullptr;
            if (old)
                old->drop();
        }
        return *this;
    }

    RefPtr& operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }

    // A holder with a reference added to an object that stays held elsewhere too.
    static RefPtr shared(T* object)
    {
        if (object)
            object->grab();
        return RefPtr(object);
    }

    // Takes over the caller's reference to object and drops the one held so far.
    void reset(T* object = nullptr)
    {
        T* old = ptr;
        ptr = object;
        if (old)
            old->drop();
    }

    // Hands the held reference to the caller; the holder becomes empty.
    T* detach()
    {
        T* object = ptr;
        ptr = nullptr;
        return object;
    }

    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    explicit operator bool() const { return ptr != nullptr; }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.ptr == b.ptr; }
    friend bool operator==(const RefPtr& a, const T* b) { return a.ptr == b; }
    friend bool operator==(const RefPtr& a, std::nullptr_t) { return a.ptr == nullptr; }

private:
    T* ptr = nullptr;
};

// A plain pointer field that holds one reference: takes one on value, then drops the old one (so
// assigning the held object again is safe).
template <class T> void holdReference(T*& field, std::type_identity_t<T>* value)
{
    if (value)
        value->grab();
    if (field)
        field->drop();
    field = value;
}

// A plain pointer field gives up its reference, if it holds one, and is cleared.
template <class T> void dropReference(T*& field)
{
    if (field)
        field->drop();
    field = nullptr;
}
