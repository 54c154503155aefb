#pragma once

#include "common/prompter.h"

#include <QPointer>
#include <QWidget>

namespace molvik {

// Messages as standard message boxes, titled with the product name and owned
// by `owner` once that window is on screen.
class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

    void message(MessageKind kind, const QString& text) override;
    bool confirm(const QString& text) override;
    bool confirmNoDefault(const QString& text) override;
    Answer ask(const QString& text) override;

private:
    QWidget* parentWidget() const;
    int question(const QString& text, int buttons, int preselected) const;
    QPointer<QWidget> owner_;
};

}  // namespace molvik
