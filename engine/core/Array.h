// The engine's growable array. Small arrays stay small (the first block holds 6 elements) and
// large ones grow by a quarter, so many short lists cost little memory.
#pragma once

#include "engine/core/HeapSort.h"
#include "engine/core/Types.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

template <typename T> class Array
{
public:
    Array() = default;

    Array(std::initializer_list<T> values)
    {
        for (const T& value : values)
            append(value);
    }

    Array(const Array& other) { *this = other; }

    Array(Array&& other) noexcept
        : data(other.data), capacity(other.capacity), used(other.used), ownsMemory(other.ownsMemory),
          isSorted(other.isSorted)
    {
        other.forget();
    }

    ~Array() { clear(); }

    // Takes the other's capacity, used count and sorted flag, with copies of its elements.
    Array& operator=(const Array& other)
    {
        if (this == &other)
            return *this;
        clear();
        if (other.capacity > 0)
        {
            data = allocateBlock(other.capacity);
            ownsMemory = true;
        }
        capacity = other.capacity;
        for (u32 i = 0; i < other.used; ++i)
        {
            new (data + i) T(other.data[i]);
            used = i + 1;
        }
        isSorted = other.isSorted;
        return *this;
    }

    Array& operator=(Array&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            data = other.data;
            capacity = other.capacity;
            used = other.used;
            ownsMemory = other.ownsMemory;
            isSorted = other.isSorted;
            other.forget();
        }
        return *this;
    }

    // Moves the elements into a new block of exactly newCapacity elements; elements beyond it are lost.
    void reallocate(u32 newCapacity)
    {
        u32 kept = used < newCapacity ? used : newCapacity;
        if constexpr (kPlainBlocks)
        {
            if (ownsMemory)
            {
                data = static_cast<T*>(
                    resizePlainBlock(data, sizeof(T) * static_cast<std::size_t>(newCapacity)));
                capacity = newCapacity;
                used = kept;
                return;
            }
        }
        T* block = allocateBlock(newCapacity);
        transfer(data, block, kept);
        release(used);
        data = block;
        capacity = newCapacity;
        used = kept;
        ownsMemory = true;
    }

    // Inserts a copy of value before the element at index (0 to used; used appends).
    void insert(const T& value, u32 index)
    {
        if (used + 1 > capacity)
            insertGrowing(value, index);
        else if (index == used)
            new (data + used) T(value);
        else if (std::less<const T*>()(&value, data + used) && !std::less<const T*>()(&value, data))
        {
            // The shift would move the value away from under the reference.
            T saved(value);
            shiftUp(index);
            data[index] = std::move(saved);
        }
        else
        {
            shiftUp(index);
            data[index] = value;
        }
        ++used;
        isSorted = false;
    }

    void append(const T& value)
    {
        if (used < capacity)
        {
            new (data + used) T(value);
            ++used;
            isSorted = false;
        }
        else
            insert(value, used);
    }

    // Appends an element made in place from args, which must not refer to an element of this array.
    template <typename... Args> T& emplaceBack(Args&&... args)
    {
        if (used == capacity)
            reallocate(grownCapacity());
        new (data + used) T(std::forward<Args>(args)...);
        ++used;
        isSorted = false;
        return data[used - 1];
    }

    // Removes one element keeping the order of the others.
    void erase(u32 index)
    {
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            std::memmove(static_cast<void*>(data + index), data + index + 1, sizeof(T) * (used - index - 1));
        }
        else
        {
            for (u32 i = index; i + 1 < used; ++i)
                data[i] = std::move(data[i + 1]);
            data[used - 1].~T();
        }
        --used;
    }

    // Removes one element by moving the last one into its place.
    void eraseUnordered(u32 index)
    {
        if (index + 1 != used)
        {
            data[index] = std::move(data[used - 1]);
            isSorted = false;
        }
        data[used - 1].~T();
        --used;
    }

    // Destroys the elements, frees the block and returns to the state of a new array.
    void clear()
    {
        release(used);
        forget();
    }

    void appendAll(const Array& other)
    {
        // Counted first: other may be this array.
        u32 count = other.used;
        for (u32 i = 0; i < count; ++i)
            insert(other.data[i], used);
    }

    // Index of the first element equal to value, or -1.
    s32 linearSearch(const T& value) const
    {
        for (u32 i = 0; i < used; ++i)
        {
            if (data[i] == value)
                return static_cast<s32>(i);
        }
        return -1;
    }

    void sort()
    {
        if (!isSorted && used >= 2)
        {
            heapsort(data, used);
            isSorted = true;
        }
    }

    T& operator[](u32 index) { return data[index]; }
    const T& operator[](u32 index) const { return data[index]; }
    T& getLast() { return data[used - 1]; }
    const T& getLast() const { return data[used - 1]; }

    u32 getSize() const { return used; }
    bool isEmpty() const { return used == 0; }
    u32 getCapacity() const { return capacity; }
    T* getData() { return data; }
    const T* getData() const { return data; }
    bool getOwnsMemory() const { return ownsMemory; }
    bool getIsSorted() const { return isSorted; }
    // For owners that reorder elements in place through operator[].
    void setIsSorted(bool sorted) { isSorted = sorted; }

    T* begin() { return data; }
    T* end() { return data + used; }
    const T* begin() const { return data; }
    const T* end() const { return data + used; }

