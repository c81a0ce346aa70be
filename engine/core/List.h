// Doubly linked list, one heap block per element. Queues add with pushFront and take the oldest
// with popBack.
#pragma once

#include "engine/core/Types.h"

template <typename T> class List
{
public:
    // Each node is allocated by pushBack or pushFront and freed only by popFront, popBack, erase
    // or clear, so a Node pointer returned by a push stays valid until one of those removes it.
    struct Node
    {
        explicit Node(const T& value) : element(value) {}

        Node* next = nullptr;
        Node* prev = nullptr;
        T element;
    };

    List() = default;
    // first, last and size already hold null and zero from their initializers here, so the clear
    // inside the copy assignment has nothing to free.
    List(const List& other) { *this = other; }
    List(List&& other) noexcept : first(other.first), last(other.last), size(other.size)
    {
        other.first = nullptr;
        other.last = nullptr;
        other.size = 0;
    }
    ~List() { clear(); }

    // Copies by pushBack walking from first, so the copy keeps the same order; the self check
    // keeps clear from emptying other before it is read.
    List& operator=(const List& other)
    {
        if (this != &other)
        {
            clear();
            for (const Node* node = other.first; node; node = node->next)
                pushBack(node->element);
        }
        return *this;
    }

    // The old nodes are freed before this list takes other's chain, and other is left empty so its
    // destructor frees nothing.
    List& operator=(List&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            first = other.first;
            last = other.last;
            size = other.size;
            other.first = nullptr;
            other.last = nullptr;
            other.size = 0;
        }
        return *this;
    }

    Node* pushBack(const T& element)
    {
        Node* node = new Node(element);
        ++size;
        if (!first)
            first = node;
        // On an empty list last is null, so the new node's prev stays null and it becomes both
        // ends.
        node->prev = last;
        if (last)
            last->next = node;
        last = node;
        return node;
    }

    Node* pushFront(const T& element)
    {
        Node* node = new Node(element);
        ++size;
        if (!first)
        {
            first = node;
            last = node;
        }
        else
        {
            node->next = first;
            first->prev = node;
            first = node;
        }
        return node;
    }

    // An empty list is left as it is; removing the only node leaves second null, which empties
    // both ends.
    void popFront()
    {
        if (!first)
            return;
        Node* second = first->next;
        delete first;
        --size;
        first = second;
        if (second)
            second->prev = nullptr;
        else
            last = nullptr;
    }

    // Same as popFront from the other end; when elements are added with pushFront, this removes
    // the oldest.
    void popBack()
    {
        if (!last)
            return;
        Node* before = last->prev;
        delete last;
        --size;
        last = before;
        if (before)
            before->next = nullptr;
        else
            first = nullptr;
    }

    // Unlinks and frees one node of this list.
    void erase(Node* node)
    {
        (node->prev ? node->prev->next : first) = node->next;
        (node->next ? node->next->prev : last) = node->prev;
        // node must belong to this list, because the two lines above relink first or last when
        // node is at an end, and size always counts down.
        delete node;
        --size;
    }

    void clear()
    {
        for (Node* node = first; node;)
        {
            // next is read before the delete, since the node's fields cannot be read after it.
            Node* next = node->next;
            delete node;
            node = next;
        }
        first = nullptr;
        last = nullptr;
        size = 0;
    }

    Node* getFirst() const { return first; }
    Node* getLast() const { return last; }
    u32 getSize() const { return size; }
    bool isEmpty() const { return size == 0; }

private:
    Node* first = nullptr;
    Node* last = nullptr;
    u32 size = 0;
};
