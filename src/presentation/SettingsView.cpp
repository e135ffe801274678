// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsView.h"

#include "settings/Catalog.h"
#include "settings/Preferences.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <array>

namespace corvane {

namespace {

const QString kSystemKey = QStringLiteral("システムの言語");

// One segment of a segmented control: the row of segments draws as one rounded box with dividers, the picked
// one filled with the highlight colour. Drawn from the palette, so it follows a light or a dark one.
class SegmentButton final : public QPushButton
{
public:
    enum class Place
    {
        first,
        middle,
        last,
    };

    SegmentButton(Place place, QWidget* parent) : QPushButton(parent), m_place(place) {}

    [[nodiscard]] QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 2 * kPadding, std::max(kMinimumHeight, metrics.height() + 10)};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette& colours = palette();
        // Which ends are round, as the row shows it: in a right-to-left row the first segment is on the right.
        const bool roundLeft = m_place == (isRightToLeft() ? Place::last : Place::first);
        const bool roundRight = m_place == (isRightToLeft() ? Place::first : Place::last);
        // The whole box's outline, reaching past the sides that join a neighbour, clipped to this segment.
        QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        box.adjust(roundLeft ? 0 : -2 * kRadius, 0, roundRight ? 0 : 2 * kRadius, 0);
        QPainterPath shape;
        shape.addRoundedRect(box, kRadius, kRadius);

        const bool picked = isChecked();
        QColor fill = picked ? colours.color(QPalette::Highlight) : colours.color(QPalette::Button);
        if (!picked && underMouse() && isEnabled()) {
            fill = mixed(fill, colours.color(QPalette::Highlight), 0.15F);
        }
        if (isDown()) {
            fill = mixed(fill, colours.color(QPalette::ButtonText), 0.15F);
        }
        const QColor edge = mixed(colours.color(QPalette::Window), colours.color(QPalette::WindowText), 0.35F);
        painter.fillPath(shape, fill);
        painter.setPen(QPen(edge, 1));
        painter.drawPath(shape);
        // The divider on the side that joins the previous segment.
        if (!roundLeft) {
            painter.drawLine(QPointF(0.5, 0.5), QPointF(0.5, height() - 0.5));
        }
        if (hasFocus()) {
            const QColor ring = picked ? colours.color(QPalette::HighlightedText) : colours.color(QPalette::Highlight);
            painter.setPen(QPen(ring, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), kRadius - 2, kRadius - 2);
        }
        painter.setPen(colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                     picked ? QPalette::HighlightedText : QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QPushButton::focusInEvent(event);
        // Tab stops once per control, and there on the picked segment, as in a group of radio buttons.
        const bool byTab = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QAbstractButton* picked = group() ? group()->checkedButton() : nullptr;
        if (byTab && picked && picked != this) {
            picked->setFocus(event->reason());
        }
    }
    void enterEvent(QEnterEvent* event) override
    {
        QPushButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QPushButton::leaveEvent(event);
        update();
    }

private:
    static constexpr int kPadding = 10;
    static constexpr int kMinimumHeight = 26;
    static constexpr qreal kRadius = 5;

    static QColor mixed(const QColor& from, const QColor& to, float amount)
    {
        return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                                from.greenF() + (to.greenF() - from.greenF()) * amount,
                                from.blueF() + (to.blueF() - from.blueF()) * amount);
    }

    Place m_place;
};

// The launch-at-login toggle. It has no text of its own (the row's label says what it is), and most styles draw
// the keyboard focus around a check box's text: this one draws it around the box.
class LoginToggle final : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QCheckBox::paintEvent(event);
        if (!hasFocus()) {
            return;
        }
        QStyleOptionButton option;
        initStyleOption(&option);
        const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRoundedRect(QRectF(box).adjusted(-1.5, -1.5, 1.5, 1.5), 3, 3);
    }
};

// One button per case, side by side with no gap, checkable and exclusive: a segmented control. Tab reaches
// the row; the arrow keys move the pick inside it. Button i is case i; its "value" property is the case's text
// in the settings file, for tools that read the form.
QButtonGroup* segmented(QWidget* parent, QHBoxLayout* row, const QStringList& values)
{
    auto* group = new QButtonGroup(parent);
    group->setExclusive(true);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < values.size(); ++i) {
        const auto place = i == 0                   ? SegmentButton::Place::first
                           : i == values.size() - 1 ? SegmentButton::Place::last
                                                    : SegmentButton::Place::middle;
        auto* button = new SegmentButton(place, parent);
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

// Checks the segment of `value`, one of `cases` in the order of the segments.
template <typename T, std::size_t N> void check(QButtonGroup* group, const std::array<T, N>& cases, T value)
{
    const auto* const at = std::find(cases.begin(), cases.end(), value);
    if (QAbstractButton* button = group->button(static_cast<int>(at - cases.begin()))) {
        const QSignalBlocker blocker(group);
        button->setChecked(true);
    }
}

} // namespace

