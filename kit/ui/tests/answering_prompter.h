#pragma once

#include "common/prompter.h"

#include <QString>

#include <ostream>
#include <vector>

namespace molvik::test {

// One message as the user would have seen it. Kinds: "information",
// "warning", "error", "question" (Yes/No), "question, No preselected" and
// "question, Yes/No/Cancel".
struct Shown {
    QString kind;
    QString text;
    bool operator==(const Shown&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
    return out << shown.kind.toStdString() << ": " << shown.text.toStdString();
}

// Records what would have been shown and answers every question as told,
// so nothing blocks.
class AnsweringPrompter : public Prompter {
public:
    void message(MessageKind kind, const QString& text) override
    {
        static const char* const names[] = {"plain", "information", "warning", "error"};
        shown.push_back({QLatin1String(names[int(kind)]), text});
    }
    bool confirm(const QString& text) override
    {
        shown.push_back({QStringLiteral("question"), text});
        return answer == Answer::Yes;
    }
    bool confirmNoDefault(const QString& text) override
    {
        shown.push_back({QStringLiteral("question, No preselected"), text});
        return answer == Answer::Yes;
    }
    Answer ask(const QString& text) override
    {
        shown.push_back({QStringLiteral("question, Yes/No/Cancel"), text});
        return answer;
    }

    std::vector<Shown> shown;
    Answer answer = Answer::No;
};

}  // namespace molvik::test
