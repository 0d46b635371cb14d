#pragma once

#include "Connection.h"

namespace velmora::db {

// Statements that must hold together: what they wrote is rolled back when the
// scope ends before commit(), also when an error leaves it.
class Transaction {
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Connection &m_connection;
    bool m_open = true;
};

} // namespace velmora::db
