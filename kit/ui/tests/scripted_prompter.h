#pragma once

#include "common/prompter.h"

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace molvik::test {

// Plays the user at the editor's message boxes: records every text shown
// ("error: ...", "question: ...") and answers each question by its text,
// No when the script says nothing.
class ScriptedPrompter : public Prompter {
public:
    void message(MessageKind kind, const QString& text) override
    {
        static const char* const names[] = {"plain", "information", "warning", "error"};
        shown << QLatin1String(names[int(kind)]) + QStringLiteral(": ") + text;
    }
    bool confirm(const QString& text) override { return ask(text) == Answer::Yes; }
    bool confirmNoDefault(const QString& text) override { return confirm(text); }
    Answer ask(const QString& text) override
    {
        shown << QStringLiteral("question: ") + text;
        return answers.value(text, Answer::No);
    }

    QStringList questions() const { return shown.filter(QRegularExpression(QStringLiteral("^question: "))); }

    QStringList shown;
    QMap<QString, Answer> answers;
};

}  // namespace molvik::test
