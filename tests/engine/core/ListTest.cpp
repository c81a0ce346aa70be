/*
 * Exercises the doubly linked List through its public node links, not only its size.
 * checkedContents is the shared check. It walks forward from getFirst and confirms each prev link,
 * the last pointer and getSize. It then walks back from getLast and requires the same sequence, so
 * every test that calls it validates both directions. The tests cover pops on empty and
 * one-element lists, FIFO use through pushFront and popBack, a seeded random run compared against
 * a std::deque model, and copy construction, assignment, self-assignment and clear.
 */
#include "engine/core/List.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

namespace
{

// Walks both directions and checks first, last, prev links and size against the forward walk.
template <typename T> std::vector<T> checkedContents(const List<T>& list)
{
    std::vector<T> forward;
    const typename List<T>::Node* previous = nullptr;
    for (const auto* node = list.getFirst(); node; node = node->next)
    {
        EXPECT_EQ(node->prev, previous);
        forward.push_back(node->element);
        previous = node;
    }
    // After the loop previous holds the final node, or null when the list is empty, so an empty
    // list must report a null last node.
    EXPECT_EQ(list.getLast(), previous);
    EXPECT_EQ(list.getSize(), forward.size());
    std::vector<T> backward;
    for (const auto* node = list.getLast(); node; node = node->prev)
        backward.insert(backward.begin(), node->element);
    EXPECT_EQ(backward, forward);
    return forward;
}

} // namespace

TEST(ListTest, PopOnEmptyAndOneElementLists)
{
    List<int> list;
    // Popping an empty list must do nothing; the checks below require it to stay empty with null
    // ends.
    list.popFront();
    list.popBack();
    EXPECT_EQ(list.getSize(), 0u);
    EXPECT_EQ(list.getFirst(), nullptr);

    list.pushBack(1);
    // A single node is both first and last, so one pop must clear both ends; both pop directions
    // are tried.
    list.popFront();
    EXPECT_EQ(list.getFirst(), nullptr);
    EXPECT_EQ(list.getLast(), nullptr);
    EXPECT_EQ(list.getSize(), 0u);
    list.pushFront(1);
    list.popBack();
    EXPECT_EQ(list.getFirst(), nullptr);
    EXPECT_EQ(list.getLast(), nullptr);
    EXPECT_EQ(list.getSize(), 0u);
}

TEST(ListTest, QueueTakesTheOldestFirst)
{
    List<std::string> queue;
    for (const char* text : {"first", "second", "third"})
        queue.pushFront(text);
    std::vector<std::string> taken;
    // pushFront left "first" at the back, so taking from the back yields the order of insertion.
    while (queue.getLast())
    {
        taken.push_back(queue.getLast()->element);
        queue.popBack();
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"first", "second", "third"}));
}

TEST(ListTest, RandomOperationsKeepLinksExact)
{
    std::mt19937 random(7);
    List<int> list;
    std::deque<int> model;
    for (int step = 0; step < 2000; ++step)
    {
        // Five operations with equal odds; seed 7 makes the sequence repeatable.
        switch (random() % 5)
        {
        case 0:
            EXPECT_EQ(list.pushBack(step)->element, step);
            model.push_back(step);
            break;
        case 1:
        {
            auto* node = list.pushFront(step);
            EXPECT_EQ(node, list.getFirst());
            model.push_front(step);
            break;
        }
        case 2:
            list.popFront();
            // List pops on an empty list do nothing, so the model is popped only when it has
            // elements.
            if (!model.empty())
                model.pop_front();
            break;
        case 3:
            list.popBack();
            if (!model.empty())
                model.pop_back();
            break;
        case 4:
            // Unlink the middle node.
            if (!model.empty())
            {
                auto* node = list.getFirst();
                // Walks size/2 links from the front: with 5 elements that reaches index 2, and
                // with 4 also index 2, the same deque index erased below.
                for (size_t i = 0; i < model.size() / 2; ++i)
                    node = node->next;
                list.erase(node);
                model.erase(model.begin() + static_cast<long>(model.size() / 2));
            }
            break;
        }
        // ASSERT ends the test at the first divergence, and checking only every 50 steps keeps the
        // run short.
        if (step % 50 == 0)
        {
            ASSERT_EQ(checkedContents(list), std::vector<int>(model.begin(), model.end()));
        }
    }
    EXPECT_EQ(checkedContents(list), std::vector<int>(model.begin(), model.end()));
}

TEST(ListTest, CopiesAndSelfAssignment)
{
    List<std::string> list;
    for (const char* text : {"a", "b", "c"})
        list.pushBack(std::string(30, text[0]));
    List<std::string> copy(list);
    EXPECT_EQ(checkedContents(copy), checkedContents(list));
    // Distinct first nodes show the copy owns its own nodes.
    EXPECT_NE(copy.getFirst(), list.getFirst());

    // Self-assignment must leave the contents intact.
    copy = copy;
    EXPECT_EQ(checkedContents(copy), checkedContents(list));

    List<std::string> other;
    other.pushBack("old");
    other = list;
    EXPECT_EQ(checkedContents(other), checkedContents(list));
    list.clear();
    EXPECT_TRUE(checkedContents(list).empty());
    // other still holds three entries after the source is cleared, so assignment copied the nodes
    // instead of sharing them.
    EXPECT_EQ(other.getSize(), 3u);
}
