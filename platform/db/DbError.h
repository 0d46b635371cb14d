#pragma once

#include <QString>

#include <stdexcept>

namespace velmora::db {

// The one error of the database layer, carrying the server's own words.
class DbError : public std::runtime_error {
public:
    DbError(const QString &message, const QString &sql = QString(), const QString &code = QString());

    const QString &message() const { return m_message; }
    const QString &sql() const { return m_sql; }   // the statement as sent, for the log
    const QString &code() const { return m_code; } // SQLSTATE or SQLite extended code
    // A row with the same primary or unique key exists (another workstation took the key first).
    bool isUniqueViolation() const;
    // The server did not answer in time and the statement was given up.
    bool isNoAnswer() const { return m_code == QLatin1String(kNoAnswer); }
    // No connection to the server could be made or kept (class 08, or the server going down).
    bool isConnectionFailure() const;
    // The name or the password was refused.
    bool isAuthenticationFailure() const { return m_code.startsWith(QLatin1String("28")); }
    bool isMissingDatabase() const { return m_code == QLatin1String("3D000"); }
    bool isPermissionDenied() const { return m_code == QLatin1String("42501"); }
    // Encryption was required and the server offers none, or its certificate was not confirmed.
    bool isTlsRefused() const { return m_code == QLatin1String(kTlsRefused); }
    bool isCertificateRefused() const { return m_code == QLatin1String(kCertificateRefused); }
    // Another workstation changed or removed the row being saved since it was read.
    bool isRowChangedElsewhere() const { return m_code == QLatin1String(kRowChangedElsewhere); }
    // An embedded database file that is no database, or one that may only be read.
    bool isNotADatabase() const;
    bool isReadOnly() const;

    // The program's own codes, in SQLSTATE form.
    static constexpr const char *kNoAnswer = "08V01";
    // The connection broke while a write or a transaction was under way; it was
    // made again, and nothing was repeated.
    static constexpr const char *kReconnected = "08V02";
    static constexpr const char *kTlsRefused = "08V03";
    static constexpr const char *kCertificateRefused = "08V04";
    static constexpr const char *kUnreachable = "08001";
    static constexpr const char *kRowChangedElsewhere = "40V01";

private:
    QString m_message;
    QString m_sql;
    QString m_code;
};

// A delete that other rows still refer to. Its message begins with "DELETE",
// which the application error handler turns into "Ne mozete obrisati ovaj podatak".
DbError referencedDeleteError(const QString &serverMessage, const QString &sql, const QString &code);

// True when the statement's first word is DELETE.
bool isDeleteStatement(const QString &sql);

} // namespace velmora::db
