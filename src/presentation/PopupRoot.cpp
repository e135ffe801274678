// SPDX-License-Identifier: GPL-3.0-or-later
#include "PopupRoot.h"

#include "ContentView.h"
#include "settings/Preferences.h"

#include <QVBoxLayout>

namespace corvane {

PopupRoot::PopupRoot(const MemoryMonitor& monitor, SettingsStore& settings, QWidget* parent)
    : QWidget(parent), m_language(settings, setting::appLanguage), m_content(new ContentView(monitor, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
    // Connecting before the first call keeps the content in step with every later change of
    // appLanguage; the immediate call gives it the stored language from the start.
    connect(&m_language, &SettingBinding::valueChanged, this, &PopupRoot::applyLanguage);
    applyLanguage();
}

void PopupRoot::applyLanguage()
{
    // The locale is derived from the setting's current value on each call.
    m_content->setLocale(localeForLanguage(m_language.value()));
}

} // namespace corvane
