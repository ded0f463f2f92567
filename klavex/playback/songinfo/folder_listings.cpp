#include "klavex/playback/songinfo/folder_listings.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace {

// Past this many folders the kept listings are dropped, so a long session stays small.
constexpr size_t MOST_FOLDERS_KEPT = 256;

// A folder's time stamp moves in coarse steps: a name added just after a listing may leave it
// as it was. A listing made this soon after the folder changed is made again at the next ask.
constexpr long SETTLED_NANOSECONDS = 1'000'000'000;

long long nanoseconds(const timespec &time) {
    return static_cast<long long>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

bool sameTime(const timespec &left, const timespec &right) {
    return left.tv_sec == right.tv_sec && left.tv_nsec == right.tv_nsec;
}

std::string lowerAscii(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

FolderListings &FolderListings::process() {
    static FolderListings listings;
    return listings;
}

std::string FolderListings::nameIgnoringCase(const std::string &folder, const std::string &name) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return "";
    std::lock_guard<std::mutex> guard(lock);
    auto found = folders.find(folder);
    if (found == folders.end() || !sameTime(found->second.modified, status.st_mtim) ||
        nanoseconds(found->second.listedAt) - nanoseconds(status.st_mtim) < SETTLED_NANOSECONDS) {
        if (found == folders.end() && folders.size() >= MOST_FOLDERS_KEPT)
            folders.clear();
        Listing listing;
        listing.modified = status.st_mtim;
        clock_gettime(CLOCK_REALTIME, &listing.listedAt);
        std::error_code error;
        for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            std::error_code typeError;
            if (!entry->is_regular_file(typeError))
                continue;
            std::string entryName = entry->path().filename().string();
            auto [kept, added] = listing.byLowerName.emplace(lowerAscii(entryName), entryName);
            if (!added && entryName < kept->second)
                kept->second = entryName;
        }
        listings++;
        found = folders.insert_or_assign(folder, std::move(listing)).first;
    }
    auto match = found->second.byLowerName.find(lowerAscii(name));
    return match == found->second.byLowerName.end() ? "" : match->second;
}
