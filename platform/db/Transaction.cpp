#include "Transaction.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDatabaseErrors)

namespace velmora::db {

Transaction::Transaction(Connection &connection)
    : m_connection(connection)
{
    m_connection.executeScript(QStringLiteral("BEGIN"));
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        m_connection.executeScript(QStringLiteral("ROLLBACK"));
    } catch (const DbError &error) {
        // A lost connection has rolled back by itself; nothing may leave a destructor.
        qCWarning(lcDatabaseErrors).noquote() << "rollback failed:" << error.message();
    }
}

void Transaction::commit()
{
    m_connection.executeScript(QStringLiteral("COMMIT"));
    m_open = false;
}

} // namespace velmora::db
