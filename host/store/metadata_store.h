// Per-song metadata: small typed values stored under (song, field) in an SQLite database.
#pragma once

#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace host {

class MetadataStore {
  public:
    MetadataStore() = default;
    ~MetadataStore();
    MetadataStore(const MetadataStore &) = delete;
    MetadataStore &operator=(const MetadataStore &) = delete;

    // Opens or creates the database; false (see error()) when it cannot be used.
    bool open(const std::string &path);

    // Copies at most `size` bytes of the stored value into buffer; false when nothing is stored.
    bool get(const std::string &item, const std::string &field, void *buffer, int size, int type);
    bool set(const std::string &item, const std::string &field, const void *data, int size, int type);

    struct Entry {
        std::string item, field;
        int type;
        std::vector<unsigned char> value;
    };
    std::vector<Entry> entries(const std::string &item);

    std::string error();

  private:
    bool fail(const char *what);

    std::mutex lock;
    sqlite3 *database = nullptr;
    std::string errorText;
};

} // namespace host
