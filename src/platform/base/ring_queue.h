/*
 * Elements are addressed by their distance from the front, and Slot turns that distance into a
 * buffer position using head_ and capacity_. Adding builds an element in the slot just past the
 * back, while removing destroys the front one and advances head_. Growth, reserve and shrinking
 * all go through MoveInto, which lays the elements out from slot 0 again. Only occupied slots hold
 * constructed objects; the rest of the buffer is raw memory.
 */
#pragma once
// A first-in first-out queue in one circular buffer. Unlike std::deque, taking from the front and
// adding at the back reuses the same memory: a queue whose length holds steady (a pool handed out
// in turn, a log that drops its oldest entry) never allocates once it has reached that length.
// The buffer grows by doubling when full and shrinks only on shrink_to_fit.
#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>

#include "platform/base/assert.h"

namespace eng {

template <class T>
class RingQueue {
    // An iterator holds a distance from the front, not an address, so it survives a reallocation,
    // but after pop_front the same iterator names the next element along. Comparison and
    // subtraction look at the distance alone, so both sides must belong to the same queue.
    template <bool Const>
    class Iter {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const T*, T*>;
        using reference = std::conditional_t<Const, const T&, T&>;
        using Queue = std::conditional_t<Const, const RingQueue, RingQueue>;

        Iter() = default;
        Iter(Queue* q, std::size_t i) : q_(q), i_(i) {}
        Iter(const Iter<false>& other) requires Const : q_(other.q_), i_(other.i_) {}

        reference operator*() const { return (*q_)[i_]; }
        pointer operator->() const { return &(*q_)[i_]; }
        // A negative n wraps in unsigned arithmetic and still lands right: from 5 with n = -2 the
        // index is 3.
        reference operator[](difference_type n) const { return (*q_)[i_ + n]; }
        Iter& operator++() { return ++i_, *this; }
        Iter operator++(int) { return {q_, i_++}; }
        Iter& operator--() { return --i_, *this; }
        Iter operator--(int) { return {q_, i_--}; }
        Iter& operator+=(difference_type n) { return i_ += n, *this; }
        Iter& operator-=(difference_type n) { return i_ -= n, *this; }
        friend Iter operator+(Iter it, difference_type n) { return it += n; }
        friend Iter operator+(difference_type n, Iter it) { return it += n; }
        friend Iter operator-(Iter it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iter& a, const Iter& b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const Iter& a, const Iter& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const Iter& a, const Iter& b) { return a.i_ <=> b.i_; }

      private:
        friend class Iter<true>;
        Queue* q_ = nullptr;
        std::size_t i_ = 0;  // from the front
    };

  public:
    using value_type = T;
    using size_type = std::size_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    RingQueue() = default;
    // Allocates exactly other's size and fills from slot 0, wherever other's head was. Copying an
    // empty queue allocates nothing.
    RingQueue(const RingQueue& other) {
        Reallocate(other.size_);
        for (const T& v : other) push_back(v);
    }
    RingQueue(RingQueue&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          capacity_(std::exchange(other.capacity_, 0)),
          head_(std::exchange(other.head_, 0)),
          size_(std::exchange(other.size_, 0)) {}
    // The parameter already owns a copied or moved buffer, so a swap is enough, even for
    // self-assignment, and the old elements die with the parameter.
    RingQueue& operator=(RingQueue other) noexcept {
        swap(other);
        return *this;
    }
    ~RingQueue() {
        clear();
        Release();
    }

    void swap(RingQueue& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(capacity_, other.capacity_);
        std::swap(head_, other.head_);
        std::swap(size_, other.size_);
    }

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }

    // i counts from the front.
    T& operator[](std::size_t i) {
        ENG_ASSERT(i < size_, "ring queue index out of range");
        return data_[Slot(i)];
    }
    const T& operator[](std::size_t i) const {
        ENG_ASSERT(i < size_, "ring queue index out of range");
        return data_[Slot(i)];
    }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    // On an empty queue size_ - 1 wraps to the largest size_t, which fails the index assertion.
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (size_ == capacity_) {
            // The new element first: args may refer to one of the elements about to move.
            const std::size_t capacity = capacity_ ? 2 * capacity_ : kFirstCapacity;
            T* fresh = std::allocator<T>().allocate(capacity);
            std::construct_at(fresh + size_, std::forward<Args>(args)...);
            MoveInto(fresh, capacity);
        } else {
            std::construct_at(data_ + Slot(size_), std::forward<Args>(args)...);
        }
        // Slot is worked out after any growth, so it uses the new head and capacity.
        return data_[Slot(size_++)];
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    void pop_front() {
        ENG_ASSERT(size_ > 0, "pop_front on an empty ring queue");
        std::destroy_at(data_ + head_);
        // With capacity 8, a head of 7 goes back to 0.
        head_ = head_ + 1 == capacity_ ? 0 : head_ + 1;
        if (--size_ == 0) head_ = 0;
    }

    // Keeps the buffer for what comes next.
    void clear() {
        while (size_ > 0) pop_front();
    }
    void reserve(std::size_t n) {
        if (n > capacity_) Reallocate(n);
    }
    void shrink_to_fit() {
        // An empty queue gives up its buffer altogether, and its next element allocates
        // kFirstCapacity slots.
        if (size_ < capacity_) Reallocate(size_);
    }

  private:
    static constexpr std::size_t kFirstCapacity = 8;

    // Needs head_ below capacity_ and i at most capacity_, so the sum stays under twice the
    // capacity and one subtraction does the work of a modulo. With capacity 8 and head 6, i = 3
    // gives 9, which wraps to slot 1.
    std::size_t Slot(std::size_t i) const {
        const std::size_t s = head_ + i;
        return s >= capacity_ ? s - capacity_ : s;
    }

    void Reallocate(std::size_t capacity) {
        MoveInto(capacity ? std::allocator<T>().allocate(capacity) : nullptr, capacity);
    }
    // Moves the elements to the front of `fresh` and makes it the buffer.
    void MoveInto(T* fresh, std::size_t capacity) {
        // data_, head_ and capacity_ must still describe the old buffer here, since Slot reads
        // them. `fresh` needs room for at least size_ elements.
        for (std::size_t i = 0; i < size_; ++i) {
            T& old = data_[Slot(i)];
            // A type whose move may throw is copied instead, if it can be copied.
            std::construct_at(fresh + i, std::move_if_noexcept(old));
            std::destroy_at(&old);
        }
        // Comes before capacity_ changes, because deallocate must be given the count the old
        // buffer was allocated with.
        Release();
        data_ = fresh;
        capacity_ = capacity;
        head_ = 0;
    }
    void Release() {
        if (data_) std::allocator<T>().deallocate(data_, capacity_);
        data_ = nullptr;
    }

    T* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

}  // namespace eng
