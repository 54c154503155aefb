#pragma once

#include <QString>

namespace molvik {

// The standard message box kinds: a plain box (the client library's own
// text), information, warning and error.
enum class MessageKind { Plain, Information, Warning, Error };

// Where start-up, actions and shutdown show their messages. The windows use
// message boxes; tests answer without blocking.
class Prompter {
public:
    virtual ~Prompter() = default;
    // An OK box.
    virtual void message(MessageKind kind, const QString& text) = 0;
    // A Yes/No confirmation; true on Yes.
    virtual bool confirm(const QString& text) = 0;
};

}  // namespace molvik