QPalette schemePalette(bool dark)
{
    if (!dark) {
        return QApplication::style()->standardPalette();
    }
    // Text on every background here has a contrast of at least 7:1, the highlight's of 4.5:1.
    QPalette colours;
    const QColor text(0xe8, 0xe8, 0xe8);
    const QColor dimmed(0x80, 0x80, 0x80);
    colours.setColor(QPalette::Window, QColor(0x33, 0x33, 0x33));
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(QPalette::Base, QColor(0x1c, 0x1c, 0x1c));
    colours.setColor(QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a));
    colours.setColor(QPalette::ToolTipBase, QColor(0x33, 0x33, 0x33));
    colours.setColor(QPalette::ToolTipText, text);
    colours.setColor(QPalette::PlaceholderText, dimmed);
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::Button, QColor(0x42, 0x42, 0x42));
    colours.setColor(QPalette::ButtonText, text);
    colours.setColor(QPalette::BrightText, Qt::white);
    colours.setColor(QPalette::Light, QColor(0x55, 0x55, 0x55));
    colours.setColor(QPalette::Midlight, QColor(0x46, 0x46, 0x46));
    colours.setColor(QPalette::Mid, QColor(0x24, 0x24, 0x24));
    colours.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
    colours.setColor(QPalette::Shadow, Qt::black);
    colours.setColor(QPalette::Highlight, QColor(0x2a, 0x6a, 0xc0));
    colours.setColor(QPalette::HighlightedText, Qt::white);
    colours.setColor(QPalette::Link, QColor(0x7a, 0xb4, 0xff));
    colours.setColor(QPalette::LinkVisited, QColor(0xb4, 0x9a, 0xff));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        colours.setColor(QPalette::Disabled, role, dimmed);
    }
    colours.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x4a, 0x4a, 0x4a));
    return colours;
}

SettingsView::SettingsView(SettingsStore& store, LoginItemService& loginItems, QWidget* parent)
    : QWidget(parent), m_store(store), m_loginItems(loginItems), m_languageSetting(store, setting::appLanguage, this),
      m_sizeSetting(store, setting::menuBarSize, this), m_positionSetting(store, setting::menuBarPosition, this),
      m_launchAtLogin(new LoginToggle(this)), m_language(new QComboBox(this))
{
    auto* form = new QFormLayout(this);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // A language whose words don't fit beside their label puts the control under it.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    for (auto& label : m_labels) {
        label = new QLabel(this);
    }
    m_saveProblem = new QLabel(this);
    m_sizeNote = new QLabel(this);

    m_language->addItem(QString(), systemLanguage);
    m_language->insertSeparator(1);
    for (const LanguageChoice& choice : languageChoices) {
        m_language->addItem(QString::fromUtf8(choice.name), QString::fromLatin1(choice.id));
    }

    auto* sizeRow = new QHBoxLayout;
    m_sizes = segmented(this, sizeRow, rawValues(allMenuBarSizes));
    auto* positionRow = new QHBoxLayout;
    m_positions = segmented(this, positionRow, rawValues(allMenuBarPositions));

    // Screen readers name a control by the label whose buddy it is.
    m_labels[0]->setBuddy(m_launchAtLogin);
    m_labels[1]->setBuddy(m_language);
    form->addRow(m_labels[0], m_launchAtLogin);
    form->addRow(m_labels[1], m_language);
    form->addRow(m_labels[2], sizeRow);
    form->addRow(nullptr, m_sizeNote); // under the segments, in the controls' column
    form->addRow(m_labels[3], positionRow);
    form->addRow(m_saveProblem);
    m_saveProblem->setWordWrap(true);
    m_saveProblem->setToolTip(m_store.saveProblem());
    m_saveProblem->setVisible(!m_store.saveProblem().isEmpty());
    m_sizeNote->setWordWrap(true);
    m_sizeNote->setForegroundRole(QPalette::PlaceholderText); // dimmed, like the segments it explains
    m_sizeNote->setVisible(false);
    setFixedWidth(kWidth);
    // Tab goes down the rows.
    setTabOrder(m_launchAtLogin, m_language);
    setTabOrder(m_language, m_sizes->button(0));
    setTabOrder(m_sizes->buttons().constLast(), m_positions->button(0));

    connect(m_launchAtLogin, &QCheckBox::clicked, this, &SettingsView::setLaunchAtLogin);
    connect(m_language, &QComboBox::activated, this,
            [this](int index) { m_languageSetting.setValue(m_language->itemData(index).toString()); });
    connect(m_sizes, &QButtonGroup::idClicked, this,
            [this](int id) { m_sizeSetting.setValue(allMenuBarSizes.at(id)); });
    connect(m_positions, &QButtonGroup::idClicked, this,
            [this](int id) { m_positionSetting.setValue(allMenuBarPositions.at(id)); });
    // The store's values, whoever changes them; a new language re-localizes the form at once.
    connect(&m_languageSetting, &SettingBinding::valueChanged, this, [this] {
        showStored();
        localize();
    });
    connect(&m_sizeSetting, &SettingBinding::valueChanged, this, &SettingsView::showStored);
    connect(&m_positionSetting, &SettingBinding::valueChanged, this, &SettingsView::showStored);
    connect(&m_store, &SettingsStore::saveProblemChanged, this, &SettingsView::showSaveProblem);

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
        // A language stored by hand ("de-AT") shows as the entry it is matched to; it stays stored as it is until
        // the user picks one.
        const QSignalBlocker blocker(m_language);
        m_language->setCurrentIndex(std::max(0, m_language->findData(languageChoiceFor(m_languageSetting.value()))));
    }
    check(m_sizes, allMenuBarSizes, m_sizeSetting.value());
    check(m_positions, allMenuBarPositions, m_positionSetting.value());
}

