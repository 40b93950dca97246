#pragma once
// What an operation that can fail gives back: its value, or the message that says why there is
// none. Every declaration that returns one says whose words its message is:
// - the user's: a sentence in Hebrew, shown in the page as it stands;
// - the system's own: the failing call, the path and the system's reason, for the tests and for
//   whoever reads a failure; never shown to the user.
// An absent value that needs no reason (a look-up that found nothing) stays an std::optional.
#include <string>
#include <utility>
#include <variant>

// The failure side of a Result, spelled out at the `return`.
struct Error {
  std::string message;
};

template <class T>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; only on success.
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The failure; only when there is no value. Returned as it is, it fails the caller the same way.
  const Error& error() const { return std::get<1>(state_); }
  const std::string& message() const { return error().message; }

 private:
  std::variant<T, Error> state_;
};

// An operation that gives nothing back but can fail: success, or the message.
template <>
class Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }

  const Error& error() const { return error_; }
  const std::string& message() const { return error_.message; }

 private:
  Error error_;
  bool failed_ = false;
};
