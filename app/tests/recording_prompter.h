#pragma once

#include "app/prompter.h"

#include <QString>

#include <ostream>
#include <vector>

namespace molvik::test {

// One message as the user would have seen it; confirmations are "question".
struct Shown {
    QString kind;
    QString text;
    bool operator==(const Shown&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
    return out << shown.kind.toStdString() << ": " << shown.text.toStdString();
}

// Records what would have been shown and answers every confirmation with
// `answer`, so nothing blocks.
class RecordingPrompter : public Prompter {
public:
    void message(MessageKind kind, const QString& text) override
    {
        static const char* const names[] = {"plain", "information", "warning", "error"};
        shown.push_back({QLatin1String(names[int(kind)]), text});
    }
    bool confirm(const QString& text) override
    {
        shown.push_back({QStringLiteral("question"), text});
        return answer;
    }

    std::vector<Shown> shown;
    bool answer = false;
};

}  // namespace molvik::test
