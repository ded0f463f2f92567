// A process-wide link to an object that another thread calls through while the object's owner may
// destroy it: the owner sets the link when the object is ready and clears it before the object
// goes; callers reach the object only inside with().
//
// clearAndWait() returns only when no with() call that saw the object is still running, so once it
// returns the owner may destroy the object. with() takes no lock: one counter of calls under way
// and the pointer, both atomic, so the per-frame path costs two atomic additions.
#pragma once

#include <atomic>
#include <thread>

template <class T> class LiveLink {
  public:
    LiveLink() = default;
    LiveLink(const LiveLink &) = delete;
    LiveLink &operator=(const LiveLink &) = delete;

    // The object callers reach from now on (null: none).
    void set(T *object) { target.store(object); }

    // Clears the link when it names owner (any object when owner is null) and waits until every
    // with() call that may still use the object has returned. Must not be called inside with() on
    // the same link.
    void clearAndWait(const T *owner = nullptr) {
        T *expected = target.load();
        while (expected != nullptr && (owner == nullptr || expected == owner)) {
            if (target.compare_exchange_weak(expected, nullptr))
                break;
        }
        while (callsUnderWay.load() != 0)
            std::this_thread::yield();
    }

    // Calls function(object) when the link names an object; answers whether it did. The object
    // stays alive for the whole call.
    template <class Function> bool with(Function &&function) {
        CallUnderWay call(callsUnderWay);
        T *object = target.load();
        if (object != nullptr)
            function(*object);
        return object != nullptr;
    }

    // As with(), answering function's result, or fallback when the link names no object.
    template <class Result, class Function> Result withOr(Result fallback, Function &&function) {
        Result result = fallback;
        with([&](T &object) { result = function(object); });
        return result;
    }

    // Whether the link names object; for checks that compare, never for calls.
    bool names(const T *object) const { return target.load() == object; }
    bool isSet() const { return target.load() != nullptr; }

  private:
    // Counts one with() call from before it reads the pointer until it has returned.
    class CallUnderWay {
      public:
        explicit CallUnderWay(std::atomic<int> &counter) : counter(counter) { counter.fetch_add(1); }
        ~CallUnderWay() { counter.fetch_sub(1); }
        CallUnderWay(const CallUnderWay &) = delete;
        CallUnderWay &operator=(const CallUnderWay &) = delete;

      private:
        std::atomic<int> &counter;
    };

    // Both sequentially consistent: a with() that read the object had raised the counter before,
    // so clearAndWait(), which reads the counter after clearing, sees that call.
    std::atomic<T *> target{nullptr};
    std::atomic<int> callsUnderWay{0};
};
