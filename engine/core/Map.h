// Ordered map: a red-black tree with parent links, one heap block per entry, walked in
// ascending key order. Entries never move while they are in the map, so pointers to values
// stay valid until their entry is removed.
#pragma once

#include "engine/core/Types.h"

#include <functional>
#include <type_traits>
#include <utility>

// The order of map keys: the key type's own == and <. Pointers compare as unsigned addresses.
// A key type whose operator< is not its map order specialises this.
template <typename K> struct MapKeyOrder
{
    static bool equal(const K& a, const K& b) { return a == b; }
    static bool less(const K& a, const K& b)
    {
        if constexpr (std::is_pointer_v<K>)
            return std::less<K>()(a, b);
        else
            return a < b;
    }
};

template <typename K, typename V> class Map
{
public:
    struct Node
    {
        Node(const K& k, const V& v) : key(k), value(v) {}
        explicit Node(const K& k) : key(k), value() {}

        Node* parent = nullptr;
        Node* left = nullptr;
        Node* right = nullptr;
        bool isRed = true;
        const K key;
        V value;
    };

    // {root, node}: equal to the map's end only while the map's root is still the one recorded,
    // so a walk that changes the tree must restart or continue from what erase returns.
    template <typename N> struct IteratorOf
    {
        N* root = nullptr;
        N* node = nullptr;

        IteratorOf() = default;
        IteratorOf(N* r, N* n) : root(r), node(n) {}
        template <typename M, typename = std::enable_if_t<std::is_convertible_v<M*, N*>>>
        IteratorOf(const IteratorOf<M>& other) : root(other.root), node(other.node)
        {
        }

        // The next entry in key order; nothing at the end.
        IteratorOf& operator++()
        {
            if (!node)
                return *this;
            if (node->right)
            {
                node = node->right;
                while (node->left)
                    node = node->left;
                return *this;
            }
            N* up = node->parent;
            while (up && node == up->right)
            {
                node = up;
                up = up->parent;
            }
            node = up;
            return *this;
        }

        N& operator*() const { return *node; }
        N* operator->() const { return node; }
        friend bool operator==(const IteratorOf& a, const IteratorOf& b)
        {
            return a.root == b.root && a.node == b.node;
        }
    };
    using Iterator = IteratorOf<Node>;
    using ConstIterator = IteratorOf<const Node>;

    // Children before their parent; serves to free every node without recursion.
    template <typename N> struct PostOrderIteratorOf
    {
        N* root = nullptr;
        N* node = nullptr;

        PostOrderIteratorOf& operator++()
        {
            if (node)
                node = nextPostOrder(node);
            return *this;
        }
        N& operator*() const { return *node; }
        N* operator->() const { return node; }
        friend bool operator==(const PostOrderIteratorOf& a, const PostOrderIteratorOf& b)
        {
            return a.root == b.root && a.node == b.node;
        }
    };
    using PostOrderIterator = PostOrderIteratorOf<Node>;

    struct InsertResult
    {
        Iterator iterator;
        bool inserted;
    };

    Map() = default;
    Map(const Map& other) { insertPreOrder(other); }
    Map(Map&& other) noexcept : root(other.root), size(other.size)
    {
        other.root = nullptr;
        other.size = 0;
    }
    ~Map() { clear(); }

    Map& operator=(const Map& other)
    {
        if (this != &other)
        {
            clear();
            insertPreOrder(other);
        }
        return *this;
    }

    Map& operator=(Map&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            root = other.root;
            size = other.size;
            other.root = nullptr;
            other.size = 0;
        }
        return *this;
    }

    // Adds (key, value) unless key is present; a present entry keeps its value.
    InsertResult insert(const K& key, const V& value)
    {
        return insertWith(key, [&] { return new Node(key, value); });
    }

    // The value under key, added as V's default when absent.
    V& operator[](const K& key)
    {
        return insertWith(key, [&] { return new Node(key); }).iterator.node->value;
    }

    Node* findNode(const K& key) const
    {
        Node* node = root;
        while (node)
        {
            if (MapKeyOrder<K>::equal(key, node->key))
                return node;
            node = MapKeyOrder<K>::less(key, node->key) ? node->left : node->right;
        }
        return nullptr;
    }

    Iterator find(const K& key) { return Iterator(root, findNode(key)); }
    ConstIterator find(const K& key) const { return ConstIterator(root, findNode(key)); }

    // The stored value, or one shared default value when key is absent; never inserts.
    const V& findValue(const K& key) const
    {
        if (const Node* node = findNode(key))
            return node->value;
        return sharedDefault();
    }

    bool contains(const K& key) const { return findNode(key) != nullptr; }

    bool erase(const K& key)
    {
        Node* node = root ? findNode(key) : nullptr;
        if (!node)
            return false;
        removeNode(node);
        return true;
    }

    // Removes the entry under position; returns where a walk continues (the following entry).
    Iterator erase(Iterator position)
    {
        Iterator next = position;
        ++next;
        removeNode(position.node);
        return Iterator(root, next.node);
    }

    // Unlinks node (an entry of this map) by relinking, never by copying another entry into it.
    void removeNode(Node* z)
    {
        Node* x;
        Node* xParent;
        bool removedRed;
        if (!z->left || !z->right)
        {
            x = z->left ? z->left : z->right;
            xParent = z->parent;
            if (x)
                x->parent = xParent;
            replaceChild(z, x);
            removedRed = z->isRed;
        }
        else
        {
            Node* y = z->right;
            while (y->left)
                y = y->left;
            x = y->right;
            y->left = z->left;
            z->left->parent = y;
            if (y == z->right)
            {
                xParent = y;
            }
            else
            {
                xParent = y->parent;
                if (x)
                    x->parent = xParent;
                xParent->left = x;
                y->right = z->right;
                z->right->parent = y;
            }
            replaceChild(z, y);
            y->parent = z->parent;
            std::swap(y->isRed, z->isRed);
            removedRed = z->isRed;
        }
        if (!removedRed)
            rebalanceAfterRemove(x, xParent);
        delete z;
        --size;
    }

    // Frees every node in post-order, walking parent links: no recursion, no extra memory.
    void clear()
    {
        Node* node = firstPostOrder(root);
        while (node)
        {
            Node* next = nextPostOrder(node);
            delete node;
            node = next;
        }
        root = nullptr;
        size = 0;
    }

    // Inserts every entry of other in its key order; present keys keep their values.
    bool copyFrom(const Map& other)
    {
        for (ConstIterator it = other.getIterator(); it.node; ++it)
            insert(it.node->key, it.node->value);
        return true;
    }

    Iterator getIterator() { return Iterator(root, leftmost(root)); }
    ConstIterator getIterator() const { return ConstIterator(root, leftmost(root)); }
    Iterator begin() { return getIterator(); }
    Iterator end() { return Iterator(root, nullptr); }
    ConstIterator begin() const { return getIterator(); }
    ConstIterator end() const { return ConstIterator(root, nullptr); }

    PostOrderIterator postOrderBegin() { return PostOrderIterator{root, firstPostOrder(root)}; }

    u32 getSize() const { return size; }
    bool isEmpty() const { return size == 0; }
    Node* getRoot() const { return root; }

