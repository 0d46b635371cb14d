#pragma once

// Included by the headers of the drivers and of the connection strings that
// open them. Only the layers that open connections (connection/, database/,
// the backup of app/) link velmora_dbdrivers, PRIVATE, and so they alone get
// VELMORA_DB_DRIVERS: a window binds to the data modules' datasets and never
// names a driver.
#ifndef VELMORA_DB_DRIVERS
#error "A database driver is not reachable from this layer: windows bind to the data modules (connection/), which open the connections"
#endif
