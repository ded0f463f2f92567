// PtrList, SortedPtrList, TList, MultiMap and MemBlock.
#include "runtime/memblock.h"
#include "runtime/multimap.h"
#include "runtime/ptrlist.h"
#include "runtime/tlist.h"
#include "tests/runtime/assertion_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The least an element of SortedPtrList needs here: getName() supplies the key for sorting and
// searching.
struct Named {
    std::string name;
    const char *getName() const { return name.c_str(); }
};

template <class T> std::vector<T *> itemsOf(const PtrList<T> &list) {
    std::vector<T *> items;
    for (int i = 0; i < list.getNumItems(); i++)
        items.push_back(list.enumItem(i));
    return items;
}

class RuntimeContainersTest : public ::testing::Test {
  protected:
    AssertionLog log;
    // The lists hold these addresses and do not own them, so members of the fixture will do. The
    // numbers themselves are not looked at.
    int a = 1, b = 2, c = 3, d = 4;
};

TEST_F(RuntimeContainersTest, RemoveItemRemovesOneOccurrenceAndCountsTheRest) {
    PtrList<int> list;
    list.addItem(&a);
    list.addItem(&b);
    list.addItem(&a);
    list.addItem(&a);
    // Removes the first of three occurrences and returns the two that remain, not a success flag.
    EXPECT_EQ(list.removeItem(&a), 2);
    EXPECT_EQ(itemsOf(list), (std::vector<int *>{&b, &a, &a}));
    EXPECT_EQ(list.removeItem(&b), 0);
    // An element that was never there answers 0, just like the last one removed, so 0 does not say
    // whether anything was taken out.
    EXPECT_EQ(list.removeItem(&c), 0);
    EXPECT_EQ(list.getNumItems(), 2);
}

TEST_F(RuntimeContainersTest, AddAtPositionMovesTheNewElementThere) {
    PtrList<int> list;
    list.addItem(&a);
    list.addItem(&b);
    list.addItem(&c);
    list.addItem(&d, 0);
    EXPECT_EQ(itemsOf(list), (std::vector<int *>{&d, &a, &b, &c}));
    list.moveItem(0, 2); // out of 0, before what was at 2 once it is gone
    EXPECT_EQ(itemsOf(list), (std::vector<int *>{&a, &b, &d, &c}));
    // A target past the end means the end: b leaves position 1 and lands after c.
    list.moveItem(1, 99);
    EXPECT_EQ(itemsOf(list), (std::vector<int *>{&a, &d, &c, &b}));
}

TEST_F(RuntimeContainersTest, OutOfRangeReadsAndRemovalsAreHarmless) {
    PtrList<int> list;
    EXPECT_EQ(list.enumItem(0), nullptr);
    list.addItem(&a);
    list.addItem(&b);
    EXPECT_EQ(list.enumItem(-1), nullptr);
    EXPECT_EQ(list.enumItem(2), nullptr);
    // With two elements the valid positions are 0 and 1. Both neighbours of that range are ignored
    // without a box, unlike in TList below.
    list.removeByPos(2);
    list.removeByPos(-1);
    EXPECT_EQ(list.getNumItems(), 2);
    list.removeByPos(0);
    EXPECT_EQ(itemsOf(list), (std::vector<int *>{&b}));
    EXPECT_TRUE(log.assertions().empty());
}

TEST_F(RuntimeContainersTest, CapacityGrowsByTheIncrementAndSetMinimumSizeNeverShrinks) {
    PtrList<int> list;
    EXPECT_EQ(list.getNumSlots(), 0);
    list.addItem(&a);
    EXPECT_EQ(list.getNumSlots(), 252);
    // Brings the list to 253 elements, one more than the first 252 slots hold, so exactly one
    // further step of 252 is taken.
    for (int i = 1; i < 253; i++)
        list.addItem(&a);
    EXPECT_EQ(list.getNumSlots(), 504);
    // The increment of 10 has no effect, since it counts only when the list is full and 250 slots
    // are still free.
    list.addItem(&b, -1, 10);
    EXPECT_EQ(list.getNumSlots(), 504);
    // The size is taken exactly, not rounded up to a multiple of 252.
    list.setMinimumSize(600);
    EXPECT_EQ(list.getNumSlots(), 600);
    list.setMinimumSize(10);
    EXPECT_EQ(list.getNumSlots(), 600);
    // Gives up the slots as well as the elements.
    list.removeAll();
    EXPECT_EQ(list.getNumSlots(), 0);
    EXPECT_EQ(list.getNumItems(), 0);
}

