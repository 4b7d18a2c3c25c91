#pragma once
// A uniform random pick of an element (not of an index, despite the name) with the engine's random
// source. A pick from an empty collection draws nothing and gives a default value.
#include <array>
#include <cstddef>
#include <vector>

#include "platform/base/random.h"

struct RandomArrayIndexExtension {
    template <class T, std::size_t N>
    static T RandomIndex(const std::array<T, N>& array) {
        return Pick(array.data(), N);
    }
    template <class T, std::size_t N>
    static T RandomIndex(const T (&array)[N]) {
        return Pick(array, N);
    }
    template <class T>
    static T RandomIndex(const std::vector<T>& list) {
        return Pick(list.data(), list.size());
    }

  private:
    template <class T>
    static T Pick(const T* items, std::size_t count) {
        if (count == 0) return T{};
        return items[eng::Rng().Range(0, static_cast<int>(count))];
    }
};

// The same pick as a free function: RandomIndex(list).
template <class C>
auto RandomIndex(const C& items) -> decltype(RandomArrayIndexExtension::RandomIndex(items)) {
    return RandomArrayIndexExtension::RandomIndex(items);
}
