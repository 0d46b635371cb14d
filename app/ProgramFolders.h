#pragma once

#include <QString>

// Where the program finds what it reads and keeps what it writes.
//
// Globals.ProgramFolder is the folder of the program's resources (Help/,
// Stampa/, Graphics/): the executable's own folder when they lie beside it (the
// build folder, a copied folder), or share/velmora of the installation prefix.
// A program folder of its own that can be written also keeps the settings
// files and the embedded databases (Baze/); an installed program keeps them in
// the user's XDG configuration and data folders.
namespace velmora::ProgramFolders {

// Finds the resources for the executable in executableFolder and sets
// Globals.ProgramFolder; called once at start-up.
void locate(const QString &executableFolder);
// True after locate() found the resources under share/velmora.
bool installed();
// Not installed and writable: the settings and Baze/ stay in the program folder.
bool ownsProgramFolder();

// The folder of the settings files, with a trailing "/": the program folder,
// or $XDG_CONFIG_HOME/velmora/ (made when missing).
QString settingsFolder();
// The folder of the embedded databases, with a trailing "/": the shared
// folder that the settings name, or Baze/ in the program folder, or
// $XDG_DATA_HOME/velmora/Baze/.
QString databaseFolder();
// The shared folder of embedded databases, key "FASCIKLA_BAZA" of section
// "SQL_SERVER": from the user's main settings file, or else from
// velmora/Velmora.ini in the system's configuration folders (/etc/xdg), so one
// file there points every user of a workstation at it. Empty when not set.
QString sharedDatabaseFolder();

// A key of section "SQL_SERVER" that a ward sets for every user of a
// workstation (FASCIKLA_BAZA, TLS, TLS_CA): from the user's main settings
// file, or else from velmora/Velmora.ini in the system's configuration
// folders. A path (isPath) that is relative starts at the file's folder.
// Empty when not set.
QString wardSetting(const QString &key, bool isPath = false);

} // namespace velmora::ProgramFolders
