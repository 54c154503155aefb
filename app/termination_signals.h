#pragma once

#include <QObject>

class QSocketNotifier;

namespace molvik {

// Turns SIGTERM and SIGINT into a Qt signal on the main thread, so that a
// logout or `kill` closes the program through its normal shutdown (backup,
// placement, disconnect) instead of killing it mid-write.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received();

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace molvik
