// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/BoundSetting.h"

#include <QWidget>

namespace corvane {

class ContentView;
class MemoryMonitor;
class SettingsStore;

// The popup's root: the content, in the language of the appLanguage setting, re-localized the moment the
// setting changes.
class PopupRoot : public QWidget
{
    Q_OBJECT

public:
    PopupRoot(const MemoryMonitor& monitor, SettingsStore& settings, QWidget* parent = nullptr);

    [[nodiscard]] ContentView* content() const { return m_content; }

private:
    void applyLanguage();

    BoundSetting<QString> m_language;
    ContentView* m_content;
};

} // namespace corvane
