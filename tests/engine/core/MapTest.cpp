/*
 * Tests the red-black Map through its node fields (parent, left, right, isRed, key, value) as well
 * as its lookup, insert, erase, copy and iteration calls. isValidTree is the shared checker. It
 * walks the tree iteratively and verifies parent links, child order, the absence of red-red pairs,
 * a black root and equal black heights on every path. It then confirms that in-order iteration
 * ascends and that the node count matches getSize. Several tests compare results against std::map
 * or vector models. Others pin down contracts: insert never overwrites, findValue returns a shared
 * default without inserting, node addresses stay put, erase works during a walk, and end iterators
 * are tied to the root.
 */
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/String.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{

// Checks links, search order, colours, black heights and the size of a map.
template <typename K, typename V>::testing::AssertionResult isValidTree(const Map<K, V>& map)
{
    using Node = typename Map<K, V>::Node;
    const Node* root = map.getRoot();
    // An empty tree is valid only when the stored size is also zero.
    if (!root)
        return map.getSize() == 0 ? ::testing::AssertionSuccess()
                                  : ::testing::AssertionFailure() << "empty tree, size " << map.getSize();
    if (root->parent)
        return ::testing::AssertionFailure() << "root has a parent";
    if (root->isRed)
        return ::testing::AssertionFailure() << "root is red";

    u32 count = 0;
    int leafBlackHeight = -1;
    struct Item
    {
        const Node* node;
        int blackHeight;
    };
    // Each stack entry carries the number of black nodes from the root down to that node, with the
    // black root counted as 1.
    std::vector<Item> stack = {{root, 1}};
    while (!stack.empty())
    {
        Item item = stack.back();
        stack.pop_back();
        const Node* node = item.node;
        ++count;
        for (const Node* child : {node->left, node->right})
        {
            // A missing child is a leaf position: the first one sets the reference black height,
            // and every later one must match it.
            if (!child)
            {
                if (leafBlackHeight < 0)
                    leafBlackHeight = item.blackHeight;
                else if (leafBlackHeight != item.blackHeight)
                    return ::testing::AssertionFailure() << "black heights differ";
                continue;
            }
            if (child->parent != node)
                return ::testing::AssertionFailure() << "broken parent link";
            if (node->isRed && child->isRed)
                return ::testing::AssertionFailure() << "red node with a red child";
            bool ordered = child == node->left ? child->key < node->key : node->key < child->key;
            if (!ordered)
                return ::testing::AssertionFailure() << "child out of order";
            // A red child adds nothing to the count. For example, a black root at 1 with a red
            // child stays at 1, and that child's black child is at 2.
            stack.push_back({child, item.blackHeight + (child->isRed ? 0 : 1)});
        }
    }
    // Every in-order neighbour pair ascends, which also checks whole subtrees.
    const K* previous = nullptr;
    for (const auto& node : map)
    {
        if (previous && !(*previous < node.key))
            return ::testing::AssertionFailure() << "in-order walk does not ascend";
        previous = &node.key;
    }
    // count tallies only the nodes reachable from the root, so a mismatch means the stored size
    // and the linked nodes disagree.
    if (count != map.getSize())
        return ::testing::AssertionFailure() << count << " nodes, size " << map.getSize();
    return ::testing::AssertionSuccess();
}

template <typename K, typename V> std::vector<K> keysOf(const Map<K, V>& map)
{
    std::vector<K> keys;
    for (const auto& node : map)
        keys.push_back(node.key);
    return keys;
}

std::vector<std::string> narrowKeys(const Map<String, int>& map)
{
    std::vector<std::string> keys;
    for (const auto& node : map)
        keys.push_back(node.key.c_str());
    return keys;
}

struct CharPair
{
    u32 first;
    u32 second;
    bool operator==(const CharPair& o) const { return first == o.first && second == o.second; }
    // Compares first, then second, so {1, 0xFFFFFFFF} sorts before {2, 1}.
    bool operator<(const CharPair& o) const { return first != o.first ? first < o.first : second < o.second; }
};

} // namespace

TEST(MapTest, EmptyMap)
{
    Map<u32, int> map;
    // The end iterator of an empty map has a null root and a null node, and find on a missing key
    // equals it.
    EXPECT_EQ(map.find(5).root, nullptr);
    EXPECT_EQ(map.find(5).node, nullptr);
    EXPECT_TRUE(map.find(5) == map.end());
    EXPECT_EQ(map.findNode(5), nullptr);
    // findValue on a missing key returns a default value instead of failing.
    EXPECT_EQ(map.findValue(5), 0);
    EXPECT_FALSE(map.erase(5));
    EXPECT_TRUE(map.getIterator() == map.end());
    map.clear();
    EXPECT_EQ(map.getSize(), 0u);
    EXPECT_EQ(map.postOrderBegin().node, nullptr);
}

