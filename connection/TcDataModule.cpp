/*
 * Owns the one connection a module's registered datasets share. create() replaces it, publishes it
 * in Globals and rebinds every dataset. The destructor unbinds the datasets and clears Globals
 * only if it still points at this module's connection.
 */
#include "TcDataModule.h"

#include "app/Globals.h"
#include "app/ProgramFolders.h"
#include "platform/dataset/Dataset.h"
#include "platform/db/ConnectionString.h"

namespace velmora {

TcDataModule::TcDataModule(QObject *parent)
    : QObject(parent)
{
}

TcDataModule::~TcDataModule()
{
    for (data::Dataset *component : std::as_const(m_components)) {
        component->close();
        component->setConnection(nullptr);
    }
    if (Globals.Connection == m_connection.get())
        Globals.Connection = nullptr;
}

void TcDataModule::create()
{
    // The old connection is dropped before the new one is opened, so the two never coexist.
    m_connection.reset();
    auto connection = db::openConnection(Globals.ConnectionString, ProgramFolders::databaseFolder());
    connection->setTimeout(kCommandTimeout);
    m_connection = std::move(connection);
    Globals.Connection = m_connection.get();
    for (data::Dataset *component : std::as_const(m_components)) {
        component->close();
        component->setConnection(m_connection.get());
    }
}

} // namespace velmora
