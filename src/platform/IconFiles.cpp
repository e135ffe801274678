#include "IconFiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

// Our own private folder: created 0700, and used only if it is a real folder (no symlink) that belongs to us
// and no one else can enter, so no other user can swap or read the files.
bool ensurePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info
    {};
    return ::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

} // namespace

QString privateRuntimeFolder(const QString& runtimeDir)
{
    if (runtimeDir.isEmpty() || !QDir::isAbsolutePath(runtimeDir)) {
        return {};
    }
    const QString folder = QDir(runtimeDir).filePath(QStringLiteral("corvane"));
    return ensurePrivateFolder(folder) ? folder : QString();
}

IconFiles::IconFiles(const QString& runtimeDir) : m_dir(privateRuntimeFolder(runtimeDir))
{
    // Files left by an instance that was killed: only one instance runs, so none of them is in use.
    if (!m_dir.isEmpty()) {
        const QDir dir(m_dir);
        for (const QString& stale : dir.entryList({QStringLiteral("label-*.png")}, QDir::Files)) {
            QFile::remove(dir.filePath(stale));
        }
    }
}

IconFiles::~IconFiles()
{
    for (const QString& file : m_written) {
        QFile::remove(file);
    }
}

QString IconFiles::pathFor(const QImage& image)
{
    if (m_dir.isEmpty()) {
        return {};
    }
    if (!m_written.isEmpty() && image == m_lastImage) {
        return m_written.back();
    }
    const QString path =
        QDir(m_dir).filePath(QStringLiteral("label-%1-%2.png").arg(static_cast<qint64>(::getpid())).arg(++m_counter));
    QSaveFile file(path);
    // Little compression: the file lives in memory (tmpfs) for seconds, and zlib's effort would cost more
    // CPU than the whole sample cycle.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG", 90) || !file.commit()) {
        return {};
    }
    m_lastImage = image;
    m_written << path;
    while (m_written.size() > kKept) {
        QFile::remove(m_written.takeFirst());
    }
    return path;
}

} // namespace corvane
