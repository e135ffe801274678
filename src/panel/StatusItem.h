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

// The program's item on the panel: it shows the label image and reports clicks. Whatever the desktop hosts it
// with (a StatusNotifierItem, or an XEmbed tray icon) is hidden behind this.
class StatusItem : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The label: the same image at one or more scales (1× and the screen's), largest last, and as text (the
    // tooltip).
    virtual void setLabel(const std::vector<QImage>& images, const QString& toolTip) = 0;
    // The popup's entries (Settings…, Quit), as titled now: published for automation and accessibility tools.
    virtual void setEntryTitles(const QStringList& titles) { (void)titles; }

signals:
    // A click: where the host says it happened (global coordinates), or nowhere in particular.
    void activated(std::optional<QPoint> at);
};

// Creates status items; "removing" one is destroying it.
class StatusBar
{
public:
    virtual ~StatusBar() = default;
    virtual std::unique_ptr<StatusItem> createStatusItem() = 0;
};

} // namespace corvane
