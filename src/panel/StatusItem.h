#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// How the item shows the label, chosen for what its panel can draw.
enum class PanelRendering
{
    image, // the label as one wide image (waybar, newer GNOME AppIndicator extensions)
    text,  // the label as text beside a square meter icon (GNOME Shell, MATE, Ayatana indicator hosts)
    meter, // a square meter icon alone, the label in its tooltip (KDE Plasma, XFCE, LXQt, the XEmbed tray)
};

// What the item shows.
struct PanelLabel
{
    PanelRendering rendering = PanelRendering::meter;
    // image: the label at 1× and the screen's scale, largest last; text and meter: the meter icon at every
    // size a panel may ask for, largest last.
    std::vector<QImage> images;
    QString text;    // text: the label as one line
    QString guide;   // text: the widest the line can be
    QString toolTip; // the whole label, on every panel
};

// The program's item on the panel: it shows the label image and reports clicks. Whatever the desktop hosts it
// with (a StatusNotifierItem, or an XEmbed tray icon) is hidden behind this.
class StatusItem : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The label, as the rendering it names.
    virtual void setLabel(const PanelLabel& label) = 0;
    // The rendering the panel that hosts the item now draws best, as far as the item can tell.
    [[nodiscard]] virtual PanelRendering hostRendering() const { return PanelRendering::meter; }
    // The size, in logical pixels, at which that panel draws a square icon, where the item knows it.
    [[nodiscard]] virtual std::optional<int> hostIconSize() const { return std::nullopt; }
    // The popup's entries (Settings…, Quit), as titled now: published for automation and accessibility tools.
    virtual void setEntryTitles(const QStringList& titles) { (void)titles; }

signals:
    // A click: where the host says it happened (global coordinates), or nowhere in particular.
    void activated(std::optional<QPoint> at);
    // hostRendering() changed: another panel took over, or the item fell back to the tray.
    void hostRenderingChanged();
    // Entry `index` of the titles given to setEntryTitles was chosen from a menu the panel shows.
    void entryTriggered(int index);
    // The panel handed over a token for bringing a window to the front (xdg-activation, on Wayland), just
    // before the click it belongs to.
    void activationTokenProvided(const QString& token);
};

// Creates status items; "removing" one is destroying it.
class StatusBar
{
public:
    virtual ~StatusBar() = default;
    virtual std::unique_ptr<StatusItem> createStatusItem() = 0;
};

} // namespace corvane
