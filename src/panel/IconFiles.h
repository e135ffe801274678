// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RuntimeFolder.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace corvane {

// `image` as a PNG file's bytes, 8-bit RGBA, uncompressed: the file lives in memory (tmpfs) for seconds, and
// choosing filters and compressing (what an image library does) costs more CPU than the whole sample cycle.
// (Not a palette of one colour at 256 alphas, though a quarter of the size: xfce4-panel's tray showed that
// as nothing.)
QByteArray storedPng(const QImage& image);

// The label written as PNG files under $XDG_RUNTIME_DIR/corvane/ for hosts that draw an icon from a path
// (GNOME's AppIndicator extension). Each new image gets a new file name, since hosts cache icons by path; the
// newest three are kept and the rest deleted, and all are deleted when this object goes. Every file is made
// and removed through the folder's descriptor (see RuntimeFolder), and a path is handed out only while the
// folder's name still leads to that folder.
class IconFiles
{
public:
    // `runtimeDir` is $XDG_RUNTIME_DIR; empty or unusable means no files at all.
    explicit IconFiles(const QString& runtimeDir);
    ~IconFiles();
    IconFiles(const IconFiles&) = delete;
    IconFiles& operator=(const IconFiles&) = delete;

    // The path of a PNG holding `image`, written now if it differs from the last one; empty when files can't
    // be written or the folder's name no longer leads to our folder.
    QString pathFor(const QImage& image);

    [[nodiscard]] bool usable() const { return m_folder.usable(); }
    [[nodiscard]] const QString& folder() const { return m_folder.path(); }

    static constexpr int kKept = 3;

private:
    RuntimeFolder m_folder;
    QImage m_lastImage;
    QStringList m_written; // file names, oldest first
    int m_counter = 0;
};

} // namespace corvane
