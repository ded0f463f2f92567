// PathParser: splits a path at separator characters, lazily on first use.
#pragma once

#include "runtime/ptrlist.h"
#include "runtime/runtime_string.h"

class PathParser {
  public:
    // A NULL path counts as empty; a NULL separator set raises "sep != NULL".
    explicit PathParser(const char *path, const char *separators = "\\/");
    virtual ~PathParser();
    PathParser(const PathParser &) = delete;
    PathParser &operator=(const PathParser &) = delete;

    // Components are the runs between separators; empty ones vanish.
    int getNumStrings();
    const char *enumString(int i);
    const char *getLastString();

  protected:
    // Offered each component before it is kept (the default keeps it unchanged).
    virtual void preProcess(String &component);

  private:
    void process();

    String path;
    String separators;
    bool processed = false;
    PtrList<String> components;
};
