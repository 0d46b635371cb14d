/*
 * Decides where the resources, settings files and embedded databases live. locate() runs first and
 * records whether the program is installed. ownsProgramFolder() joins that flag with the program
 * folder's writability, and settingsFolder() and databaseFolder() use it to choose between the
 * program folder and the XDG folders. wardSetting() reads "SQL_SERVER" keys from the user's main
 * settings file, then from the matching configuration files, and takes the first non-empty value.
 */
#include "ProgramFolders.h"

#include "Globalini.h"
#include "Globals.h"
#include "platform/office/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora::ProgramFolders {
namespace {

// Stays false until locate() sets it.
bool &installedFlag()
{
    static bool flag = false;
    return flag;
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// A folder of the user's XDG base directory, with the program's own subfolder.
QString userFolder(QStandardPaths::StandardLocation location)
{
    // For example, a configuration location of "~/.config" gives "~/.config/velmora/".
    return withSlash(QStandardPaths::writableLocation(location)) + QStringLiteral("velmora/");
}

bool holdsResources(const QString &folder)
{
    // A folder counts as holding the resources when it has a Help subfolder.
    return QFileInfo(folder + QStringLiteral("Help")).isDir();
}

} // namespace

void locate(const QString &executableFolder)
{
    const QString beside = withSlash(QDir::cleanPath(executableFolder));
    // The relative path VELMORA_RESOURCES_FROM_BIN is joined to the executable's folder, and
    // cleanPath() folds any "..".
    const QString shared = withSlash(QDir::cleanPath(beside + QStringLiteral(VELMORA_RESOURCES_FROM_BIN)));
    // Installed only when the executable's folder lacks Help and the shared folder has it. When
    // both have it, or neither, the executable's folder is used.
    installedFlag() = !holdsResources(beside) && holdsResources(shared);
    Globals.ProgramFolder = installedFlag() ? shared : beside;
}

bool installed()
{
    return installedFlag();
}

bool ownsProgramFolder()
{
    // An empty program folder is the working directory, as every path built from it.
    const QString folder = Globals.ProgramFolder.isEmpty() ? QStringLiteral(".") : Globals.ProgramFolder;
    // An installed program never owns its folder, even when that folder can be written.
    return !installedFlag() && QFileInfo(folder).isWritable();
}

QString settingsFolder()
{
    if (ownsProgramFolder())
        return Globals.ProgramFolder;
    const QString folder = userFolder(QStandardPaths::GenericConfigLocation);
    // The result of mkpath() is ignored.
    QDir().mkpath(folder); // the settings are written with no further check
    return folder;
}

QString databaseFolder()
{
    // A shared folder named in the settings comes before both other choices.
    const QString shared = sharedDatabaseFolder();
    if (!shared.isEmpty())
        return shared;
    if (ownsProgramFolder())
        return Globals.ProgramFolder + QStringLiteral("Baze/");
    return userFolder(QStandardPaths::GenericDataLocation) + QStringLiteral("Baze/");
}

QString sharedDatabaseFolder()
{
    const QString folder = wardSetting(QStringLiteral("FASCIKLA_BAZA"), true);
    // An empty value stays empty so callers can test it; any other value gets a trailing slash.
    return folder.isEmpty() ? folder : withSlash(folder);
}

QString wardSetting(const QString &key, bool isPath)
{
    QStringList files{Globalini::mainSettingsPath()};
    // The files are read in list order, the user's main settings file first, and the first
    // non-empty value wins.
    files << QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation,
                                       QStringLiteral("velmora/") + QCoreApplication::applicationName() + QStringLiteral(".ini"));
    for (const QString &path : std::as_const(files)) {
        const office::IniFile file(path);
        const QString value = file.readString(QStringLiteral("SQL_SERVER"), key, QString()).trimmed();
        if (value.isEmpty())
            continue;
        // A relative path starts at the file that names it.
        return isPath ? QDir::cleanPath(QFileInfo(path).absoluteDir().absoluteFilePath(value)) : value;
    }
    return QString();
}

} // namespace velmora::ProgramFolders
