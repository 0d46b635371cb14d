/*
 * Lists, extracts and adds entries of a zip archive through libarchive, with a ZipArchive holding
 * only its path and every call opening its own stream. Listing and extracting walk the entries in
 * stored order, skipping the data of entries that are not wanted. Adding holds a lock file beside
 * the archive and copies every other entry into a temporary file in the same folder. It then
 * appends the new file, syncs, and renames the temporary file over the archive. Helpers turn
 * libarchive failures into ArchiveError through fail(), and unique_ptr deleters free readers,
 * writers and entries on every exit, including throws.
 */
#include "ZipArchive.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryFile>

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace velmora::office {
namespace {

// One MiB: the block size for libarchive's reads and the size of each copy buffer.
constexpr qint64 kChunk = 1 << 20;

struct ReaderDeleter {
    void operator()(archive *a) const { archive_read_free(a); }
};
struct WriterDeleter {
    void operator()(archive *a) const { archive_write_free(a); }
};
struct EntryDeleter {
    void operator()(archive_entry *e) const { archive_entry_free(e); }
};
using Reader = std::unique_ptr<archive, ReaderDeleter>;
using Writer = std::unique_ptr<archive, WriterDeleter>;
using Entry = std::unique_ptr<archive_entry, EntryDeleter>;

// Builds "arhiva <path>: <what>: <reason>", leaving out the reason when there is no archive or
// libarchive gives none.
[[noreturn]] void fail(const QString &path, archive *a, const char *what)
{
    const char *reason = a ? archive_error_string(a) : nullptr;
    throw ArchiveError(QStringLiteral("arhiva %1: %2%3")
                           .arg(path, QString::fromUtf8(what),
                                reason ? QStringLiteral(": ") + QString::fromUtf8(reason) : QString())
                           .toStdString());
}

Reader openReader(const QString &path)
{
    Reader r(archive_read_new());
    // The seekable zip reader relies on the central directory, so it needs a file it can seek in,
    // as a named file is.
    archive_read_support_format_zip_seekable(r.get());
    if (archive_read_open_filename(r.get(), QFile::encodeName(path).constData(), kChunk) != ARCHIVE_OK)
        fail(path, r.get(), "ne može da se otvori");
    return r;
}

// The next entry, or null at the end.
archive_entry *nextEntry(const QString &path, archive *r)
{
    archive_entry *entry = nullptr;
    const int rc = archive_read_next_header(r, &entry);
    if (rc == ARCHIVE_EOF)
        return nullptr;
    // A warning still yields the entry; only the codes below ARCHIVE_WARN (ARCHIVE_FAILED,
    // ARCHIVE_FATAL) throw.
    if (rc < ARCHIVE_WARN)
        fail(path, r, "oštećen sadržaj");
    return entry;
}

QString entryName(archive_entry *entry)
{
    const char *utf8 = archive_entry_pathname_utf8(entry);
    // The name falls back to the local 8-bit encoding when libarchive has no UTF-8 form of it.
    return utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
}

// Streams the current entry's data to `write`; a damaged entry fails.
template<typename Write>
void readData(const QString &path, archive *r, Write write)
{
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (;;) {
        // Zero marks the end of the entry's data, and a negative count marks an error.
        const la_ssize_t got = archive_read_data(r, buffer.get(), size_t(kChunk));
        if (got == 0)
            return;
        if (got < 0)
            fail(path, r, "oštećen sadržaj");
        write(buffer.get(), qint64(got));
    }
}

void writeHeader(const QString &path, archive *w, archive_entry *entry)
{
    if (archive_write_header(w, entry) != ARCHIVE_OK)
        fail(path, w, "upis nije uspeo");
}

void writeData(const QString &path, archive *w, const char *data, qint64 size)
{
    // A short write counts as a failure too.
    if (archive_write_data(w, data, size_t(size)) != la_ssize_t(size))
        fail(path, w, "upis nije uspeo");
}

// Builds a fresh entry instead of reusing the one read, carrying over only name, time in whole
// seconds and, when known, size, always as a regular file with permissions 0644.
Entry newEntry(const QString &name, qint64 size, const QDateTime &modified, bool sizeKnown)
{
    Entry entry(archive_entry_new());
    archive_entry_update_pathname_utf8(entry.get(), name.toUtf8().constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_mtime(entry.get(), modified.toSecsSinceEpoch(), 0);
    if (sizeKnown)
        archive_entry_set_size(entry.get(), size);
    return entry;
}

} // namespace

ZipArchive::ZipArchive(QString path)
    : m_path(std::move(path))
{
}

QList<ArchiveEntry> ZipArchive::entries() const
{
    Reader r = openReader(m_path);
    QList<ArchiveEntry> list;
    // Skipping moves past the entry's data without decompressing it.
    while (archive_entry *entry = nextEntry(m_path, r.get())) {
        list.append({entryName(entry), QDateTime::fromSecsSinceEpoch(archive_entry_mtime(entry)), archive_entry_size(entry)});
        archive_read_data_skip(r.get());
    }
    return list;
}

void ZipArchive::addFile(const QString &filePath, const QString &entryName, const Progress &progress) const
{
    QFile source(filePath);
    if (!source.open(QIODevice::ReadOnly))
        throw ArchiveError(QStringLiteral("datoteka %1 ne može da se pročita: %2").arg(filePath, source.errorString()).toStdString());

    // Workstations that share the archive folder add one after the other.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0); // a lock is stale only when its program is gone
    // Waits up to ten minutes (600000 ms). The lock is released when `lock` goes out of scope, on
    // return and on throw alike.
    if (!lock.tryLock(10 * 60 * 1000)) {
        throw ArchiveError((lock.error() == QLockFile::LockFailedError
                                ? QStringLiteral("arhiva %1: drugi program upravo upisuje u nju")
                                : QStringLiteral("arhiva %1: u folder ne može da se upisuje"))
                               .arg(m_path)
                               .toStdString());
    }

    const bool existed = QFileInfo::exists(m_path);
    QList<ArchiveEntry> kept;
    qint64 total = source.size();
    // The total for progress counts the new file plus every kept entry, but not the replaced one:
    // entries of 3 MB and 2 MB, with the 2 MB one replaced by a 4 MB file, give a total of 7 MB.
    if (existed) {
        for (const ArchiveEntry &entry : entries()) {
            if (entry.name != entryName) {
                kept.append(entry);
                total += entry.size;
            }
        }
    }

    // The temporary file sits in the archive's folder, so the rename below replaces the archive in
    // one step on the same file system.
    QTemporaryFile part(m_path + QStringLiteral(".XXXXXX"));
    if (!part.open())
        throw ArchiveError(QStringLiteral("arhiva %1 ne može da se napravi: %2").arg(m_path, part.errorString()).toStdString());
    Writer w(archive_write_new());
    archive_write_set_format_zip(w.get());
    archive_write_set_format_option(w.get(), "zip", "hdrcharset", "UTF-8");
    // libarchive writes through the temporary file's descriptor, which the QTemporaryFile still
    // owns.
    if (archive_write_open_fd(w.get(), part.handle()) != ARCHIVE_OK)
        fail(m_path, w.get(), "upis nije uspeo");

    qint64 done = 0;
    const auto report = [&](qint64 bytes) {
        done += bytes;
        if (progress)
            progress(done, total);
    };
    if (existed) {
        Reader r = openReader(m_path);
        while (archive_entry *entry = nextEntry(m_path, r.get())) {
            const QString name = office::entryName(entry);
            // The old entry of this name is dropped, so only the newly added one bears the name.
            if (name == entryName) {
                archive_read_data_skip(r.get());
                continue;
            }
            Entry copy = newEntry(name, archive_entry_size(entry), QDateTime::fromSecsSinceEpoch(archive_entry_mtime(entry)),
                                  archive_entry_size_is_set(entry));
            writeHeader(m_path, w.get(), copy.get());
            // Each kept entry is decompressed and compressed again, and progress is reported per
            // chunk.
            readData(m_path, r.get(), [&](const char *data, qint64 size) {
                writeData(m_path, w.get(), data, size);
                report(size);
            });
        }
    }

    Entry added = newEntry(entryName, source.size(), QDateTime::currentDateTime(), true);
    writeHeader(m_path, w.get(), added.get());
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (;;) {
        const qint64 got = source.read(buffer.get(), kChunk);
        if (got < 0)
            throw ArchiveError(QStringLiteral("datoteka %1 ne može da se pročita: %2").arg(filePath, source.errorString()).toStdString());
        if (got == 0)
            break;
        writeData(m_path, w.get(), buffer.get(), got);
        report(got);
    }
    // Closing writes the zip's central directory, so it must come before the flush and fsync.
    if (archive_write_close(w.get()) != ARCHIVE_OK)
        fail(m_path, w.get(), "upis nije uspeo");
    // The data has to be on disk before the rename makes this file the archive.
    if (!part.flush() || ::fsync(part.handle()) != 0)
        throw ArchiveError(QStringLiteral("arhiva %1: upis nije uspeo: %2").arg(m_path, part.errorString()).toStdString());

    // The archive keeps its permissions; a new one gets those of the file it holds.
    part.setPermissions(existed ? QFileInfo(m_path).permissions() : source.permissions());
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(m_path).constData()) != 0)
        throw ArchiveError(QStringLiteral("arhiva %1 ne može da se zameni novom").arg(m_path).toStdString());
    // Any failure before this point leaves the temporary file to be removed by `part` and the old
    // archive untouched.
    part.setAutoRemove(false);
}

