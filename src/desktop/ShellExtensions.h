// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

namespace corvane {

// An extension of GNOME Shell as the shell reports it.
enum class ExtensionState
{
    absent,   // not installed
    enabled,  // running
    disabled, // installed and loadable, not turned on
    failed,   // installed, but the shell couldn't run it (an error, or made for another shell version)
};

struct ExtensionInfo
{
    QString uuid;
    ExtensionState state = ExtensionState::absent;
    bool operator==(const ExtensionInfo&) const = default;
};

// The state an answer of GetExtensionInfo (its a{sv}) stands for: an empty one is an extension the shell doesn't
// know; `state` is the shell's ExtensionState (1 enabled, 3 error, 4 out of date, 2 and 6 installed but off).
ExtensionState extensionState(const QVariantMap& info);

// GNOME Shell's extensions, asked of the shell itself: bus name org.gnome.Shell, object /org/gnome/Shell,
// interface org.gnome.Shell.Extensions. (The bus name org.gnome.Shell.Extensions is the Extensions app's: asking
// it would start that app. Nothing here is ever started by the bus.)
class ShellExtensions : public QObject
{
    Q_OBJECT

public:
    // No answer: the shell isn't on the bus (another desktop), or it has no extensions interface.
    using Answer = std::optional<std::vector<ExtensionInfo>>;

    explicit ShellExtensions(QDBusConnection bus, QObject* parent = nullptr);

    // Each of `uuids`, in order, then `done` with what the shell said (on a later turn of the event loop).
    void query(const QStringList& uuids, std::function<void(Answer)> done);
    // The same, waiting for the answers (up to a few seconds each): for a report printed once.
    static Answer queryNow(const QDBusConnection& bus, const QStringList& uuids);

    // EnableExtension(uuid); `done` gets whether the shell took it, and the error's text when it didn't.
    void enable(const QString& uuid, std::function<void(bool, QString)> done);

private:
    void ask(QStringList left, std::vector<ExtensionInfo> found, std::function<void(Answer)> done);

    QDBusConnection m_bus;
};

} // namespace corvane
