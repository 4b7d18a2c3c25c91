#pragma once
// A parameterless event: subscribers are called in subscription order. A subscriber removed
// during a raise is not called afterwards in it; one added during a raise waits for the next.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

class Event {
  public:
    using Id = uint32_t;  // 0 is never issued

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&&) = default;
    Event& operator=(Event&&) = default;

    // Appends a subscriber; the id removes it again.
    Id Subscribe(std::function<void()> fn) {
        if (++nextId_ == 0) ++nextId_;
        entries_.push_back(std::make_unique<Entry>(Entry{nextId_, std::move(fn)}));
        return nextId_;
    }

    // Removes that one subscriber; false when the id is not subscribed.
    bool Unsubscribe(Id id) {
        for (auto& e : entries_) {
            if (e->id != id || id == 0) continue;
            e->id = 0;  // a running raise skips it; the callable may be the one running now
            dead_ = true;
            Compact();
            return true;
        }
        return false;
    }

    void Raise() {
        ++raising_;
        for (size_t i = 0, n = entries_.size(); i < n; ++i) {
            Entry* e = entries_[i].get();  // entries never move, even if the list grows
            if (e->id != 0 && e->fn) e->fn();
        }
        --raising_;
        Compact();
    }

    void Clear() {
        for (auto& e : entries_) e->id = 0;
        dead_ = !entries_.empty();
        Compact();
    }

    size_t count() const {
        size_t n = 0;
        for (const auto& e : entries_) n += e->id != 0;
        return n;
    }
    bool empty() const { return count() == 0; }

  private:
    struct Entry {
        Id id;
        std::function<void()> fn;
    };

    void Compact() {
        if (raising_ > 0 || !dead_) return;
        std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->id == 0; });
        dead_ = false;
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    Id nextId_ = 0;
    int raising_ = 0;
    bool dead_ = false;
};

}  // namespace eng
