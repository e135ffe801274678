// SPDX-License-Identifier: GPL-3.0-or-later
#include "PopupAdaptor.h"

#include "PanelStatusItem.h"

namespace corvane {

// Parented to the item, so Qt exports this interface on the item's own object and deletes it with
// the item.
PopupAdaptor::PopupAdaptor(PanelStatusItem* item) : QDBusAbstractAdaptor(item), m_item(item) {}

QStringList PopupAdaptor::entryTitles() const
{
    return m_item->m_entryTitles;
}

} // namespace corvane
