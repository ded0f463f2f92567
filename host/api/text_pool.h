// Texts the host hands across the boundary. A text returned to a component must stay valid after
// the host's own copy changes, so each distinct text is kept once for the life of the pool.
#pragma once

#include <mutex>
#include <set>
#include <string>

namespace host {

class TextPool {
  public:
    const char *keep(const std::string &text) {
        std::lock_guard<std::mutex> guard(lock);
        return texts.insert(text).first->c_str();
    }

  private:
    std::mutex lock;
    std::set<std::string> texts;
};

} // namespace host