TEST_F(RuntimeContainersTest, NullIsRefusedWithTheAssertionBox) {
    PtrList<int> list;
    list.addItem(&a);
    EXPECT_EQ(list.addItem(nullptr), nullptr);
    EXPECT_EQ(list.getNumItems(), 1);
    list.addItem(&b, -1, 0); // a bad increment still lets the list grow
    EXPECT_EQ(list.getNumItems(), 2);
    std::vector<std::string> texts = log.assertions();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind(
                  "\"can't put NULLs into ptrlists\"\nExpression: item != NULL\nFile: ptrlist\nLine: ", 0),
              0u);
    EXPECT_EQ(texts[1].rfind("Expression: increment > 0\nFile: ptrlist\nLine: ", 0), 0u);
}

TEST_F(RuntimeContainersTest, SnapshotWalkIsUndisturbedByChanges) {
    PtrList<int> list;
    list.addItem(&a);
    list.addItem(&b);
    std::vector<int *> visited;
    // Copies the pointers before the loop starts. Walking the list itself would miss b, which the
    // first pass removes, and would meet the added c.
    PtrListSnapshot<int> snapshot(list);
    for (int *item : snapshot) {
        visited.push_back(item);
        list.removeItem(&b);
        list.addItem(&c);
    }
    EXPECT_EQ(visited, (std::vector<int *>{&a, &b}));
    // Each of the two passes adds a c, while the second removal of b finds nothing.
    EXPECT_EQ(itemsOf(list), (std::vector<int *>{&a, &c, &c}));
}

TEST_F(RuntimeContainersTest, SortedListFindsKeysIgnoringCase) {
    Named items[] = {{"delta"}, {"ABC"}, {"charlie"}, {"Bravo"}, {"echo"}};
    SortedPtrList<Named> list;
    for (Named &item : items)
        list.addItem(&item);
    int index = -1;
    EXPECT_EQ(list.findItem("abc", &index), &items[1]);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.findItem("BRAVO"), &items[3]);
    EXPECT_EQ(list.findItem("echo", &index), &items[4]);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(list.findItem("foxtrot"), nullptr);
    // Read after the searches above, because searching is what puts the list in order; addItem
    // alone does not promise it.
    std::vector<std::string> order;
    for (int i = 0; i < list.getNumItems(); i++)
        order.push_back(list.enumItem(i)->name);
    EXPECT_EQ(order, (std::vector<std::string>{"ABC", "Bravo", "charlie", "delta", "echo"}));
    EXPECT_TRUE(log.assertions().empty());
}

TEST_F(RuntimeContainersTest, SortedListWithoutAutoSortComplainsButStillSorts) {
    Named items[] = {{"b"}, {"a"}};
    SortedPtrList<Named> list;
    list.setAutoSort(false);
    EXPECT_EQ(list.findItem("a"), nullptr); // empty: nothing to sort, nothing found
    list.addItem(&items[0]);
    list.addItem(&items[1]);
    // The box is a warning only: the list is sorted all the same and the element found.
    EXPECT_EQ(list.findItem("a"), &items[1]);
    std::vector<std::string> texts = log.assertions();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("\"must call sort() first if auto-sorting is disabled\"\n"
                             "Expression: !(!auto_sort && need_sorting)\nFile: ptrlist\n",
                             0),
              0u);
    // Adding an element makes the list unsorted again. The explicit sort() settles that, so the
    // search after it raises no box.
    Named third{"c"};
    list.addItem(&third);
    list.sort();
    log.clear();
    EXPECT_EQ(list.findItem("C"), &third);
    EXPECT_TRUE(log.assertions().empty());
}

