// The file names of folders, listed once and kept: the companion-file search asks the same folder
// for every song in it, and listing a folder of n songs n times costs n squared.
#pragma once

#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

class FolderListings {
  public:
    // The one the component's songs share.
    static FolderListings &process();

    // The name of a regular file in folder that equals name without regard to ASCII case, the
    // first in sorted order; empty when there is none. A folder is listed again when its
    // modification time has changed (a file was added, removed or renamed), or when it changed
    // just before its listing was made.
    std::string nameIgnoringCase(const std::string &folder, const std::string &name);

    // How many times a folder was read, for tests and benchmarks.
    long listingsMade() const { return listings; }

  private:
    struct Listing {
        timespec modified{};
        timespec listedAt{};
        // Lower-case name -> the first name in sorted order that has it.
        std::unordered_map<std::string, std::string> byLowerName;
    };

    std::mutex lock;
    std::map<std::string, Listing> folders;
    long listings = 0;
};
