/*
 * Tests office::splitRecipients and office::sendMail against test::SmtpSink, a local SMTP server
 * from the test support code. The sink hands back each received message as a JSON object with
 * envelope, header, body and attachment fields. Each sending test first checks that the sink
 * started and fills a MailMessage with the sink's server address. It then calls sendMail and
 * inspects what the sink received. Failures are expected as MailError, whose text must contain a
 * given reason.
 */
#include "platform/office/Mail.h"
#include "support/SmtpSink.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

class tst_Mail : public QObject {
    Q_OBJECT

private slots:
    void splitRecipients_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one") << "a@x.rs" << QStringList{"a@x.rs"};
        // Parts are split on commas and trimmed.
        QTest::newRow("several") << " a@x.rs, b@y.rs ,c@z.rs" << QStringList{"a@x.rs", "b@y.rs", "c@z.rs"};
        // Empty parts, including a part of only spaces, are dropped.
        QTest::newRow("empty parts") << ",a@x.rs,, " << QStringList{"a@x.rs"};
        // Empty text gives an empty list, not a list with one empty string.
        QTest::newRow("none") << "" << QStringList{};
    }

    void splitRecipients()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(office::splitRecipients(text), expected);
    }

    void messageAsReceived()
    {
        test::SmtpSink sink;
        // A non-empty failure text means the sink could not start, and that text is printed as the
        // reason.
        QVERIFY2(sink.failure().isEmpty(), qPrintable(sink.failure()));
        QTemporaryDir dir;
        const QString attachment = dir.filePath(QStringLiteral("2024-05-01.zip"));
        QByteArray bytes;
        // 300000 bytes of varied values make the attachment span many base64 lines, about 400000
        // characters once encoded.
        for (quint32 i = 0; i < 300000; ++i)
            bytes.append(char(i * 7919u % 251)); // every byte value, over many lines of base64
        {
            QFile f(attachment);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        office::MailMessage message;
        message.smtpServer = sink.server();
        message.senderAddress = QStringLiteral("odeljenje@bolnica.rs");
        message.senderName = QStringLiteral("Ruzudor");
        message.recipients = {QStringLiteral("sef@bolnica.rs"), QStringLiteral("arhiva@bolnica.rs")};
        message.subject = QStringLiteral("Backup");
        message.body = QStringLiteral("Backup");
        message.attachment = attachment;
        qint64 sent = 0;
        // The callback gets bytes done and a total; only the last done count is kept.
        office::sendMail(message, [&](qint64 done, qint64) { sent = done; });
        // The last count must exceed the 300000 raw bytes, as the encoded message is larger than
        // the file.
        QVERIFY(sent > bytes.size());

        const QList<QJsonObject> received = sink.messages();
        QCOMPARE(received.size(), 1);
        const QJsonObject m = received.first();
        QCOMPARE(m.value("mail_from").toString(), QStringLiteral("odeljenje@bolnica.rs"));
        QCOMPARE(m.value("from_name").toString(), QStringLiteral("Ruzudor"));
        QCOMPARE(m.value("from_address").toString(), QStringLiteral("odeljenje@bolnica.rs"));
        // The envelope recipients keep the given order, and the To header joins them with a comma
        // and a space.
        QCOMPARE(m.value("rcpt_tos").toArray(), (QJsonArray{"sef@bolnica.rs", "arhiva@bolnica.rs"}));
        QCOMPARE(m.value("to").toString(), QStringLiteral("sef@bolnica.rs, arhiva@bolnica.rs"));
        QCOMPARE(m.value("subject").toString(), QStringLiteral("Backup"));
        // The body is compared trimmed, so line endings added in transport do not count.
        QCOMPARE(m.value("body").toString().trimmed(), QStringLiteral("Backup"));
        QVERIFY(!m.value("date").toString().isEmpty());
        const QJsonArray attachments = m.value("attachments").toArray();
        QCOMPARE(attachments.size(), 1);
        QCOMPARE(attachments.first()["filename"].toString(), QStringLiteral("2024-05-01.zip"));
        // The attachment of a .zip file must arrive typed application/zip.
        QCOMPARE(attachments.first()["type"].toString(), QStringLiteral("application/zip"));
        // Decoding the received base64 must give back every byte of the file.
        QCOMPARE(QByteArray::fromBase64(attachments.first()["data"].toString().toLatin1()), bytes);
    }

    void withoutAttachmentAndWithSerbianText()
    {
        test::SmtpSink sink;
        QVERIFY2(sink.failure().isEmpty(), qPrintable(sink.failure()));
        office::MailMessage message;
        message.smtpServer = sink.server();
        message.senderAddress = QStringLiteral("a@b.rs");
        // Quotes and a non-ASCII letter in the display name must survive header encoding.
        message.senderName = QStringLiteral("Odeljenje \"Š\"");
        message.recipients = {QStringLiteral("c@d.rs")};
        // Non-ASCII letters in the subject and body must arrive unchanged.
        message.subject = QStringLiteral("Izveštaj");
        message.body = QStringLiteral("Poštovani, ćao.");
        office::sendMail(message);
        const QJsonObject m = sink.messages().value(0);
        QCOMPARE(m.value("from_name").toString(), QStringLiteral("Odeljenje \"Š\""));
        QCOMPARE(m.value("subject").toString(), QStringLiteral("Izveštaj"));
        QCOMPARE(m.value("body").toString().trimmed(), QStringLiteral("Poštovani, ćao."));
        // With no attachment set, the message carries none.
        QVERIFY(m.value("attachments").toArray().isEmpty());
    }

    void failuresCarryTheirReason_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<QString>("reason");
        // A connection to the port closedPort returns is expected to fail, and the reason names
        // the host.
        QTest::newRow("refused") << QStringLiteral("127.0.0.1:%1").arg(test::closedPort()) << QStringList{"a@b.rs"}
                                 << "Failed to connect to 127.0.0.1";
        // An empty server has its own reason.
        QTest::newRow("no server") << QString() << QStringList{"a@b.rs"} << "SMTP server nije zadat";
        // Without recipients, the reason names the missing recipient, even though a server address
        // is given.
        QTest::newRow("no recipient") << QStringLiteral("127.0.0.1:25") << QStringList{} << "nije zadat nijedan primalac";
    }

    void failuresCarryTheirReason()
    {
        QFETCH(QString, server);
        QFETCH(QStringList, recipients);
        QFETCH(QString, reason);
        office::MailMessage message;
        message.smtpServer = server;
        message.recipients = recipients;
        try {
            office::sendMail(message);
            // Reaching here means sendMail returned normally, which fails the row.
            QFAIL("the mail went out");
        } catch (const office::MailError &error) {
            // Only a substring is checked, so the text around the reason may vary.
            QVERIFY2(QString::fromUtf8(error.what()).contains(reason), error.what());
        }
    }
};

QTEST_GUILESS_MAIN(tst_Mail)
#include "tst_mail.moc"
