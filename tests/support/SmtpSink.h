#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace velmora::test {

// A real SMTP server on 127.0.0.1 (tests/support/smtp_sink.py, Python's
// aiosmtpd), started for one test and stopped with the object. What it
// received is read back as it arrived: envelope, headers, body, attachments.
class SmtpSink {
public:
    SmtpSink();
    ~SmtpSink();
    SmtpSink(const SmtpSink &) = delete;
    SmtpSink &operator=(const SmtpSink &) = delete;

    // Empty when the server runs; otherwise why it does not.
    const QString &failure() const { return m_failure; }
    // "127.0.0.1:PORT", as the SMTP setting names it.
    QString server() const;
    // Oldest first: mail_from, rcpt_tos, from_name, from_address, to, subject,
    // date, body, attachments [{filename, type, data (base64)}].
    QList<QJsonObject> messages() const;

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
    QString m_failure;
};

// A port on 127.0.0.1 where nothing listens: a connection to it is refused.
int closedPort();

} // namespace velmora::test
