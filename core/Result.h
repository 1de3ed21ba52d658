// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FileError.h"

#include <optional>
#include <utility>
#include <variant>

// What an operation that can fail gives back: its value, or the error that stopped it. Shaped
// like std::expected<T, FileError>, so that it can become one; true means success.
template<class T = void> class [[nodiscard]] Result {
public:
    Result(const T& value)
        : m_state(std::in_place_index<0>, value)
    {
    }
    Result(T&& value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    Result(const FileError& error)
        : m_state(std::in_place_index<1>, error)
    {
    }
    Result(FileError&& error)
        : m_state(std::in_place_index<1>, std::move(error))
    {
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when !ok().
    const FileError& error() const { return *std::get_if<1>(&m_state); }

    // Only when ok().
    T& value() & { return *std::get_if<0>(&m_state); }
    const T& value() const& { return *std::get_if<0>(&m_state); }
    T&& value() && { return std::move(*std::get_if<0>(&m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    friend bool operator==(const Result&, const Result&) = default;

private:
    std::variant<T, FileError> m_state;
};

// The outcome of an operation that gives nothing back but can fail.
template<> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(const FileError& error)
        : m_error(error)
    {
    }
    Result(FileError&& error)
        : m_error(std::move(error))
    {
    }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only when !ok().
    const FileError& error() const { return *m_error; }

    friend bool operator==(const Result&, const Result&) = default;

private:
    std::optional<FileError> m_error;
};

// For the callers that go on the same way whether the step worked or not; each says at the call
// why its failure changes nothing for it.
template<class T> void ignoreFailure(const Result<T>&) {}