private:
    // Plain data lives in malloc blocks so that growth can resize in place (large blocks are
    // remapped, not copied): the quarter-at-a-time growth of big arrays then stays cheap.
    static constexpr bool kPlainBlocks =
        std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::max_align_t);

    static void* resizePlainBlock(void* block, std::size_t bytes)
    {
        void* resized = std::realloc(block, bytes ? bytes : 1);
        if (!resized)
            throw std::bad_alloc();
        return resized;
    }

    static T* allocateBlock(u32 count)
    {
        std::size_t bytes = sizeof(T) * static_cast<std::size_t>(count);
        if constexpr (kPlainBlocks)
            return static_cast<T*>(resizePlainBlock(nullptr, bytes));
        else if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
        else
            return static_cast<T*>(::operator new(bytes));
    }

    static void freeBlock(T* block)
    {
        if constexpr (kPlainBlocks)
            std::free(block);
        else if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            ::operator delete(block, std::align_val_t(alignof(T)));
        else
            ::operator delete(block);
    }

    // Insert into a full array: grow by the rule, then place the value.
    void insertGrowing(const T& value, u32 index)
    {
        u32 newCapacity = grownCapacity();
        if constexpr (kPlainBlocks)
        {
            if (ownsMemory)
            {
                // The value may be one of our own elements: keep a copy across the resize.
                T saved(value);
                data = static_cast<T*>(
                    resizePlainBlock(data, sizeof(T) * static_cast<std::size_t>(newCapacity)));
                capacity = newCapacity;
                std::memmove(static_cast<void*>(data + index + 1), data + index, sizeof(T) * (used - index));
                std::memcpy(static_cast<void*>(data + index), &saved, sizeof(T));
                return;
            }
        }
        T* block = allocateBlock(newCapacity);
        // The value may be one of our own elements: copy it before the old block goes.
        try
        {
            new (block + index) T(value);
        }
        catch (...)
        {
            freeBlock(block);
            throw;
        }
        transfer(data, block, index);
        transfer(data + index, block + index + 1, used - index);
        release(used);
        data = block;
        capacity = newCapacity;
        ownsMemory = true;
    }

    u32 grownCapacity() const
    {
        u64 extra = capacity >= 500 ? used / 4 : capacity > 4 ? used : 5;
        u64 grown = static_cast<u64>(used) + 1 + extra;
        if (grown > 0xFFFFFFFFu)
            throw std::bad_alloc();
        return static_cast<u32>(grown);
    }

    // Constructs count elements at to from the ones at from. Our own elements are about to be
    // destroyed, so they may be moved; a block we do not own must stay intact.
    void transfer(T* from, T* to, u32 count)
    {
        if (count == 0)
            return;
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            std::memcpy(static_cast<void*>(to), from, sizeof(T) * count);
        }
        else if (ownsMemory)
        {
            for (u32 i = 0; i < count; ++i)
                new (to + i) T(std::move_if_noexcept(from[i]));
        }
        else
        {
            for (u32 i = 0; i < count; ++i)
                new (to + i) T(from[i]);
        }
    }

    // Destroys the first count elements and frees the block, when the block is ours.
    void release(u32 count)
    {
        if (!ownsMemory)
            return;
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            for (u32 i = 0; i < count; ++i)
                data[i].~T();
        }
        if (data)
            freeBlock(data);
    }

    // Moves the elements from index on one place up into the free slot at used.
    void shiftUp(u32 index)
    {
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            std::memmove(static_cast<void*>(data + index + 1), data + index, sizeof(T) * (used - index));
        }
        else
        {
            new (data + used) T(std::move(data[used - 1]));
            for (u32 i = used - 1; i > index; --i)
                data[i] = std::move(data[i - 1]);
        }
    }

    void forget()
    {
        data = nullptr;
        capacity = 0;
        used = 0;
        ownsMemory = false;
        isSorted = true;
    }

    T* data = nullptr;
    u32 capacity = 0;
    u32 used = 0;
    bool ownsMemory = false;
    bool isSorted = true;
};
