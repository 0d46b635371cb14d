/*
 * Sends one plain-text message, with at most one attached file, to an SMTP server through
 * libcurl's easy interface. sendMail() checks the settings, builds the envelope sender, the
 * recipient list, the header list and the MIME body, then sets the options and runs the whole
 * exchange in one blocking call while reporting upload progress. Every libcurl object is held by a
 * unique_ptr with its own deleter, so each exit, the throws included, frees them. The helpers
 * encode non-ASCII header text and form the Date header and the server URL.
 */
#include "Mail.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace velmora::office {
namespace {

void globalInit()
{
    static std::once_flag once;
    // std::call_once runs libcurl's process-wide setup once, even when several threads send at the
    // same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        // Only printable ASCII (32 to 126) counts; a tab or any control character also gets
        // encoded.
        if (c.unicode() > 126 || c.unicode() < 32)
            return false;
    }
    return true;
}

// A header text in RFC 2047 form when it is not plain ASCII.
QString headerText(const QString &text)
{
    // The whole text becomes one UTF-8 base64 encoded word, however long it is.
    return isAscii(text) ? text : QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(text.toUtf8().toBase64()) + QStringLiteral("?=");
}

QString displayName(const QString &name)
{
    if (!isAscii(name))
        return headerText(name);
    QString quoted = name;
    // Backslash and double quote are escaped inside the quotes, e.g. Ana "A" becomes "Ana \"A\"".
    // A non-ASCII name is sent as an encoded word, without quotes.
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + quoted + u'"';
}

QString dateHeader()
{
    const QDateTime now = QDateTime::currentDateTime();
    // offset is in minutes: 90 gives 1*100+30 = "+0130" and -300 gives "-0500". QLocale::c() keeps
    // the day and month names in English.
    const int offset = now.offsetFromUtc() / 60;
    return QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss "))
           + (offset < 0 ? u'-' : u'+') + QStringLiteral("%1").arg(qAbs(offset) / 60 * 100 + qAbs(offset) % 60, 4, 10, QLatin1Char('0'));
}

// smtp://host:port, port 25 unless the setting names one.
QString serverUrl(const QString &server)
{
    // This matches "mail:587" and "[::1]:2525". An unbracketed IPv6 address has colons and fails
    // the match, so ":25" is appended.
    static const QRegularExpression withPort(QStringLiteral("^(\\[[^\\]]+\\]|[^:\\[\\]]+):\\d+$"));
    const QString s = server.trimmed();
    return QStringLiteral("smtp://") + (withPort.match(s).hasMatch() ? s : s + QStringLiteral(":25"));
}

struct CurlDeleter {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct MimeDeleter {
    void operator()(curl_mime *m) const { curl_mime_free(m); }
};
struct ListDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

void append(std::unique_ptr<curl_slist, ListDeleter> &list, const QString &line)
{
    curl_slist *grown = curl_slist_append(list.get(), line.toUtf8().constData());
    if (!grown)
        throw MailError("out of memory");
    // curl_slist_append() returns the head of the grown list, or null while leaving the old list
    // whole. release() then reset() hands ownership to the returned head without freeing the nodes
    // it still contains.
    list.release();
    list.reset(grown);
}

using ProgressFunction = std::function<void(qint64, qint64)>;

// libcurl's transfer-info callback; only the upload counts are passed on, and returning 0 lets the
// transfer go on.
int transferProgress(void *context, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
{
    const auto *progress = static_cast<const ProgressFunction *>(context);
    if (*progress)
        (*progress)(qint64(uploaded), qint64(uploadTotal));
    return 0;
}

} // namespace

QStringList splitRecipients(const QString &text)
{
    QStringList list;
    for (const QString &part : text.split(u',')) {
        // Empty pieces are dropped, so "a@x, ,b@x," gives two addresses.
        if (!part.trimmed().isEmpty())
            list << part.trimmed();
    }
    return list;
}

void sendMail(const MailMessage &message, const std::function<void(qint64 sent, qint64 total)> &progress)
{
    if (message.smtpServer.trimmed().isEmpty())
        throw MailError("SMTP server nije zadat (email.ini, ključ SMTP)");
    if (message.recipients.isEmpty())
        throw MailError("nije zadat nijedan primalac (email.ini, ključ EMail)");

    globalInit();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw MailError("libcurl se ne može pokrenuti");
    CURL *c = curl.get();
    // libcurl fills this buffer on failure, and its text is used in place of the generic
    // curl_easy_strerror() message.
    char errorText[CURL_ERROR_SIZE] = {};

    const QByteArray url = serverUrl(message.smtpServer).toUtf8();
    const QByteArray sender = (u'<' + message.senderAddress.trimmed() + u'>').toUtf8();
    std::unique_ptr<curl_slist, ListDeleter> recipients;
    for (const QString &address : message.recipients)
        append(recipients, u'<' + address + u'>');

    std::unique_ptr<curl_slist, ListDeleter> headers;
    append(headers, QStringLiteral("Date: ") + dateHeader());
    append(headers, QStringLiteral("From: %1 <%2>").arg(displayName(message.senderName), message.senderAddress.trimmed()));
    append(headers, QStringLiteral("To: ") + message.recipients.join(QStringLiteral(", ")));
    append(headers, QStringLiteral("Subject: ") + headerText(message.subject));
    append(headers, QStringLiteral("Message-ID: <%1@velmora>").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));

    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
    curl_mimepart *text = curl_mime_addpart(mime.get());
    curl_mime_data(text, message.body.toUtf8().constData(), CURL_ZERO_TERMINATED);
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    if (!message.attachment.isEmpty()) {
        const QFileInfo file(message.attachment);
        curl_mimepart *part = curl_mime_addpart(mime.get());
        // Only the file's name, without its folder, is given to the part as its file name.
        if (curl_mime_filedata(part, QFile::encodeName(file.absoluteFilePath()).constData()) != CURLE_OK)
            throw MailError(QStringLiteral("prilog %1 ne može da se pročita").arg(message.attachment).toStdString());
        curl_mime_filename(part, file.fileName().toUtf8().constData());
        curl_mime_type(part, file.suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0 ? "application/zip"
                                                                                                     : "application/octet-stream");
        curl_mime_encoder(part, "base64");
    }

    // This copy lives in this frame for the whole of curl_easy_perform(), so the pointer given as
    // XFERINFODATA stays valid.
    ProgressFunction progressFunction = progress;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, sender.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 100000L);
    // A server that stops answering ends the exchange after as long again.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 100L);
    // The exchange is plain SMTP with no TLS.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
    // With NOSIGNAL, libcurl uses no signals for its timeouts, which keeps them usable from a
    // worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, transferProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &progressFunction);
    // The transfer-info callback is called only while NOPROGRESS is 0.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK)
        throw MailError(errorText[0] ? errorText : curl_easy_strerror(rc));
}

} // namespace velmora::office
