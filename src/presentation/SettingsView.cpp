#include "SettingsView.h"

#include "settings/Catalog.h"
#include "settings/Preferences.h"
#include "settings/SettingsStore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace corvane {

namespace {

const QString kSystemKey = QStringLiteral("システムの言語");

// One button per case, side by side with no gap, checkable and exclusive: a segmented control.
QButtonGroup* segmented(QWidget* parent, QHBoxLayout* row, const QStringList& values)
{
    auto* group = new QButtonGroup(parent);
    group->setExclusive(true);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < values.size(); ++i) {
        auto* button = new QPushButton(parent);
        button->setCheckable(true);
        button->setProperty("value", values[i]);
        button->setFocusPolicy(Qt::StrongFocus);
        group->addButton(button, i);
        row->addWidget(button);
    }
    return group;
}

QStringList rawValues(const auto& cases)
{
    QStringList values;
    for (const auto value : cases) {
        values << rawValue(value);
    }
    return values;
}

void check(QButtonGroup* group, const QString& value)
{
    for (QAbstractButton* button : group->buttons()) {
        if (button->property("value").toString() == value) {
            const QSignalBlocker blocker(group);
            button->setChecked(true);
        }
    }
}

} // namespace

SettingsView::SettingsView(SettingsStore& store, LoginItemService& loginItems, QWidget* parent)
    : QWidget(parent), m_loginItems(loginItems),
      m_languageSetting(store, appLanguageKey, systemLanguage, isLanguageSetting, this),
      m_sizeSetting(
          store, menuBarSizeKey, rawValue(MenuBarSize::medium),
          [](const QString& raw) { return menuBarSizeFromRaw(raw).has_value(); }, this),
      m_positionSetting(
          store, menuBarPositionKey, rawValue(MenuBarPosition::left),
          [](const QString& raw) { return menuBarPositionFromRaw(raw).has_value(); }, this),
      m_launchAtLogin(new QCheckBox(this)), m_language(new QComboBox(this))
{
    auto* form = new QFormLayout(this);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (auto& label : m_labels) {
        label = new QLabel(this);
    }

    m_language->addItem(QString(), systemLanguage);
    m_language->insertSeparator(1);
    for (const LanguageChoice& choice : languageChoices) {
        m_language->addItem(QString::fromUtf8(choice.name), QString::fromLatin1(choice.id));
    }

    auto* sizeRow = new QHBoxLayout;
    m_sizes = segmented(this, sizeRow, rawValues(allMenuBarSizes));
    auto* positionRow = new QHBoxLayout;
    m_positions = segmented(this, positionRow, rawValues(allMenuBarPositions));

    form->addRow(m_labels[0], m_launchAtLogin);
    form->addRow(m_labels[1], m_language);
    form->addRow(m_labels[2], sizeRow);
    form->addRow(m_labels[3], positionRow);
    setFixedWidth(kWidth);
    // Tab goes down the rows.
    setTabOrder(m_launchAtLogin, m_language);
    setTabOrder(m_language, m_sizes->button(0));
    setTabOrder(m_sizes->buttons().constLast(), m_positions->button(0));

    connect(m_launchAtLogin, &QCheckBox::clicked, this, &SettingsView::setLaunchAtLogin);
    connect(m_language, &QComboBox::activated, this,
            [this](int index) { m_languageSetting.setValue(m_language->itemData(index).toString()); });
    connect(m_sizes, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { m_sizeSetting.setValue(button->property("value").toString()); });
    connect(m_positions, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { m_positionSetting.setValue(button->property("value").toString()); });
    // The store's values, whoever changes them; a new language re-localizes the form at once.
    connect(&m_languageSetting, &BoundSetting::valueChanged, this, [this] {
        showStored();
        localize();
    });
    connect(&m_sizeSetting, &BoundSetting::valueChanged, this, &SettingsView::showStored);
    connect(&m_positionSetting, &BoundSetting::valueChanged, this, &SettingsView::showStored);

    showStored();
    localize();
    refreshLaunchAtLogin();
    // A service that asks the user answers later; the toggle shows the answer when it comes.
    m_loginItems.setStatusObserver([this] { refreshLaunchAtLogin(); });
}

SettingsView::~SettingsView()
{
    m_loginItems.setStatusObserver({});
}

void SettingsView::showStored()
{
    {
        const QSignalBlocker blocker(m_language);
        m_language->setCurrentIndex(std::max(0, m_language->findData(m_languageSetting.value())));
    }
    check(m_sizes, m_sizeSetting.value());
    check(m_positions, m_positionSetting.value());
}

void SettingsView::localize()
{
    const Locale locale = localeForLanguage(m_languageSetting.value());
    const auto text = [&](const char* key) { return localizedString(QString::fromUtf8(key), locale); };
    const char* const labels[] = {"ログイン時に起動", "言語", "メニューバーの表示", "メニューバーの位置"};
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        m_labels[i]->setText(text(labels[i]));
    }
    m_launchAtLogin->setAccessibleName(m_labels[0]->text());
    m_language->setAccessibleName(m_labels[1]->text());
    m_language->setItemText(0, localizedString(kSystemKey, locale));
    const char* const sizes[] = {"小", "中", "大"};
    for (int i = 0; i < 3; ++i) {
        m_sizes->button(i)->setText(text(sizes[i]));
        m_sizes->button(i)->setAccessibleName(m_labels[2]->text() + u' ' + m_sizes->button(i)->text());
    }
    const char* const positions[] = {"左端", "⌘ドラッグで移動"};
    for (int i = 0; i < 2; ++i) {
        m_positions->button(i)->setText(text(positions[i]));
        m_positions->button(i)->setAccessibleName(m_labels[3]->text() + u' ' + m_positions->button(i)->text());
    }
    setLayoutDirection(locale.icu().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // Exactly as tall as its rows at its width, whatever the words of this language take.
    layout()->activate();
    const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(kWidth) : layout()->sizeHint().height();
    setFixedHeight(height);
}

void SettingsView::refreshLaunchAtLogin()
{
    m_launchAtLogin->setChecked(m_loginItems.status() == LoginItemStatus::enabled);
}

void SettingsView::setLaunchAtLogin(bool enabled)
{
    // A failure is not reported: the toggle shows what the service says afterwards.
    if (enabled) {
        m_loginItems.registerItem();
    } else {
        m_loginItems.unregisterItem();
    }
    refreshLaunchAtLogin();
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshLaunchAtLogin();
}

} // namespace corvane
