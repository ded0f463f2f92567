// SQLite storage of per-song metadata; every value reaches SQL as a bound parameter.
#include "host/store/metadata_store.h"

#include <cstring>
#include <sqlite3.h>

namespace host {

namespace {

// Finalizes a prepared statement when it goes out of scope.
struct Statement {
    sqlite3_stmt *handle = nullptr;
    // Finalizing a null handle does nothing, so returning after a failed prepare is fine. Each
    // method declares its Statement after the lock guard, so it is finalized before the mutex is
    // released.
    ~Statement() { sqlite3_finalize(handle); }
};

} // namespace

MetadataStore::~MetadataStore() {
    if (database != nullptr)
        sqlite3_close(database);
}

// Call with the lock held and before closing the connection, since the reason is read from it.
// Always returns false so that callers can return its result directly.
bool MetadataStore::fail(const char *what) {
    errorText = std::string(what) + ": " + (database != nullptr ? sqlite3_errmsg(database) : "no database");
    return false;
}

bool MetadataStore::open(const std::string &path) {
    std::lock_guard<std::mutex> guard(lock);
    // Opening again drops the earlier connection first; if the new one fails, the store has no
    // database and get, set and entries give up early.
    if (database != nullptr) {
        sqlite3_close(database);
        database = nullptr;
    }
    if (sqlite3_open_v2(path.c_str(), &database,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. Its message must be read
        // before the close, and the close is still needed to free it.
        fail(("cannot open the song database " + path).c_str());
        sqlite3_close(database);
        database = nullptr;
        return false;
    }
    // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(database, 2000);
    // The primary key allows one row per item and field, and the ON CONFLICT clause in set depends
    // on it.
    const char *schema = "CREATE TABLE IF NOT EXISTS metadata ("
                         " item TEXT NOT NULL, field TEXT NOT NULL, type INTEGER NOT NULL, value BLOB,"
                         " PRIMARY KEY (item, field))";
    if (sqlite3_exec(database, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(("the song database " + path + " cannot be used").c_str());
        sqlite3_close(database);
        database = nullptr;
        return false;
    }
    return true;
}

// A type of 0 accepts whatever type is stored; any other must match exactly. A missing row or a
// different type returns false without touching the error text.
bool MetadataStore::get(const std::string &item, const std::string &field, void *buffer, int size, int type) {
    std::lock_guard<std::mutex> guard(lock);
    if (database == nullptr || buffer == nullptr || size < 0)
        return false;
    Statement statement;
    if (sqlite3_prepare_v2(database, "SELECT value, type FROM metadata WHERE item = ?1 AND field = ?2", -1,
                           &statement.handle, nullptr) != SQLITE_OK)
        return fail("cannot read song data");
    sqlite3_bind_text(statement.handle, 1, item.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement.handle, 2, field.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement.handle) != SQLITE_ROW)
        return false;
    if (type != 0 && sqlite3_column_int(statement.handle, 1) != type)
        return false;
    const void *value = sqlite3_column_blob(statement.handle, 0);
    int length = sqlite3_column_bytes(statement.handle, 0);
    // With a size of 8, a stored value of 3 bytes is copied and the other 5 bytes are zeroed. With
    // a size of 4, a value of 10 bytes gives its first 4, and the result is still true.
    int copied = length < size ? length : size;
    // SQLite returns a null pointer for an empty blob, so memcpy is skipped then.
    if (copied > 0)
        std::memcpy(buffer, value, static_cast<size_t>(copied));
    if (copied < size)
        std::memset(static_cast<char *>(buffer) + copied, 0, static_cast<size_t>(size - copied));
    return true;
}

bool MetadataStore::set(const std::string &item, const std::string &field, const void *data, int size,
                        int type) {
    std::lock_guard<std::mutex> guard(lock);
    if (database == nullptr || size < 0 || (data == nullptr && size > 0))
        return false;
    Statement statement;
    // Storing to an existing item and field replaces both its type and its value.
    if (sqlite3_prepare_v2(
            database,
            "INSERT INTO metadata (item, field, type, value) VALUES (?1, ?2, ?3, ?4)"
            " ON CONFLICT (item, field) DO UPDATE SET type = excluded.type, value = excluded.value",
            -1, &statement.handle, nullptr) != SQLITE_OK)
        return fail("cannot store song data");
    sqlite3_bind_text(statement.handle, 1, item.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement.handle, 2, field.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(statement.handle, 3, type);
    // Binding a null pointer would store SQL NULL, so an empty value passes a non-null pointer
    // with length 0 and is kept as an empty blob.
    sqlite3_bind_blob(statement.handle, 4, size > 0 ? data : "", size, SQLITE_TRANSIENT);
    if (sqlite3_step(statement.handle) != SQLITE_DONE)
        return fail("cannot store song data");
    return true;
}

std::vector<MetadataStore::Entry> MetadataStore::entries(const std::string &item) {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<Entry> result;
    if (database == nullptr)
        return result;
    Statement statement;
    if (sqlite3_prepare_v2(database,
                           "SELECT item, field, type, value FROM metadata WHERE item = ?1 ORDER BY field", -1,
                           &statement.handle, nullptr) != SQLITE_OK)
        return result;
    sqlite3_bind_text(statement.handle, 1, item.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(statement.handle) == SQLITE_ROW) {
        Entry entry;
        entry.item = reinterpret_cast<const char *>(sqlite3_column_text(statement.handle, 0));
        entry.field = reinterpret_cast<const char *>(sqlite3_column_text(statement.handle, 1));
        entry.type = sqlite3_column_int(statement.handle, 2);
        const auto *value = static_cast<const unsigned char *>(sqlite3_column_blob(statement.handle, 3));
        // The bytes are copied because SQLite's pointer only holds until the next step. An empty
        // blob gives an empty range.
        entry.value.assign(value, value + sqlite3_column_bytes(statement.handle, 3));
        result.push_back(std::move(entry));
    }
    return result;
}

// The text stays from the last recorded failure; a later success does not clear it.
std::string MetadataStore::error() {
    std::lock_guard<std::mutex> guard(lock);
    return errorText;
}

} // namespace host
