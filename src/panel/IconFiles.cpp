// SPDX-License-Identifier: GPL-3.0-or-later
#include "IconFiles.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <unistd.h>
#include <zlib.h>

namespace corvane {

namespace {

void appendBigEndian(QByteArray& out, quint32 value)
{
    out.append(static_cast<char>(value >> 24));
    out.append(static_cast<char>(value >> 16));
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value));
}

// A chunk of `type`, four letters such as "IHDR".
void appendChunk(QByteArray& out, QByteArrayView type, const QByteArray& data)
{
    appendBigEndian(out, static_cast<quint32>(data.size()));
    const qsizetype start = out.size();
    out.append(type);
    out.append(data);
    appendBigEndian(out, static_cast<quint32>(::crc32_z(0, reinterpret_cast<const Bytef*>(out.constData() + start),
                                                        static_cast<z_size_t>(out.size() - start))));
}

} // namespace

QByteArray storedPng(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) {
        return {};
    }
    const int width = rgba.width();
    const int height = rgba.height();
    QByteArray header;
    appendBigEndian(header, static_cast<quint32>(width));
    appendBigEndian(header, static_cast<quint32>(height));
    header.append("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, deflate, adaptive filters, no interlace

    // The pixels: each row is filter "none" and its pixels, carried in deflate's stored blocks of at most 65535
    // bytes, and written straight into the file's bytes.
    const qsizetype rowBytes = qsizetype(width) * 4;
    const qsizetype rawSize = (rowBytes + 1) * height;
    const qsizetype blocks = std::max<qsizetype>(1, (rawSize + 65534) / 65535);
    const qsizetype idatSize = 2 + blocks * 5 + rawSize + 4;
    if (idatSize > 0x7fffffff) {
        return {}; // more than one chunk may hold; labels are nowhere near
    }
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(8 + 12 + header.size() + 12 + idatSize + 12);
    appendChunk(png, "IHDR", header);
    appendBigEndian(png, static_cast<quint32>(idatSize));
    const qsizetype idatStart = png.size();
    png.append("IDAT\x78\x01", 6);
    uLong adler = ::adler32_z(0, nullptr, 0);
    qsizetype remaining = rawSize;
    qsizetype blockLeft = 0;
    const auto put = [&](const char* data, qsizetype length) {
        while (length > 0) {
            if (blockLeft == 0) {
                const auto block = static_cast<quint16>(std::min<qsizetype>(remaining, 65535));
                png.append(static_cast<char>(block == remaining ? 1 : 0)); // the last block says so
                png.append(static_cast<char>(block & 0xff));
                png.append(static_cast<char>(block >> 8));
                png.append(static_cast<char>(~block & 0xff));
                png.append(static_cast<char>((~block >> 8) & 0xff));
                blockLeft = block;
            }
            const qsizetype part = std::min(length, blockLeft);
            png.append(data, part);
            adler = ::adler32_z(adler, reinterpret_cast<const Bytef*>(data), static_cast<z_size_t>(part));
            data += part;
            length -= part;
            blockLeft -= part;
            remaining -= part;
        }
    };
    const char filterNone = 0;
    for (int y = 0; y < height; ++y) {
        put(&filterNone, 1);
        put(reinterpret_cast<const char*>(rgba.constScanLine(y)), rowBytes);
    }
    appendBigEndian(png, static_cast<quint32>(adler));
    appendBigEndian(png, static_cast<quint32>(::crc32_z(0, reinterpret_cast<const Bytef*>(png.constData() + idatStart),
                                                        static_cast<z_size_t>(png.size() - idatStart))));
    appendChunk(png, "IEND", {});
    return png;
}

IconFiles::IconFiles(const QString& runtimeDir) : m_folder(runtimeDir)
{
    // Files left by an instance that was killed ("label-<pid>-<n>.png" of a process that is gone). Those of a
    // live process stay: another instance may still be showing them.
    for (const QString& file : m_folder.entries()) {
        if (!file.startsWith(u"label-") || !file.endsWith(u".png")) {
            continue;
        }
        bool ok = false;
        const qint64 pid = file.section(u'-', 1, 1).toLongLong(&ok);
        const bool gone = !ok || pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
        if (gone) {
            m_folder.remove(file);
        }
    }
}

IconFiles::~IconFiles()
{
    for (const QString& file : m_written) {
        m_folder.remove(file);
    }
}

QString IconFiles::pathFor(const QImage& image)
{
    // A name is worth giving only while it leads to our folder: the host opens it by name.
    if (!m_folder.usable() || !m_folder.stillNamed()) {
        return {};
    }
    const auto pathOf = [this](const QString& name) { return m_folder.path() + u'/' + name; };
    if (!m_written.isEmpty() && image == m_lastImage) {
        return pathOf(m_written.back());
    }
    const QString name = QStringLiteral("label-%1-%2.png").arg(static_cast<qint64>(::getpid())).arg(++m_counter);
    // A fresh name, announced only once the file is whole: no temporary file and no sync are needed (the
    // folder is in memory), and the creation refuses anything already there.
    const QByteArray png = storedPng(image);
    if (png.isEmpty() || !m_folder.create(name, png)) {
        return {};
    }
    m_lastImage = image;
    m_written << name;
    while (m_written.size() > kKept) {
        m_folder.remove(m_written.takeFirst());
    }
    return pathOf(name);
}

} // namespace corvane