// Only the first entry with the name is written out. The target is opened only once that entry is
// found, so a missing entry creates no file.
void ZipArchive::extract(const QString &entryName, const QString &targetPath, const Progress &progress) const
{
    Reader r = openReader(m_path);
    while (archive_entry *entry = nextEntry(m_path, r.get())) {
        if (office::entryName(entry) != entryName) {
            archive_read_data_skip(r.get());
            continue;
        }
        QFile target(targetPath);
        if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ArchiveError(QStringLiteral("datoteka %1 ne može da se napravi: %2").arg(targetPath, target.errorString()).toStdString());
        // This is the size recorded in the header; progress reports the bytes written against it.
        const qint64 total = archive_entry_size(entry);
        qint64 done = 0;
        readData(m_path, r.get(), [&](const char *data, qint64 size) {
            if (target.write(data, size) != size)
                throw ArchiveError(
                    QStringLiteral("datoteka %1: upis nije uspeo: %2").arg(targetPath, target.errorString()).toStdString());
            done += size;
            if (progress)
                progress(done, total);
        });
        if (!target.flush())
            throw ArchiveError(QStringLiteral("datoteka %1: upis nije uspeo: %2").arg(targetPath, target.errorString()).toStdString());
        return;
    }
    // Reached only when no entry carries the name.
    throw ArchiveError(QStringLiteral("arhiva %1 ne sadrži %2").arg(m_path, entryName).toStdString());
}

} // namespace velmora::office
