#pragma once

#include <QWidget>

namespace molvik {

// The splash window shown while the program starts without arguments.
class TF_splash : public QWidget {
    Q_OBJECT
public:
    TF_splash();
    // Centred on the screen and painted at once: start-up blocks afterwards.
    void showNow();
};

}  // namespace molvik
