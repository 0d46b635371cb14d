/*
 * Backs the current database up through the database layer, then offers to mail the archive.
 * execute() first reads the mail settings and stops silently when the file is missing.
 * makeBackup() runs the backup on a working thread under the progress dialog and returns the
 * backup folder and archive path through its out parameters. sendArchive() then mails that archive
 * under a second progress dialog. A std::exception from either step is shown in an error dialog
 * instead of being passed on.
 */
#include "Backup.h"

#include "Globalini.h"
#include "Globals.h"
#include "ProgramFolders.h"
#include "ProgressDialog.h"
#include "YUDlg.h"
#include "database/Backup.h"
#include "platform/db/ConnectionString.h"
#include "platform/office/Mail.h"

#include <QDate>
#include <QFile>

namespace velmora {
namespace {

const QString kCaption = QStringLiteral("Backup");

// Gives the progress text for each backup step; only the Backup step names the database, from
// Globals.DatabaseName.
QString stepText(database::BackupStep step)
{
    switch (step) {
    case database::BackupStep::Backup: return QStringLiteral("Backup baze %1...").arg(Globals.DatabaseName);
    case database::BackupStep::Archive: return QStringLiteral("Pakovanje u arhivu...");
    case database::BackupStep::Check: return QStringLiteral("Provera backup-a u arhivi...");
    }
    // Reached only for a value outside the three enumerators, which gets an empty text.
    return QString();
}

} // namespace

BackupCommand::BackupCommand(QWidget *mainWindow)
    : m_mainWindow(mainWindow)
{
}

void BackupCommand::execute()
{
    // Without "email.ini" nothing is done and nothing is shown.
    const Globalini::EmailSettings email = Globalini::ReadEmailSettings();
    if (!email.exists)
        return;
    QString bekap;
    QString archive;
    // makeBackup() has already reported its error, so a failed backup ends here without the mail
    // question.
    if (!makeBackup(&bekap, &archive))
        return;
    if (PlainMessageDialog(QStringLiteral("Backup je uspešno napravljen na ") + bekap + u'\r'
                               + QStringLiteral("Želite li da backup pošaljete na e-mail?"),
                           mtConfirmation, mbYes | mbNo)
        == mrYes)
        sendArchive(email, archive);
}

bool BackupCommand::makeBackup(QString *bekap, QString *archive)
{
    try {
        // bekap and archive are captured by reference and written on the working thread; reading
        // them afterwards is sound because runWithProgress() returns only after that thread has
        // ended.
        runWithProgress(m_mainWindow, kCaption, [&](const ProgressReport &report) {
            // A connection of its own, on the working thread.
            const auto connection = db::openConnection(Globals.ConnectionString, ProgramFolders::databaseFolder());
            const database::BackupSettings settings = database::readBackupSettings(*connection);
            *bekap = settings.bekap;
            // Today's date goes to backupFiles(), which derives the archive's path from it.
            const database::BackupFiles files = database::backupFiles(settings, QDate::currentDate());
            *archive = files.archive;
            database::BackupObserver observer;
            // Each step and percentage goes through report, which queues the update to the dialog
            // and so may be called from this thread.
            observer.progress = [&report](database::BackupStep step, int percent) { report(stepText(step), percent); };
            // The hook is empty unless set, and it runs on the working thread.
            observer.archiveWritten = archiveWritten;
            database::backupDatabase(*connection, files, observer);
        });
    } catch (const std::exception &error) {
        PlainMessageDialog(QStringLiteral("Nisam uspeo da napravim backup, zbog greske: ") + QString::fromUtf8(error.what()), mtError, mbOK);
        return false;
    }
    return true;
}

void BackupCommand::sendArchive(const Globalini::EmailSettings &settings, const QString &archive)
{
    office::MailMessage message;
    message.smtpServer = settings.smtpHost;
    message.senderAddress = settings.sender;
    message.senderName = QStringLiteral("Ruzudor");
    message.recipients = office::splitRecipients(settings.recipient);
    message.subject = QStringLiteral("Backup");
    message.body = QStringLiteral("Backup");
    // The attachment is set only when the archive file exists; otherwise the mail goes without
    // one.
    if (QFile::exists(archive))
        message.attachment = archive;
    try {
        runWithProgress(m_mainWindow, kCaption, [&](const ProgressReport &report) {
            const QString text = QStringLiteral("Slanje e-maila na %1...").arg(message.recipients.join(QStringLiteral(", ")));
            // -1 shows the busy bar until sendMail() reports its first counts.
            report(text, -1);
            // The percentage is sent * 100 / total in 64 bits, e.g. 512 of 2048 bytes gives 25. A
            // total of zero or less falls back to the busy bar.
            office::sendMail(message, [&](qint64 sent, qint64 total) { report(text, total > 0 ? int(sent * 100 / total) : -1); });
        });
    } catch (const std::exception &error) {
        PlainMessageDialog(QStringLiteral("Nisam uspeo da pošaljem e-mail zbog greške: ") + QString::fromUtf8(error.what()), mtError, mbOK);
        return;
    }
    // Shown only when sendMail() returned without throwing.
    PlainMessageDialog(QStringLiteral("E-mail je uspešno poslat."), mtInformation, mbOK);
}

void runBackup(QWidget *mainWindow)
{
    // A temporary command, so on this path archiveWritten stays empty.
    BackupCommand(mainWindow).execute();
}

} // namespace velmora
