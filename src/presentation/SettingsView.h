// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/BoundSetting.h"
#include "settings/LoginItemService.h"
#include "settings/Preferences.h"

#include <QWidget>
#include <array>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;

namespace corvane {

class SettingsStore;

// The form's colours when the desktop asks for a scheme the platform's palette doesn't have: a dark one, or the
// style's standard light one.
QPalette schemePalette(bool dark);

// How the panel draws the item, as far as the label's size is concerned: only the label image has one.
enum class LabelDrawing
{
    image, // the label as an image: the size setting applies
    text,  // the label as text, in the panel's own font
    meter, // the meter alone, the figures in its tooltip
};

// The settings form, 380 px wide and as tall as its four rows: launch at login, the interface language, the
// label's size and the item's placement; under the size, where the panel draws no label image, a line that says
// why the size is off; under them all, while changes can't be saved, a line that says so. Every control
// writes its setting at once and follows the store (an edit of the file shows at once); the form itself is in the
// language picked.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    SettingsView(SettingsStore& store, LoginItemService& loginItems, QWidget* parent = nullptr);
    ~SettingsView() override;

    static constexpr int kWidth = 380;

    // Reads the login item's state afresh (each time the form comes on screen).
    void refreshLaunchAtLogin();
    // Turns launch at login on or off, then shows what the service reports, whatever the attempt gave.
    void setLaunchAtLogin(bool enabled);
    // The size row is on for a label image only; otherwise it is off, with a line under it that says why.
    void setLabelDrawing(LabelDrawing drawing);
    [[nodiscard]] LabelDrawing labelDrawing() const { return m_labelDrawing; }

    [[nodiscard]] QCheckBox* launchAtLogin() const { return m_launchAtLogin; }
    [[nodiscard]] QComboBox* language() const { return m_language; }
    [[nodiscard]] QButtonGroup* sizes() const { return m_sizes; }
    [[nodiscard]] QButtonGroup* positions() const { return m_positions; }
    // The line under the rows that says changes can't be saved; hidden while they can.
    [[nodiscard]] QLabel* saveProblem() const { return m_saveProblem; }
    // The line under the size row that says why it is off; hidden while it is on.
    [[nodiscard]] QLabel* sizeNote() const { return m_sizeNote; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void localize();
    void showStored();
    void showSaveProblem();
    void showLabelDrawing();
    void fitHeight();

    SettingsStore& m_store;
    LoginItemService& m_loginItems;
    BoundSetting<QString> m_languageSetting;
    BoundSetting<MenuBarSize> m_sizeSetting;
    BoundSetting<MenuBarPosition> m_positionSetting;
    std::array<QLabel*, 4> m_labels{};
    QCheckBox* m_launchAtLogin;
    QComboBox* m_language;
    QButtonGroup* m_sizes;
    QButtonGroup* m_positions;
    QLabel* m_saveProblem = nullptr;
    QLabel* m_sizeNote = nullptr;
    LabelDrawing m_labelDrawing = LabelDrawing::image;
};

} // namespace corvane
