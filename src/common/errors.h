#pragma once

#include <stdexcept>
#include <string>

#include <QString>

// A value that cannot be converted (non-decimal BCD, a missing attribute, ...).
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// A file that cannot be read or written; carries the system's reason.
class EFileError : public std::runtime_error {
public:
    explicit EFileError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// Ends the current user action without a further message: the user has
// already been told (ShowErrorAbort) or chose to cancel.
class ESilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "operation aborted"; }
};
