#pragma once

#include <QApplication>

namespace velmora {

// The application object: the title "Velmora", the one place where an error
// that no window handled ends up, so the program reports it and goes on, and
// the way every window waits for a slow server (WaitForServer).
class VelmoraApplication : public QApplication {
    Q_OBJECT
public:
    VelmoraApplication(int &argc, char **argv);
    ~VelmoraApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace velmora
