#pragma once

#include <QWidget>

class QLabel;

namespace molvik {

// The wait panel shown around long operations: a borderless white panel
// centred on the main window, the caller's first line and a fixed second one.
class TF_close : public QWidget {
    Q_OBJECT
public:
    explicit TF_close(QWidget* mainWindow);

    // Shows the panel with `firstLine` and paints it at once, because the
    // work that follows blocks the event loop.
    void showWith(const QString& firstLine);
    void setFirstLine(const QString& firstLine);
    QString firstLine() const;
    QString secondLine() const;

private:
    void centre();

    QWidget* mainWindow_;
    QLabel* L_MSG1;
    QLabel* L_MSG2;
};

}  // namespace molvik