TEST_F(RuntimeContainersTest, SortHandlesDuplicatesAndManyElements) {
    std::vector<Named> items;
    // 7919 shares no factor with 250, so 500 steps give each number from 0 to 249 exactly twice,
    // well mixed: 0, 169, 88 and so on. The vector is filled before any address is taken, since
    // growth would move its elements.
    for (int i = 0; i < 500; i++)
        items.push_back(Named{std::to_string((i * 7919) % 250)});
    SortedPtrList<Named> list;
    for (Named &item : items)
        list.addItem(&item);
    // This search triggers the sort that the loop below checks.
    ASSERT_NE(list.findItem("0"), nullptr);
    // Equal names stand side by side, so neighbours may be equal. The order is that of text, with
    // "10" before "2".
    for (int i = 1; i < list.getNumItems(); i++)
        EXPECT_LE(list.enumItem(i - 1)->name, list.enumItem(i)->name);
    for (int i = 0; i < 250; i++)
        EXPECT_NE(list.findItem(std::to_string(i).c_str()), nullptr) << i;
}

TEST_F(RuntimeContainersTest, TListGrowsBy32AndChecksPositions) {
    TList<int> list;
    // Seventy elements pass both 32 and 64, so the list has to grow more than once.
    for (int i = 0; i < 70; i++)
        list.addItem(i * 10);
    EXPECT_EQ(list.getNumItems(), 70);
    EXPECT_EQ(list.enumItem(69), 690);
    list.delByPos(0);
    EXPECT_EQ(list.enumItem(0), 10);
    EXPECT_EQ(list.searchItem(690), 68);
    EXPECT_TRUE(log.assertions().empty());
    // After the deletion the last valid position is 68, so 69 answers 0 with one box. The empty
    // list below raises two, for its missing storage and for the position, which makes three.
    EXPECT_EQ(list.enumItem(69), 0);
    TList<int> empty;
    EXPECT_EQ(empty.enumItem(0), 0);
    std::vector<std::string> texts = log.assertions();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].rfind("Expression: n >= 0 && n < nitems\nFile: tlist\n", 0), 0u);
    EXPECT_EQ(texts[1].rfind("Expression: items != NULL\nFile: tlist\n", 0), 0u);
    EXPECT_EQ(texts[2].rfind("Expression: n >= 0 && n < nitems\nFile: tlist\n", 0), 0u);
}

TEST_F(RuntimeContainersTest, MultiMapKeepsValuesPerKeyInInsertionOrder) {
    MultiMap<int, int> map;
    map.multiInsert(&a, &b);
    map.multiInsert(&c, &d);
    map.multiInsert(&a, &c);
    int *value = nullptr;
    EXPECT_EQ(map.multiGetItem(&a, 1, &value), 1);
    EXPECT_EQ(value, &c);
    EXPECT_EQ(map.multiGetItem(&a, 2, &value), 0);
    // b was inserted only as a value; values are not found as keys.
    EXPECT_EQ(map.multiGetItem(&b, 0, &value), 0);
    // Returns how many pairs went. With false the values are left alone, as they must be here,
    // being members of the fixture; only c and d remain as a pair.
    EXPECT_EQ(map.multiDelAll(&a, false), 2);
    EXPECT_EQ(map.multiGetItem(&a, 0, &value), 0);
    EXPECT_EQ(map.multiDelAll(&a, false), 0);
    EXPECT_EQ(map.getNumPairs(), 1);

    MultiMap<int, std::string> owning;
    owning.multiInsert(&a, new std::string("x"));
    owning.multiInsert(&a, new std::string("y"));
    EXPECT_EQ(owning.multiDelAll(&a, true), 2); // deletes the values (checked by the leak sanitizer)
}

TEST_F(RuntimeContainersTest, MemBlockKeepsContentsAndZeroFillsGrowth) {
    MemBlock block(4, "abc");
    EXPECT_STREQ(block.as<char>(), "abc");
    block.setSize(1000);
    EXPECT_STREQ(block.as<char>(), "abc");
    // Starts at 4 because the first four bytes hold "abc" and its terminator.
    for (int i = 4; i < 1000; i++)
        ASSERT_EQ(block.as<char>()[i], 0) << i;
    // The mark lies beyond the shrink to 10 and within the regrowth to 600, so it would show up
    // again if growth merely exposed the old bytes.
    block.as<char>()[500] = 'x';
    block.setSize(10);
    block.setSize(600);
    EXPECT_EQ(block.as<char>()[500], 0); // bytes dropped by a shrink come back as zero
    // A size of 0 leaves no memory at all, so as() must not be followed after it.
    block.setSize(0);
    EXPECT_EQ(block.getMemory(), nullptr);
    EXPECT_EQ(block.getSize(), 0);
}

} // namespace
