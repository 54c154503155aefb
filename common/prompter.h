#pragma once

#include <QString>

namespace molvik {

// The standard message box kinds: a plain box (the client library's own
// text), information, warning and error.
enum class MessageKind { Plain, Information, Warning, Error };

// The answers of a Yes/No/Cancel question.
enum class Answer { Yes, No, Cancel };

// Where start-up, actions and shutdown show their messages. The windows use
// message boxes; tests answer without blocking.
class Prompter {
public:
    virtual ~Prompter() = default;
    // An OK box.
    virtual void message(MessageKind kind, const QString& text) = 0;
    // A Yes/No confirmation; true on Yes.
    virtual bool confirm(const QString& text) = 0;
    // A Yes/No confirmation with No preselected, for a Yes that throws work
    // away; true on Yes. Prompters without such a box ask as confirm() does.
    virtual bool confirmNoDefault(const QString& text) { return confirm(text); }
    // A Yes/No/Cancel question. Prompters without such a box offer Yes and No.
    virtual Answer ask(const QString& text) { return confirm(text) ? Answer::Yes : Answer::No; }
};

}  // namespace molvik