TEST(MapTest, InsertingAPresentKeyChangesNothing)
{
    Map<u32, String> map;
    auto [first, inserted] = map.insert(7, "seven");
    EXPECT_TRUE(inserted);
    EXPECT_EQ(first.node->key, 7u);
    auto again = map.insert(7, "other");
    // The second insert reports false and returns the existing node; "seven" is kept.
    EXPECT_FALSE(again.inserted);
    EXPECT_EQ(again.iterator.node, first.node);
    EXPECT_STREQ(map.findValue(7).c_str(), "seven");
    EXPECT_EQ(map.getSize(), 1u);

    // Overwriting goes through the returned node.
    again.iterator.node->value = "replaced";
    EXPECT_STREQ(map.findValue(7).c_str(), "replaced");
}

TEST(MapTest, IndexOperatorAddsTheDefaultOnlyWhenAbsent)
{
    Map<s32, int> map;
    map.insert(1, 10);
    EXPECT_EQ(map[1], 10);
    EXPECT_EQ(map.getSize(), 1u);
    // Reading a missing key through operator[] inserts a default 0, which raises the size to 2.
    EXPECT_EQ(map[2], 0);
    EXPECT_EQ(map.getSize(), 2u);
    map[2] += 5;
    EXPECT_EQ(map.findValue(2), 5);

    Map<u32, NameId> names;
    EXPECT_TRUE(names[3].isEmpty());
}

TEST(MapTest, FindValueNeverInsertsAndSharesOneDefault)
{
    Map<u32, String> map;
    const String& a = map.findValue(1);
    map.insert(2, "two");
    const String& b = map.findValue(3);
    // Both misses return the same object, so the default is one shared instance, and no entry is
    // added for it.
    EXPECT_EQ(&a, &b);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(map.getSize(), 1u);
    EXPECT_STREQ(map.findValue(2).c_str(), "two");
}

TEST(MapTest, ShapeAfterSmallInsertAndErase)
{
    Map<u32, int> map;
    // Ascending inserts force one rotation: 2 becomes the black root with red children 1 and 3.
    for (u32 key : {1u, 2u, 3u})
        map.insert(key, 0);
    auto* root = map.getRoot();
    EXPECT_EQ(root->key, 2u);
    EXPECT_FALSE(root->isRed);
    EXPECT_EQ(root->left->key, 1u);
    EXPECT_TRUE(root->left->isRed);
    EXPECT_EQ(root->right->key, 3u);
    EXPECT_TRUE(root->right->isRed);

    // Erasing the root, which has two children, puts its successor 3 in its place, and 1 stays red
    // on the left.
    EXPECT_TRUE(map.erase(2));
    root = map.getRoot();
    EXPECT_EQ(root->key, 3u);
    EXPECT_FALSE(root->isRed);
    EXPECT_EQ(root->left->key, 1u);
    EXPECT_TRUE(root->left->isRed);
    EXPECT_EQ(root->right, nullptr);
    EXPECT_EQ(map.getSize(), 2u);

    // Erasing a missing key returns false and leaves both the root and the size unchanged.
    EXPECT_FALSE(map.erase(2));
    EXPECT_EQ(map.getRoot(), root);
    EXPECT_EQ(map.getSize(), 2u);
}

TEST(MapTest, RandomInsertAndEraseKeepTheTreeValid)
{
    for (u32 seed : {1u, 2u, 3u, 4u})
    {
        std::mt19937 random(seed);
        Map<u32, u32> map;
        std::map<u32, u32> model;
        // Small key ranges force many hits on present keys and many removals of inner nodes.
        u32 range = seed == 4 ? 0xFFFFFFFFu : 64u << seed;
        for (int step = 0; step < 4000; ++step)
        {
            u32 key = random() % range;
            // Two steps in three insert and one erases.
            if (random() % 3 != 0)
            {
                bool inserted = map.insert(key, step).inserted;
                // std::map::emplace also refuses a key that is already present, so both results
                // must agree.
                ASSERT_EQ(inserted, model.emplace(key, step).second);
            }
            else
            {
                ASSERT_EQ(map.erase(key), model.erase(key) == 1);
            }
            if (step % 97 == 0)
            {
                ASSERT_TRUE(isValidTree(map)) << "seed " << seed << " step " << step;
            }
        }
        ASSERT_TRUE(isValidTree(map));
        std::vector<std::pair<u32, u32>> entries;
        for (const auto& node : map)
            entries.emplace_back(node.key, node.value);
        EXPECT_EQ(entries, (std::vector<std::pair<u32, u32>>(model.begin(), model.end())));
        // Drain to empty through the erase that relinks nodes with two children.
        while (map.getSize() > 0)
        {
            u32 key = map.getRoot()->key;
            ASSERT_TRUE(map.erase(key));
            ASSERT_TRUE(isValidTree(map));
        }
        // Once drained, the map has no root.
        EXPECT_EQ(map.getRoot(), nullptr);
    }
}

