// SPDX-License-Identifier: GPL-3.0-or-later
#include "XdgAutostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

// What the path itself is, links not followed.
enum class Node
{
    none,
    link,
    file,
    other,
};

Node nodeAt(const QString& path)
{
    struct stat info
    {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return Node::none;
    }
    if (S_ISLNK(info.st_mode)) {
        return Node::link;
    }
    return S_ISREG(info.st_mode) ? Node::file : Node::other;
}

// The entry's Comment: the program's one-line description, as its .desktop file gives it in English.
const QString kDescription = QStringLiteral("Shows memory, CPU and GPU load and the thermal state on the panel");

// A Desktop Entry string value: the format's escapes (\\, \n, \t, \r), and \s for a space at either end,
// which readers would trim.
QString stringValue(const QString& text)
{
    QString value;
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text[i].unicode()) {
        case u'\\':
            value += QStringLiteral("\\\\");
            break;
        case u'\n':
            value += QStringLiteral("\\n");
            break;
        case u'\t':
            value += QStringLiteral("\\t");
            break;
        case u'\r':
            value += QStringLiteral("\\r");
            break;
        case u' ':
            value += i == 0 || i == text.size() - 1 ? QStringLiteral("\\s") : QStringLiteral(" ");
            break;
        default:
            value += text[i];
        }
    }
    return value;
}

} // namespace

XdgAutostart::XdgAutostart(QString configHome, QString executable)
    : m_configHome(std::move(configHome)), m_executable(std::move(executable))
{}

XdgAutostart XdgAutostart::forThisProgram(const QString& configHome)
{
    const QString executable = QCoreApplication::applicationFilePath();
    return {configHome, QFileInfo(executable).isAbsolute() && QFileInfo::exists(executable) ? executable : QString()};
}

QString XdgAutostart::entryPath() const
{
    return m_configHome + QStringLiteral("/autostart/corvane.desktop");
}

QString XdgAutostart::execArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString quoted = argument;
    quoted.replace(u'%', QStringLiteral("%%"));
    if (std::any_of(quoted.begin(), quoted.end(), [](QChar c) { return reserved.contains(c); }) || quoted.isEmpty()) {
        QString inner;
        for (const QChar c : quoted) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
                inner += u'\\';
            }
            inner += c;
        }
        quoted = u'"' + inner + u'"';
    }
    return stringValue(quoted);
}

LoginItemStatus XdgAutostart::status() const
{
    // Without a program to start, or a config folder to put the entry in (no home), there is nothing to do.
    if (m_executable.isEmpty() || !m_configHome.startsWith(u'/')) {
        return LoginItemStatus::notFound;
    }
    return entryStatus(entryPath());
}

LoginItemStatus XdgAutostart::entryStatus(const QString& path)
{
    // Read only: a file the user wrote keeps every key.
    QFile file(path);
    if (nodeAt(path) == Node::other || !file.open(QIODevice::ReadOnly)) {
        return LoginItemStatus::notRegistered;
    }
    bool inEntry = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(qint64{64} * 1024).trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inEntry || equals < 0) {
            continue;
        }
        const QByteArray key = line.first(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            return LoginItemStatus::notRegistered;
        }
    }
    return LoginItemStatus::enabled;
}

bool XdgAutostart::registerItem()
{
    if (m_executable.isEmpty() || !m_configHome.startsWith(u'/') ||
        !QDir().mkpath(m_configHome + QStringLiteral("/autostart"))) {
        return false;
    }
    const QString path = entryPath();
    switch (nodeAt(path)) {
    case Node::other:
        return false; // a folder (or a device) of that name is not ours to replace
    case Node::link:
        // Our own file takes the link's place; what it pointed at stays as it is.
        if (::unlink(QFile::encodeName(path).constData()) != 0) {
            return false;
        }
        break;
    case Node::none:
    case Node::file:
        break;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // TryExec: once the program is gone (the package removed, the build tree deleted), the session skips the
    // entry instead of failing to start it. TryExec is a plain path, not an Exec line: only the string escapes.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Corvane\n"
                                         "Comment=%1\n"
                                         "Icon=org.corvane.Corvane\n"
                                         "TryExec=%2\n"
                                         "Exec=%3\n"
                                         "Hidden=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(stringValue(kDescription), stringValue(m_executable), execArgument(m_executable));
    file.write(entry.toUtf8());
    return file.commit();
}

bool XdgAutostart::unregisterItem()
{
    const QString path = entryPath();
    switch (nodeAt(path)) {
    case Node::none:
        return true;
    case Node::other:
        return false;
    case Node::link:
    case Node::file:
        // unlink: a link goes, never the file it points at.
        return ::unlink(QFile::encodeName(path).constData()) == 0;
    }
    return false;
}

} // namespace corvane
