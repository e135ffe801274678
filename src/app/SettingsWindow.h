// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop/ColorSchemePortal.h"
#include "presentation/SettingsView.h"

#include <QPointer>
#include <QWidget>

namespace corvane {

class LoginItemService;
class SettingsStore;

// The settings window: one for the whole run, made at the first opening and centred then only. Each opening
// puts a fresh form into it, titles it and brings it to the front with the keyboard focus. Its close button
// (and Esc) only hide it.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    SettingsWindow(SettingsStore& store, LoginItemService& loginItems);

    // A fresh form, titled `title`, to the front (with the panel's `activationToken` on Wayland, if any).
    void open(const QString& title, const QString& activationToken = {});
    // The desktop's light or dark preference; with none, the platform's palette as it is.
    void setColorScheme(ColorScheme scheme);
    // How the panel draws the item now, for the form's size row: this form's and every later one's.
    void setLabelDrawing(LabelDrawing drawing);
    [[nodiscard]] SettingsView* form() const { return m_form; }
    [[nodiscard]] int openings() const { return m_openings; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void applyColorScheme();

    SettingsStore& m_store;
    LoginItemService& m_loginItems;
    QPointer<SettingsView> m_form;
    int m_openings = 0;
    ColorScheme m_scheme = ColorScheme::noPreference;
    LabelDrawing m_labelDrawing = LabelDrawing::image;
    bool m_applying = false;
};

} // namespace corvane