TEST(MapTest, EntriesNeverMoveWhileInTheMap)
{
    Map<u32, std::string> map;
    std::vector<std::string*> values;
    for (u32 key = 0; key < 200; ++key)
        values.push_back(&map.insert(key, std::to_string(key)).iterator.node->value);
    for (u32 key = 0; key < 200; key += 3)
        map.erase(key);
    for (u32 key = 0; key < 200; ++key)
    {
        if (key % 3 == 0)
            continue;
        // Survivors sit at their original addresses after every third key was erased, so erase
        // relinks nodes and does not move values between them.
        ASSERT_EQ(&map.findNode(key)->value, values[key]);
        ASSERT_EQ(*values[key], std::to_string(key));
    }
}

TEST(MapTest, KeyOrders)
{
    Map<u32, int> unsignedKeys;
    for (u32 key : {0xFFFFFFFFu, 0u, 0x80000000u, 5u})
        unsignedKeys.insert(key, 0);
    // Keys compare as unsigned, so 0x80000000 sorts as a large positive number.
    EXPECT_EQ(keysOf(unsignedKeys), (std::vector<u32>{0u, 5u, 0x80000000u, 0xFFFFFFFFu}));

    Map<s32, int> signedKeys;
    for (s32 key : {0, -1, 7, -100})
        signedKeys.insert(key, 0);
    EXPECT_EQ(keysOf(signedKeys), (std::vector<s32>{-100, -1, 0, 7}));

    Map<CharPair, int> pairs;
    for (CharPair key : {CharPair{2, 1}, CharPair{1, 0xFFFFFFFF}, CharPair{1, 3}, CharPair{0xFFFFFFFF, 0}})
        pairs.insert(key, 0);
    std::vector<std::pair<u32, u32>> pairKeys;
    for (const auto& node : pairs)
        pairKeys.emplace_back(node.key.first, node.key.second);
    EXPECT_EQ(pairKeys, (std::vector<std::pair<u32, u32>>{{1, 3}, {1, 0xFFFFFFFF}, {2, 1}, {0xFFFFFFFF, 0}}));

    int cells[3] = {};
    Map<int*, int> pointers;
    for (int* key : {&cells[2], &cells[0], &cells[1]})
        pointers.insert(key, 0);
    // Pointer keys sort by address, and array elements ascend with their index.
    EXPECT_EQ(keysOf(pointers), (std::vector<int*>{&cells[0], &cells[1], &cells[2]}));
}

TEST(MapTest, NameKeysSortTheEmptyNameLast)
{
    Map<NameId, int> map;
    map.insert(NameId(), 0);
    map.insert(NameId("MapTestFirst"), 1);
    map.insert(NameId("MapTestSecond"), 2);
    std::vector<NameId> keys = keysOf(map);
    ASSERT_EQ(keys.size(), 3u);
    // The empty name sorts after the real names.
    EXPECT_TRUE(keys[2].isEmpty());
    EXPECT_EQ(map.findValue(NameId("MapTestSecond")), 2);
}

TEST(MapTest, StringKeysAreLexicographicWithAPrefixFirst)
{
    Map<String, int> map;
    for (const char* key : {"b", "a", "ab", "", "abc", "B"})
        map.insert(key, 0);
    // Byte order puts uppercase "B" before "a", and a prefix such as "a" before "ab".
    EXPECT_EQ(narrowKeys(map), (std::vector<std::string>{"", "B", "a", "ab", "abc", "b"}));

    // Narrow characters are signed: a leading 0xE9 sorts before 'A'.
    Map<String, int> accented;
    accented.insert("Apple", 0);
    accented.insert("\xE9t\xE9", 1);
    EXPECT_EQ(narrowKeys(accented), (std::vector<std::string>{"\xE9t\xE9", "Apple"}));

    // Wide characters are unsigned: U+00E9 sorts after 'A'.
    Map<StringW, int> wide;
    wide.insert(StringW(u"\u00E9t\u00E9"), 1);
    wide.insert(StringW(u"Apple"), 0);
    std::vector<int> order;
    for (const auto& node : wide)
        order.push_back(node.value);
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
}

