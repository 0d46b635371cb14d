#include "DbError.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDatabaseErrors, "velmora.db.errors", QtWarningMsg)

namespace velmora::db {

DbError::DbError(const QString &message, const QString &sql, const QString &code)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_sql(sql)
    , m_code(code)
{
    // QT_LOGGING_RULES="velmora.db.errors.debug=true" logs every error with its statement.
    qCDebug(lcDatabaseErrors).noquote() << message << "|" << code << "|" << sql;
}

bool DbError::isUniqueViolation() const
{
    // PostgreSQL's SQLSTATE, or SQLite's extended codes for a primary and a unique key.
    return m_code == QLatin1String("23505") || m_code == QLatin1String("1555") || m_code == QLatin1String("2067");
}

bool DbError::isConnectionFailure() const
{
    // 57P01..57P03: the server shut down or is starting; 53300: it takes no more connections.
    return m_code.startsWith(QLatin1String("08")) || m_code == QLatin1String("57P01") || m_code == QLatin1String("57P02")
           || m_code == QLatin1String("57P03") || m_code == QLatin1String("53300");
}

bool DbError::isNotADatabase() const
{
    return m_code == QLatin1String("26"); // SQLITE_NOTADB
}

bool DbError::isReadOnly() const
{
    // SQLITE_READONLY and its extended codes, or PostgreSQL's read-only transaction.
    bool number = false;
    const int code = m_code.toInt(&number);
    return (number && (code & 0xff) == 8) || m_code == QLatin1String("25006");
}

DbError referencedDeleteError(const QString &serverMessage, const QString &sql, const QString &code)
{
    return DbError(QStringLiteral("DELETE refused: other rows refer to this row (%1)").arg(serverMessage), sql, code);
}

bool isDeleteStatement(const QString &sql)
{
    const QString trimmed = sql.trimmed();
    return trimmed.startsWith(QLatin1String("delete"), Qt::CaseInsensitive)
           && (trimmed.size() == 6 || !trimmed.at(6).isLetterOrNumber());
}

} // namespace velmora::db
