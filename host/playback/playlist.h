// The playlist: entries named "file:" + path, the current entry, and the order of play with the
// Shuffle and Repeat options. Shared by the playback thread and component threads.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace host {

class Playlist {
  public:
    void add(const std::string &name);
    int count() const;
    std::optional<std::string> entry(int index) const;
    // Inserts after `position` (-1 or less: at the start; past the end: at the end).
    void insertAfter(int position, const std::string &name);
    // Removes one entry; the current one may be removed while it plays.
    bool remove(int index);
    // Puts the entries in a new order: entry i becomes the one that was at order[i]. The current
    // entry and the ones already played this round keep their marks. False, with nothing changed,
    // when order is not a permutation of the present indexes.
    bool reorder(const std::vector<int> &order);

    // Counts the changes of the entries (each add, insert, removal and reorder adds one), so a
    // view can tell that someone else changed them.
    uint64_t revision() const;

    int currentIndex() const;
    std::optional<std::string> current() const;

    // Makes the first entry (or, with shuffle, a random one) current; false when empty.
    bool start(bool shuffle);
    // Makes the entry at index current, as the start of a new round; false when there is none.
    bool startAt(int index);
    // Moves to the next entry: in order, or with shuffle a random entry not yet played; at the end
    // with repeat it starts over. False when playback is over (the current index stays).
    bool advance(bool shuffle, bool repeat);
    // Moves to the previous entry; stays on the first.
    bool back();

    // Seeds the shuffle order (tests).
    void seed(unsigned value);

  private:
    mutable std::mutex lock;
    std::vector<std::string> entries;
    std::vector<bool> played;
    int current_ = -1;
    uint64_t changes = 0;
    bool currentRemoved = false;
    std::mt19937 random{std::random_device{}()};
};

// A playlist entry's local path: the text after "file:" (the whole text without that prefix).
std::string localPath(const std::string &entryName);
bool isLocalEntry(const std::string &entryName);

} // namespace host