TEST(MapTest, EraseDuringAWalk)
{
    Map<u32, u32> map;
    for (u32 key = 0; key < 100; ++key)
        map.insert(key * 7 % 100, key);
    std::vector<u32> visited;
    for (auto it = map.getIterator(); it != map.end();)
    {
        visited.push_back(it.node->key);
        if (it.node->key % 3 == 0)
            it = map.erase(it);
        else
            ++it;
    }
    EXPECT_EQ(visited.size(), 100u);
    for (u32 i = 0; i < visited.size(); ++i)
        EXPECT_EQ(visited[i], i);
    // The 34 keys 0, 3, ..., 99 are removed, which leaves 66.
    EXPECT_EQ(map.getSize(), 66u);
    for (u32 key = 0; key < 100; ++key)
        EXPECT_EQ(map.findNode(key) != nullptr, key % 3 != 0);
    EXPECT_TRUE(isValidTree(map));
}

TEST(MapTest, AnIteratorMadeBeforeTheRootChangedIsNotTheEnd)
{
    Map<u32, int> map;
    map.insert(1, 0);
    // This end() records the root of the one-node tree.
    auto stale = map.end();
    map.insert(2, 0);
    map.insert(3, 0); // rotates: 2 becomes the root
    EXPECT_EQ(stale.node, nullptr);
    // The stale end iterator has a null node yet compares unequal to the current end, so iterator
    // equality also compares the root; get a new end() after inserts.
    EXPECT_FALSE(stale == map.end());
}

TEST(MapTest, Copies)
{
    Map<u32, std::string> source;
    for (u32 key = 0; key < 50; ++key)
        source.insert(key * 37 % 101, std::to_string(key));
    auto entries = [](const Map<u32, std::string>& map)
    {
        std::vector<std::pair<u32, std::string>> result;
        for (const auto& node : map)
            result.emplace_back(node.key, node.value);
        return result;
    };

    Map<u32, std::string> copy(source);
    EXPECT_EQ(entries(copy), entries(source));
    EXPECT_TRUE(isValidTree(copy));

    Map<u32, std::string> assigned;
    assigned.insert(1000, "gone");
    assigned = source;
    EXPECT_EQ(entries(assigned), entries(source));
    // Self-assignment keeps the entries.
    assigned = assigned;
    EXPECT_EQ(entries(assigned), entries(source));

    Map<u32, std::string> merged;
    merged.insert(source.getRoot()->key, "kept");
    merged.insert(5000, "own");
    // copyFrom merges: an existing key keeps its own value ("kept"), missing keys are added, and
    // 5000 is not in source and stays, so the size is the source size plus one.
    EXPECT_TRUE(merged.copyFrom(source));
    EXPECT_EQ(merged.getSize(), source.getSize() + 1);
    EXPECT_EQ(merged.findValue(source.getRoot()->key), "kept");
    EXPECT_TRUE(isValidTree(merged));

    Map<u32, Map<u32, std::string>> nested;
    nested[1] = source;
    // Copying the outer map must also copy the inner map's entries.
    Map<u32, Map<u32, std::string>> nestedCopy(nested);
    EXPECT_EQ(entries(nestedCopy.findValue(1)), entries(source));
}

TEST(MapTest, PostOrderVisitsChildrenFirst)
{
    Map<u32, int> map;
    for (u32 key = 0; key < 40; ++key)
        map.insert(key * 13 % 40, 0);
    std::vector<const Map<u32, int>::Node*> order;
    for (auto it = map.postOrderBegin(); it.node; ++it)
        order.push_back(it.node);
    ASSERT_EQ(order.size(), 40u);
    // Post-order visits the root last.
    EXPECT_EQ(order.back(), map.getRoot());
    std::map<const Map<u32, int>::Node*, size_t> position;
    for (size_t i = 0; i < order.size(); ++i)
        position[order[i]] = i;
    EXPECT_EQ(position.size(), 40u);
    // Stops before the root, whose parent is null; every other node must appear before its parent.
    for (size_t i = 0; i + 1 < order.size(); ++i)
        EXPECT_GT(position[order[i]->parent], i);
}
