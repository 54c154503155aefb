#pragma once

#include <QString>

#include <exception>

namespace molvik {

// The one exception type that crosses layers. The message is in the system's
// own words (Japanese for users) and travels up to the action that reports it;
// `code` keeps a machine-readable number where the source has one (for
// example Firebird's error code), else 0.
class Error : public std::exception {
public:
    explicit Error(QString message, long code = 0)
        : message_(std::move(message)), code_(code), utf8_(message_.toUtf8()) {}

    const QString& message() const noexcept { return message_; }
    long code() const noexcept { return code_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    long code_;
    QByteArray utf8_;
};

}  // namespace molvik
