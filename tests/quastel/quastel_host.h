// The fake host as the context commands meet it: the shared fake host, which also moves and
// deletes real files (host 5585, 5580), a playback core that answers the file-type filter, and a
// playlist directory with playlists of names. Dialogs are answered from a file of answers.
#pragma once

#include "runtime/dispatchable.h"
#include "tests/support/fake_host.h"
#include "tests/support/fake_services.h"
#include "tests/support/temporary_folder.h"

#include <memory>
#include <string>
#include <vector>

namespace quasteltest {

// The host's playlists, each a list of entry names.
class FakePlaylists : public Dispatchable {
  public:
    explicit FakePlaylists(std::vector<std::vector<std::string>> lists);
    virtual ~FakePlaylists() = default;
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    std::vector<std::vector<std::string>> lists;
    // "remove <playlist> <index>" and "insert <playlist> <position> <name>", in order.
    std::vector<std::string> *events = nullptr;

  private:
    class Playlist : public Dispatchable {
      public:
        Playlist(FakePlaylists &owner, size_t index) : owner(owner), index(index) {}
        virtual ~Playlist() = default;
        int dispatch(int message, void *result, void **arguments, int argumentCount) override;
        FakePlaylists &owner;
        size_t index;
    };
    std::vector<std::unique_ptr<Playlist>> objects;
};

// A list of file names as the host hands it to a context command.
class ItemList : public Dispatchable {
  public:
    explicit ItemList(std::vector<std::string> names, std::string type = "DD_Filename v1");
    virtual ~ItemList() = default;
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

  private:
    class Item : public Dispatchable {
      public:
        explicit Item(std::string name) : name(std::move(name)) {}
        virtual ~Item() = default;
        int dispatch(int message, void *result, void **arguments, int argumentCount) override;
        std::string name;
    };
    std::string type;
    std::vector<std::unique_ptr<Item>> items;
};

class QuastelHost final : public support::FakeHost {
  public:
    // playlists: the host's playlists; the dialogs read their answers from a file in the folder.
    explicit QuastelHost(std::vector<std::vector<std::string>> playlists = {});
    ~QuastelHost();
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    // The lines the next dialogs take, one each.
    void answerDialogs(const std::vector<std::string> &lines);
    // "caption: text" of every message box, in order.
    std::vector<std::string> boxes() const;
    // The file-name notices ("2710 <name>", "2715 <name>") and the playlist changes, in order.
    std::vector<std::string> events;

    support::TemporaryFolder folder{"quastel-test"};
    FakePlaylists playlists;
    int playlistServicesTaken = 0;

  private:
    class FilterCore : public Dispatchable {
      public:
        virtual ~FilterCore() = default;
        int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    };
    FilterCore core;
    std::unique_ptr<support::HostServiceFactory> coreFactory;
    std::unique_ptr<support::HostServiceFactory> playlistFactory;
    std::string answersPath;
};

} // namespace quasteltest
