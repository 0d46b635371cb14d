#pragma once

#include "TcMain.h"

class QLabel;
class QPushButton;

namespace velmora {

// "O programu": the program's name and version, and the folders it reads and
// writes on this computer, so a user or an administrator can find the
// settings and the embedded databases.
class TfOProgramu : public TcMain {
    Q_OBJECT
public:
    explicit TfOProgramu(QWidget *parent = nullptr);

    QLabel *lblFolders = nullptr;
    QPushButton *btnUputstvo = nullptr;
    QPushButton *btnZatvori = nullptr;

    // The folders' lines as the box shows them.
    static QString foldersText();
};

} // namespace velmora
