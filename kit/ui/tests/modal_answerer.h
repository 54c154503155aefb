#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>
#include <vector>

namespace molvik::test {

// Plays the user at a modal dialog of type `Dialog` that a window opens
// with exec(): while one is the active modal window, each tick runs the next
// step on it (type an entry and press OK, press Cancel, ...).
template <class Dialog>
class ModalAnswerer {
public:
    using Step = std::function<void(Dialog&)>;

    explicit ModalAnswerer(std::vector<Step> steps) : steps_(std::move(steps))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible() && next_ < steps_.size())
                steps_[next_++](*dialog);
        });
        timer_.start(20);
    }

    bool done() const { return next_ == steps_.size(); }
    size_t stepsRun() const { return next_; }

private:
    std::vector<Step> steps_;
    size_t next_ = 0;
    QTimer timer_;
};

}  // namespace molvik::test
