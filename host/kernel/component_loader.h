// Loading the component libraries of the data folder and driving them through their lifecycle.
#pragma once

#include "host/cli/console.h"
#include "platform/dynlib/dynamic_library.h"
#include "runtime/dispatchable.h"

#include <string>
#include <vector>

namespace host {

struct LoadedComponent {
    std::string path;
    std::string name;
    platform::ModuleHandle module;
    Dispatchable *client;
};

class ComponentLoader {
  public:
    explicit ComponentLoader(Console &console) : console(console) {}
    ~ComponentLoader();

    // Loads every *.zoc of the folder in name order and starts each: version 7, init, client,
    // then 200 with the host API, 400 and the notifications 58115 and 58117. A library that fails
    // is reported and skipped. Answers the number of failures.
    int loadAll(const std::string &folder, Dispatchable *hostApi);

    // Sends 1000 and 410 to every client and unloads the libraries, in reverse order.
    void unloadAll();

    const std::vector<LoadedComponent> &components() const { return loaded; }

  private:
    bool load(const std::string &path);

    Console &console;
    std::vector<LoadedComponent> loaded;
};

// The *.zoc files of a folder, sorted by name; empty when the folder does not exist.
std::vector<std::string> componentFiles(const std::string &folder);

} // namespace host
