// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsWindow.h"

#include "desktop/WindowActivation.h"
#include "presentation/SettingsView.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace corvane {

SettingsWindow::SettingsWindow(SettingsStore& store, LoginItemService& loginItems)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_store(store), m_loginItems(loginItems)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // not resizable: as large as the form
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { hide(); });
}

void SettingsWindow::open(const QString& title, const QString& activationToken)
{
    // (Never called from inside the form: the popup and the panel's menu open the window.)
    delete m_form;
    m_form = new SettingsView(m_store, m_loginItems, this);
    m_form->setLabelDrawing(m_labelDrawing);
    layout()->addWidget(m_form);
    setWindowTitle(title);
    ensurePolished(); // the style's margins, before the size is taken
    layout()->activate();
    adjustSize();
    if (m_openings++ == 0) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
    }
    show();
    // A click on the panel gives the program no focus of its own.
    bringToFront(this, activationToken);
    // The keyboard starts at the first row.
    m_form->launchAtLogin()->setFocus(Qt::ActiveWindowFocusReason);
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    // Hidden, not closed: QWidget::close() would destroy the native window, and the next opening would make a
    // new one, which window managers place and track as a stranger.
    event->ignore();
    hide();
}

void SettingsWindow::setLabelDrawing(LabelDrawing drawing)
{
    m_labelDrawing = drawing;
    if (m_form) {
        m_form->setLabelDrawing(drawing);
    }
}

void SettingsWindow::setColorScheme(ColorScheme scheme)
{
    m_scheme = scheme;
    applyColorScheme();
}

void SettingsWindow::applyColorScheme()
{
    // The platform's palette when it already is what the desktop asks for (KDE's colours, say), else ours.
    const QPalette platform = QApplication::palette();
    const bool platformDark = platform.color(QPalette::Window).lightness() < 128;
    const bool dark = m_scheme == ColorScheme::noPreference ? platformDark : m_scheme == ColorScheme::dark;
    m_applying = true;
    setPalette(dark == platformDark ? platform : schemePalette(dark));
    m_applying = false;
}

void SettingsWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new desktop theme: decide again.
    if (event->type() == QEvent::ApplicationPaletteChange && !m_applying) {
        applyColorScheme();
    }
}

} // namespace corvane
