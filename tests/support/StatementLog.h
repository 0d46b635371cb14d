#pragma once

#include <QLoggingCategory>
#include <QStringList>

namespace velmora::test {

// The statements the program sends while it lives, as it wrote them (the
// category velmora.db.sql), from every connection of the process.
class StatementLog {
public:
    StatementLog()
    {
        lines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("velmora.db.sql.debug=true"));
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
            if (QByteArray(context.category) == "velmora.db.sql")
                lines() << message;
        });
    }
    ~StatementLog()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;

    const QStringList &all() const { return lines(); }
    // The last statement that begins with the text; empty when none did.
    QString last(const QString &start) const
    {
        for (qsizetype i = lines().size() - 1; i >= 0; --i) {
            if (lines()[i].startsWith(start, Qt::CaseInsensitive))
                return lines()[i];
        }
        return QString();
    }
    qsizetype count(const QString &start) const
    {
        return std::count_if(lines().begin(), lines().end(), [&](const QString &l) { return l.startsWith(start, Qt::CaseInsensitive); });
    }

private:
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    QtMessageHandler m_previous;
};

} // namespace velmora::test
