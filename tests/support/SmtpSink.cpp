/*
 * Runs a Python SMTP sink as a child process, reports a start-up problem as failure text rather
 * than throwing, and reads back each message it stored as a numbered JSON file in its temporary
 * folder.
 */
#include "SmtpSink.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::test {

SmtpSink::SmtpSink()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VELMORA_SMTP_SINK), m_folder.path()});
    if (!m_process.waitForStarted(10000)) {
        m_failure = QStringLiteral("the SMTP sink did not start: ") + m_process.errorString();
        return;
    }
    // Polls in 200 ms steps until a whole line is ready; if the sink exits first, the empty read
    // gives port 0 and so a failure.
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(200);
    m_port = m_process.readLine().trimmed().toInt();
    if (m_port <= 0)
        m_failure = QStringLiteral("the SMTP sink did not report its port (is python3-aiosmtpd installed?)");
}

SmtpSink::~SmtpSink()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString SmtpSink::server() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QList<QJsonObject> SmtpSink::messages() const
{
    QList<QJsonObject> list;
    // Reads 1.json, 2.json and so on, stopping at the first file that cannot be opened, so a gap
    // in the numbering ends the list there.
    for (int n = 1;; ++n) {
        QFile file(QDir(m_folder.path()).filePath(QStringLiteral("%1.json").arg(n)));
        if (!file.open(QIODevice::ReadOnly))
            return list;
        list << QJsonDocument::fromJson(file.readAll()).object();
    }
}

int closedPort()
{
    // Binding to port 0 lets the kernel choose a free port, which getsockname reads back before
    // the socket is closed.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd); // bound, never listening, and now closed
    return ntohs(address.sin_port);
}

} // namespace velmora::test
