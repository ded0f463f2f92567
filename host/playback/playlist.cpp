// Playlist order and editing.
#include "host/playback/playlist.h"

#include <strings.h>

namespace host {

// The prefix is compared without regard to case, so "FILE:/a.mod" is local as well.
bool isLocalEntry(const std::string &entryName) {
    return strncasecmp(entryName.c_str(), "file:", 5) == 0;
}

// Cuts the five characters of the prefix: "file:/music/a.mod" gives "/music/a.mod". Other names
// come back unchanged.
std::string localPath(const std::string &entryName) {
    return isLocalEntry(entryName) ? entryName.substr(5) : entryName;
}

// entries and played run in parallel and must grow and shrink together, as both are read with the
// same index. A new entry is unplayed, so a running shuffle can still pick it.
void Playlist::add(const std::string &name) {
    std::lock_guard<std::mutex> guard(lock);
    entries.push_back(name);
    played.push_back(false);
    changes++;
}

int Playlist::count() const {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(entries.size());
}

// Returns a copy, which stays usable when another thread edits the list after the lock is gone.
std::optional<std::string> Playlist::entry(int index) const {
    std::lock_guard<std::mutex> guard(lock);
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return std::nullopt;
    return entries[static_cast<size_t>(index)];
}

void Playlist::insertAfter(int position, const std::string &name) {
    std::lock_guard<std::mutex> guard(lock);
    // A negative position inserts at the front. In a list of three, position 0 gives index 1,
    // while position 7 gives 8 and is cut to 3, the end.
    int at = position < 0 ? 0 : position + 1;
    if (at > static_cast<int>(entries.size()))
        at = static_cast<int>(entries.size());
    entries.insert(entries.begin() + at, name);
    played.insert(played.begin() + at, false);
    // Keeps the index on the same song: with current_ at 2, an insertion at 2 or before moves it
    // to 3.
    if (current_ >= at)
        current_++;
    changes++;
}

bool Playlist::remove(int index) {
    std::lock_guard<std::mutex> guard(lock);
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return false;
    entries.erase(entries.begin() + index);
    played.erase(played.begin() + index);
    // Removing index 1 while current_ is 3 moves it to 2, still the same song.
    if (index < current_) {
        current_--;
    } else if (index == current_) {
        // The entry now at this index is the next one to play.
        currentRemoved = true;
    }
    changes++;
    return true;
}

// order[to] names the old index of the entry that goes to place to. For A, B, C the order {2, 0,
// 1} gives C, A, B, and a current index of 0 becomes 1.
bool Playlist::reorder(const std::vector<int> &order) {
    std::lock_guard<std::mutex> guard(lock);
    if (order.size() != entries.size())
        return false;
    // Same length, indices in range and none taken twice together mean that no entry is lost or
    // doubled. The check ends before anything is moved, so a refusal leaves the list as it was.
    std::vector<bool> taken(entries.size(), false);
    for (int from : order) {
        if (from < 0 || from >= static_cast<int>(entries.size()) || taken[static_cast<size_t>(from)])
            return false;
        taken[static_cast<size_t>(from)] = true;
    }
    std::vector<std::string> reordered;
    std::vector<bool> reorderedPlayed;
    int newCurrent = current_;
    for (size_t to = 0; to < order.size(); to++) {
        size_t from = static_cast<size_t>(order[to]);
        reordered.push_back(std::move(entries[from]));
        reorderedPlayed.push_back(played[from]);
        if (static_cast<int>(from) == current_)
            newCurrent = static_cast<int>(to);
    }
    entries = std::move(reordered);
    played = std::move(reorderedPlayed);
    // The index follows its entry; when the current entry was removed, that is the next one to play.
    current_ = newCurrent;
    changes++;
    return true;
}

// Goes up with each successful edit, but not when playback moves through the list, so a caller can
// compare two values to learn whether the entries changed.
uint64_t Playlist::revision() const {
    std::lock_guard<std::mutex> guard(lock);
    return changes;
}

int Playlist::currentIndex() const {
    std::lock_guard<std::mutex> guard(lock);
    return current_;
}

std::optional<std::string> Playlist::current() const {
    std::lock_guard<std::mutex> guard(lock);
    if (current_ < 0 || current_ >= static_cast<int>(entries.size()) || currentRemoved)
        return std::nullopt;
    return entries[static_cast<size_t>(current_)];
}

// Forgets what was played and marks the first pick at once, so shuffle does not choose it again in
// the same round.
bool Playlist::start(bool shuffle) {
    std::lock_guard<std::mutex> guard(lock);
    played.assign(entries.size(), false);
    currentRemoved = false;
    if (entries.empty()) {
        current_ = -1;
        return false;
    }
    current_ = shuffle ? static_cast<int>(random() % entries.size()) : 0;
    played[static_cast<size_t>(current_)] = true;
    return true;
}

// Checks the index before touching anything, so a refusal keeps the current entry and the played
// marks.
bool Playlist::startAt(int index) {
    std::lock_guard<std::mutex> guard(lock);
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return false;
    played.assign(entries.size(), false);
    currentRemoved = false;
    current_ = index;
    played[static_cast<size_t>(current_)] = true;
    return true;
}

bool Playlist::advance(bool shuffle, bool repeat) {
    std::lock_guard<std::mutex> guard(lock);
    if (entries.empty())
        return false;
    int next;
    if (shuffle) {
        // Shuffle draws from the entries not yet played, so a song comes once per round. With four
        // entries and 0 and 2 played, the draw is between 1 and 3.
        std::vector<int> unplayed;
        for (size_t i = 0; i < entries.size(); i++)
            if (!played[i])
                unplayed.push_back(static_cast<int>(i));
        if (unplayed.empty()) {
            if (!repeat)
                return false;
            // A new round starts with the whole list, the song just heard included, so that one
            // may come again directly.
            played.assign(entries.size(), false);
            for (size_t i = 0; i < entries.size(); i++)
                unplayed.push_back(static_cast<int>(i));
        }
        next = unplayed[random() % unplayed.size()];
    } else {
        // After the current entry was removed, its index already holds the following song; adding
        // 1 would skip it. With current_ at 2, the next is 2 and not 3.
        next = currentRemoved ? current_ : current_ + 1;
        if (next >= static_cast<int>(entries.size())) {
            if (!repeat)
                return false;
            next = 0;
        }
    }
    currentRemoved = false;
    current_ = next;
    played[static_cast<size_t>(current_)] = true;
    return true;
}

// Goes to the neighbour in list order, also under shuffle, not to the song heard before. At index
// 0 it stays there, so the first song starts again.
bool Playlist::back() {
    std::lock_guard<std::mutex> guard(lock);
    if (entries.empty())
        return false;
    if (current_ > 0)
        current_--;
    currentRemoved = false;
    int last = static_cast<int>(entries.size()) - 1;
    // Keeps the index inside the list before it is used for played: a current_ of -1, when nothing
    // was started yet, becomes 0.
    current_ = current_ < 0 ? 0 : (current_ > last ? last : current_);
    played[static_cast<size_t>(current_)] = true;
    return true;
}

// The same seed gives the same shuffle order for the same list and the same sequence of calls.
void Playlist::seed(unsigned value) {
    std::lock_guard<std::mutex> guard(lock);
    random.seed(value);
}

} // namespace host