private:
    template <typename Make> InsertResult insertWith(const K& key, Make make)
    {
        Node* parent = nullptr;
        bool toLeft = false;
        for (Node* node = root; node;)
        {
            if (MapKeyOrder<K>::equal(key, node->key))
                return {Iterator(root, node), false};
            parent = node;
            toLeft = MapKeyOrder<K>::less(key, node->key);
            node = toLeft ? node->left : node->right;
        }
        // Allocated before the tree is touched: a failed allocation leaves the map as it was.
        Node* node = make();
        if (!parent)
        {
            node->isRed = false;
            root = node;
            size = 1;
            return {Iterator(root, node), true};
        }
        node->parent = parent;
        (toLeft ? parent->left : parent->right) = node;
        ++size;
        rebalanceAfterInsert(node);
        return {Iterator(root, node), true};
    }

    void rebalanceAfterInsert(Node* x)
    {
        while (x->parent && x->parent->isRed)
        {
            // A red parent is never the root, so the grandparent exists.
            Node* parent = x->parent;
            Node* grand = parent->parent;
            if (parent == grand->left)
            {
                Node* uncle = grand->right;
                if (uncle && uncle->isRed)
                {
                    parent->isRed = false;
                    uncle->isRed = false;
                    grand->isRed = true;
                    x = grand;
                    continue;
                }
                if (x == parent->right)
                {
                    x = parent;
                    rotateLeft(x);
                    parent = x->parent;
                }
                parent->isRed = false;
                grand->isRed = true;
                rotateRight(grand);
            }
            else
            {
                Node* uncle = grand->left;
                if (uncle && uncle->isRed)
                {
                    parent->isRed = false;
                    uncle->isRed = false;
                    grand->isRed = true;
                    x = grand;
                    continue;
                }
                if (x == parent->left)
                {
                    x = parent;
                    rotateRight(x);
                    parent = x->parent;
                }
                parent->isRed = false;
                grand->isRed = true;
                rotateLeft(grand);
            }
        }
        root->isRed = false;
    }

    // x may be missing (null counts as black); xParent stands in for its parent then.
    void rebalanceAfterRemove(Node* x, Node* xParent)
    {
        while (x != root && (!x || !x->isRed))
        {
            if (x == xParent->left)
            {
                Node* sibling = xParent->right;
                if (sibling->isRed)
                {
                    sibling->isRed = false;
                    xParent->isRed = true;
                    rotateLeft(xParent);
                    sibling = xParent->right;
                }
                if (!isRedNode(sibling->left) && !isRedNode(sibling->right))
                {
                    sibling->isRed = true;
                    x = xParent;
                    xParent = xParent->parent;
                    continue;
                }
                if (!isRedNode(sibling->right))
                {
                    sibling->left->isRed = false;
                    sibling->isRed = true;
                    rotateRight(sibling);
                    sibling = xParent->right;
                }
                sibling->isRed = xParent->isRed;
                xParent->isRed = false;
                sibling->right->isRed = false;
                rotateLeft(xParent);
                break;
            }
            else
            {
                Node* sibling = xParent->left;
                if (sibling->isRed)
                {
                    sibling->isRed = false;
                    xParent->isRed = true;
                    rotateRight(xParent);
                    sibling = xParent->left;
                }
                if (!isRedNode(sibling->left) && !isRedNode(sibling->right))
                {
                    sibling->isRed = true;
                    x = xParent;
                    xParent = xParent->parent;
                    continue;
                }
                if (!isRedNode(sibling->left))
                {
                    sibling->right->isRed = false;
                    sibling->isRed = true;
                    rotateLeft(sibling);
                    sibling = xParent->left;
                }
                sibling->isRed = xParent->isRed;
                xParent->isRed = false;
                sibling->left->isRed = false;
                rotateRight(xParent);
                break;
            }
        }
        if (x)
            x->isRed = false;
    }

    void rotateLeft(Node* x)
    {
        Node* y = x->right;
        x->right = y->left;
        if (y->left)
            y->left->parent = x;
        takePlace(x, y);
        y->left = x;
        x->parent = y;
    }

    void rotateRight(Node* x)
    {
        Node* y = x->left;
        x->left = y->right;
        if (y->right)
            y->right->parent = x;
        takePlace(x, y);
        y->right = x;
        x->parent = y;
    }

    // y takes x's place under x's parent; at the top it becomes the black root.
    void takePlace(Node* x, Node* y)
    {
        Node* parent = x->parent;
        y->parent = parent;
        if (!parent)
        {
            root = y;
            y->isRed = false;
        }
        else if (x == parent->left)
            parent->left = y;
        else
            parent->right = y;
    }

    // replacement (possibly null) takes z's place under z's parent, or becomes the root.
    void replaceChild(Node* z, Node* replacement)
    {
        Node* parent = z->parent;
        if (!parent)
            root = replacement;
        else if (z == parent->left)
            parent->left = replacement;
        else
            parent->right = replacement;
    }

    // Pre-order (node, left subtree, right subtree) keeps a copy close to the source's shape.
    void insertPreOrder(const Map& other)
    {
        const Node* node = other.root;
        while (node)
        {
            insert(node->key, node->value);
            if (node->left)
                node = node->left;
            else if (node->right)
                node = node->right;
            else
            {
                const Node* up = node->parent;
                while (up && (node == up->right || !up->right))
                {
                    node = up;
                    up = up->parent;
                }
                node = up ? up->right : nullptr;
            }
        }
    }

    static bool isRedNode(const Node* node) { return node && node->isRed; }

    template <typename N> static N* leftmost(N* node)
    {
        if (node)
        {
            while (node->left)
                node = node->left;
        }
        return node;
    }

    template <typename N> static N* firstPostOrder(N* node)
    {
        while (node)
        {
            if (node->left)
                node = node->left;
            else if (node->right)
                node = node->right;
            else
                break;
        }
        return node;
    }

    template <typename N> static N* nextPostOrder(N* node)
    {
        N* parent = node->parent;
        if (parent && node == parent->left && parent->right)
            return firstPostOrder(parent->right);
        return parent;
    }

    static const V& sharedDefault()
    {
        static const V value = V();
        return value;
    }

    Node* root = nullptr;
    u32 size = 0;
};
