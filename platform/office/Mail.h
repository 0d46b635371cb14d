#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace velmora::office {

class MailError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MailMessage {
    QString smtpServer;    // host, or host:port; port 25 when none is given
    QString senderAddress;
    QString senderName;
    QStringList recipients;
    QString subject;
    QString body;
    QString attachment;    // a file path; empty for none
};

// "a@x, b@y" as a list of addresses, empty parts left out.
QStringList splitRecipients(const QString &text);

// Sends one plain MIME message over SMTP (libcurl) without authentication
// or encryption. Connecting may take 100 s; a server that stops answering
// for as long ends the exchange. Throws MailError with the reason.
void sendMail(const MailMessage &message, const std::function<void(qint64 sent, qint64 total)> &progress = {});

} // namespace velmora::office
