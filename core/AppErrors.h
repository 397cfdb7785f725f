#pragma once
#include <QString>

#include <stdexcept>

// The client's own exception kinds. The application-wide handler drops the list and
// division kinds without a word and reports every other one.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message) : std::runtime_error(message.toStdString()) {}
    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
};

// A list index out of bounds and the other list errors.
class ListError : public AppError {
public:
    using AppError::AppError;
};

class ListIndexError : public ListError {
public:
    using ListError::ListError;
};

// Integer division by zero is undefined in C++: code that divides checks and throws this instead.
class DivByZeroError : public AppError {
public:
    using AppError::AppError;
};

// A format string whose placeholders do not fit its arguments.
class FormatError : public AppError {
public:
    using AppError::AppError;
};
