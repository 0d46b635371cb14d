#pragma once

#include "Globalini.h"

#include <QString>

#include <functional>

class QWidget;

namespace velmora {

// "Backup [F9]": backs the current database up into today's archive, proves
// that the archived backup can be read back, and on request mails the
// archive. The settings come from "email.ini" and the database's _regi row;
// the work runs beside the window, which shows its progress meanwhile.
class BackupCommand {
public:
    explicit BackupCommand(QWidget *mainWindow);

    void execute();

    // Between writing the archive and checking it; the tests damage it here.
    // Called on the working thread.
    std::function<void(const QString &archive)> archiveWritten;

private:
    bool makeBackup(QString *bekap, QString *archive);
    void sendArchive(const Globalini::EmailSettings &settings, const QString &archive);

    QWidget *m_mainWindow;
};

// The main window's service for F9.
void runBackup(QWidget *mainWindow);

} // namespace velmora