void SettingsView::showSaveProblem()
{
    // The system's reason goes in the tooltip; the line itself is in the form's language.
    m_saveProblem->setToolTip(m_store.saveProblem());
    m_saveProblem->setVisible(!m_store.saveProblem().isEmpty());
    localize(); // as tall as its rows again
}

void SettingsView::setLabelDrawing(LabelDrawing drawing)
{
    if (drawing == m_labelDrawing) {
        return;
    }
    m_labelDrawing = drawing;
    showLabelDrawing();
}

void SettingsView::showLabelDrawing()
{
    const Locale locale = localeForLanguage(m_languageSetting.value());
    QString note;
    switch (m_labelDrawing) {
    case LabelDrawing::image:
        break;
    case LabelDrawing::text:
        note = localizedString(
            QStringLiteral("このパネルはラベルを独自のフォントで表示するため、ここではサイズを変更できません。"),
            locale);
        break;
    case LabelDrawing::meter:
        note = localizedString(
            QStringLiteral(
                "このパネルはラベルの代わりに小さなメーターを表示します。数値はツールチップで確認できます。"),
            locale);
        break;
    }
    // The size is kept as it is: it applies again once a panel that shows the label image takes the item.
    const bool applies = note.isEmpty();
    m_labels[2]->setEnabled(applies);
    for (QAbstractButton* button : m_sizes->buttons()) {
        button->setEnabled(applies);
        button->setAccessibleDescription(note);
    }
    m_sizeNote->setText(note);
    m_sizeNote->setVisible(!applies);
    fitHeight();
}

void SettingsView::fitHeight()
{
    // Exactly as tall as its rows at its width, whatever the words of this language take.
    layout()->activate();
    const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(kWidth) : layout()->sizeHint().height();
    setFixedHeight(height);
}

void SettingsView::localize()
{
    const Locale locale = localeForLanguage(m_languageSetting.value());
    const auto text = [&](const char* key) { return localizedString(QString::fromUtf8(key), locale); };
    const std::array labels{"ログイン時に起動", "言語", "メニューバーの表示", "メニューバーの位置"};
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        m_labels[i]->setText(text(labels[i]));
    }
    m_launchAtLogin->setAccessibleName(m_labels[0]->text());
    m_language->setAccessibleName(m_labels[1]->text());
    m_language->setItemText(0, localizedString(kSystemKey, locale));
    const std::array sizes{"小", "中", "大"};
    for (int i = 0; i < 3; ++i) {
        m_sizes->button(i)->setText(text(sizes[i]));
        m_sizes->button(i)->setAccessibleName(m_labels[2]->text() + u' ' + m_sizes->button(i)->text());
    }
    const std::array positions{"左端", "⌘ドラッグで移動"};
    for (int i = 0; i < 2; ++i) {
        m_positions->button(i)->setText(text(positions[i]));
        m_positions->button(i)->setAccessibleName(m_labels[3]->text() + u' ' + m_positions->button(i)->text());
    }
    m_saveProblem->setText(text("設定を保存できません。変更は終了するまで有効です。"));
    setLayoutDirection(locale.icu().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    showLabelDrawing(); // its line in the new language, and the height for it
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
