#include "PopupRoot.h"

#include "ContentView.h"
#include "settings/Preferences.h"

#include <QVBoxLayout>

namespace corvane {

PopupRoot::PopupRoot(const MemoryMonitor& monitor, SettingsStore& settings, QWidget* parent)
    : QWidget(parent), m_language(settings, appLanguageKey, systemLanguage, isLanguageSetting),
      m_content(new ContentView(monitor, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
    connect(&m_language, &BoundSetting::valueChanged, this, &PopupRoot::applyLanguage);
    applyLanguage(m_language.value());
}

void PopupRoot::applyLanguage(const QString& language)
{
    m_content->setLocale(localeForLanguage(language));
}

} // namespace corvane
