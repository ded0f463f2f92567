// MultiMap: maps a key pointer to a list of value pointers; pairs are searched linearly by identity.
#pragma once

#include "runtime/ptrlist.h"

template <class K, class V> class MultiMap {
  public:
    MultiMap() = default;
    MultiMap(const MultiMap &) = delete;
    MultiMap &operator=(const MultiMap &) = delete;
    ~MultiMap() {
        for (int i = 0; i < pairs.getNumItems(); i++)
            delete pairs.enumItem(i);
    }

    // Appends value to the key's list, creating the pair on the first insertion for the key.
    void multiInsert(K *key, V *value) {
        Pair *pair = find(key);
        if (pair == nullptr)
            pair = pairs.addItem(new Pair(key));
        pair->values.addItem(value);
    }

    // 1 and the n-th value of the key; 0 when the key or the position does not exist.
    int multiGetItem(const K *key, int n, V **value) const {
        Pair *pair = find(key);
        if (pair == nullptr || n < 0 || n >= pair->values.getNumItems())
            return 0;
        if (value != nullptr)
            *value = pair->values.enumItem(n);
        return 1;
    }

    int getNumValues(const K *key) const {
        Pair *pair = find(key);
        return pair == nullptr ? 0 : pair->values.getNumItems();
    }

    // Removes the key's pair (deleting the values when asked) and answers how many values it had.
    int multiDelAll(const K *key, bool deleteValues) {
        Pair *pair = find(key);
        if (pair == nullptr)
            return 0;
        int count = pair->values.getNumItems();
        if (deleteValues)
            pair->values.deleteAll();
        pairs.removeItem(pair);
        delete pair;
        return count;
    }

    int getNumPairs() const { return pairs.getNumItems(); }

  private:
    struct Pair {
        explicit Pair(K *key) : key(key) {}
        K *key;
        PtrList<V> values;
    };

    Pair *find(const K *key) const {
        for (int i = 0; i < pairs.getNumItems(); i++)
            if (pairs.enumItem(i)->key == key)
                return pairs.enumItem(i);
        return nullptr;
    }

    PtrList<Pair> pairs;
};
