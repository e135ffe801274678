// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

namespace corvane {

class PanelStatusItem;

// org.corvane.Popup: what the popup offers, for automation (the end-to-end tests) and accessibility tools.
class PopupAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.corvane.Popup")
    Q_PROPERTY(QStringList EntryTitles READ entryTitles)

public:
    explicit PopupAdaptor(PanelStatusItem* item);
    [[nodiscard]] QStringList entryTitles() const;

private:
    PanelStatusItem* m_item;
};

} // namespace corvane
