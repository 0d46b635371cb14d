#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

namespace velmora::office {

class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ArchiveEntry {
    QString name;
    QDateTime modified;
    qint64 size = 0;
};

// A .zip archive, read and written with libarchive. Adding a file rewrites the
// archive beside itself and puts the new one in place only when it is
// complete, so a failure never costs the entries it already held.
class ZipArchive {
public:
    // bytes done and bytes in all
    using Progress = std::function<void(qint64 done, qint64 total)>;

    explicit ZipArchive(QString path);

    const QString &path() const { return m_path; }

    // In the order they are stored; throws ArchiveError.
    QList<ArchiveEntry> entries() const;
    // Adds the file as `entryName`, replacing an entry of that name and keeping
    // every other one. Two programs adding at once take turns.
    void addFile(const QString &filePath, const QString &entryName, const Progress &progress = {}) const;
    // Writes the entry's content to `targetPath`; a damaged entry fails.
    void extract(const QString &entryName, const QString &targetPath, const Progress &progress = {}) const;

private:
    QString m_path;
};

} // namespace velmora::office
