#pragma once
// A small expected-like result: a value or an error, never both.

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace zv {

template <class E>
struct Failure {
    E error;
};

template <class E>
[[nodiscard]] Failure<std::decay_t<E>> fail(E&& e) {
    return Failure<std::decay_t<E>>{std::forward<E>(e)};
}

[[nodiscard]] inline Failure<std::string> fail(const char* e) {
    return Failure<std::string>{e};
}

template <class T, class E = std::string>
class [[nodiscard]] Result {
public:
    Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
    // clang-format 14 would fold the requires clause into the declaration after it.
    // clang-format off
    template <class U>
        requires std::is_constructible_v<E, U>
    Result(Failure<U> f) : data_(std::in_place_index<1>, E(std::move(f.error))) {}
    // clang-format on

    [[nodiscard]] bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(data_); }
    const T& value() const& { return std::get<0>(data_); }
    T&& value() && { return std::get<0>(std::move(data_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    E& error() & { return std::get<1>(data_); }
    const E& error() const& { return std::get<1>(data_); }
    E&& error() && { return std::get<1>(std::move(data_)); }

private:
    std::variant<T, E> data_;
};

struct Unit {};

template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    // clang-format 14 would fold the requires clause into the declaration after it.
    // clang-format off
    template <class U>
        requires std::is_constructible_v<E, U>
    Result(Failure<U> f) : error_(E(std::move(f.error))), failed_(true) {}
    // clang-format on

    [[nodiscard]] bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    E& error() & { return error_; }
    const E& error() const& { return error_; }

private:
    E error_{};
    bool failed_ = false;
};

using Status = Result<void, std::string>;

}  // namespace zv
