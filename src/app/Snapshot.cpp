// SPDX-License-Identifier: GPL-3.0-or-later
#include "Snapshot.h"

#include "model/MemoryMonitor.h"
#include "presentation/ContentView.h"
#include "presentation/PopupRoot.h"
#include "presentation/StatusImage.h"
#include "presentation/StatusMeter.h"
#include "settings/Catalog.h"
#include "settings/Preferences.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLayout>
#include <QSaveFile>
#include <array>

namespace corvane {

namespace {

// The device pixel ratio used for every PNG written here. For example, a popup whose size hint is
// 300×200 becomes a 600×400 image.
constexpr double kScale = 2.0;

// A missing reading becomes JSON null, so its key stays present in readings.json.
QJsonValue optionalNumber(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed write
// leaves any earlier file as it was. A short write also counts as failure.
bool writeFile(const QString& path, const QByteArray& data, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        error = QStringLiteral("can't write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// A null image is rejected before any file is opened. The error reason prefers the writer's
// message when the writer set one, otherwise the file's.
bool writeImage(const QString& path, const QImage& image, QString& error)
{
    if (image.isNull()) {
        error = QStringLiteral("nothing was drawn for %1").arg(path);
        return false;
    }
    QSaveFile file(path);
    QImageWriter writer(&file, "png");
    if (!file.open(QIODevice::WriteOnly) || !writer.write(image) || !file.commit()) {
        const QString reason = writer.error() != QImageWriter::UnknownError ? writer.errorString() : file.errorString();
        error = QStringLiteral("can't write %1: %2").arg(path, reason);
        return false;
    }
    return true;
}

} // namespace

// Byte counts are stored as qint64. The label object is built at the stored menu bar size, while
// writeSnapshot draws images at all three sizes.
QJsonObject readingsJson(const MemoryMonitor& monitor, const SettingsStore& settings)
{
    const MemoryStats& stats = monitor.stats();
    QJsonArray cores;
    // One number per core, in the order coreUsage() gives them.
    for (const double core : monitor.coreUsage()) {
        cores.append(core);
    }
    const GPUBreakdown& gpu = monitor.gpuBreakdown();
    const auto thermal = monitor.thermalState();
    const auto& hottest = monitor.hottestSensor();
    const Locale locale = interfaceLocale(settings);
    const MenuBarContent content = makeMenuBarContent(monitor, setting::menuBarSize.read(settings), locale);
    return QJsonObject{
        {QStringLiteral("memory"),
         QJsonObject{
             {QStringLiteral("total"), static_cast<qint64>(stats.total)},
             {QStringLiteral("free"), static_cast<qint64>(stats.free)},
             {QStringLiteral("active"), static_cast<qint64>(stats.active)},
             {QStringLiteral("inactive"), static_cast<qint64>(stats.inactive)},
             {QStringLiteral("wired"), static_cast<qint64>(stats.wired)},
             {QStringLiteral("compressed"), static_cast<qint64>(stats.compressed)},
             {QStringLiteral("usedMemory"), static_cast<qint64>(stats.usedMemory())},
         }},
        {QStringLiteral("cpuUsage"), monitor.cpuUsage()},
        {QStringLiteral("coreUsage"), cores},
        {QStringLiteral("gpuUsage"), optionalNumber(monitor.gpuUsage())},
        {QStringLiteral("gpuBreakdown"),
         QJsonObject{
             {QStringLiteral("device"), optionalNumber(gpu.device)},
             {QStringLiteral("renderer"), optionalNumber(gpu.renderer)},
             {QStringLiteral("tiler"), optionalNumber(gpu.tiler)},
         }},
        {QStringLiteral("thermalState"), thermal ? QJsonValue(static_cast<int>(*thermal)) : QJsonValue()},
        {QStringLiteral("hottestSensor"),
         hottest ? QJsonValue(QJsonObject{{QStringLiteral("milliCelsius"), static_cast<qint64>(hottest->milliCelsius)},
                                          {QStringLiteral("name"), hottest->name}})
                 : QJsonValue()},
        {QStringLiteral("historyLength"), static_cast<qint64>(monitor.history().size())},
        {QStringLiteral("label"),
         QJsonObject{
             {QStringLiteral("used"), content.used},
             {QStringLiteral("cpu"), content.cpu},
             {QStringLiteral("gpu"), content.gpu},
             {QStringLiteral("thermal"), localizedString(content.thermal, locale)},
             {QStringLiteral("toolTip"), statusLabelToolTip(content)},
             {QStringLiteral("text"), statusLabelText(content).label},
         }},
        {QStringLiteral("interfaceLocale"), locale.identifier()},
    };
}

// mkpath also succeeds when the folder already exists. The isDir and isWritable checks then catch
// a folder the process can't write into.
bool prepareSnapshotFolder(const QString& folder, QString& error)
{
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("can't create the folder %1").arg(folder);
        return false;
    }
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable()) {
        error = QStringLiteral("can't write into the folder %1").arg(folder);
        return false;
    }
    return true;
}

bool writeSnapshot(const MemoryMonitor& monitor, SettingsStore& settings, const QString& folder, QString& error)
{
    // Nothing is drawn when the folder can't be used.
    if (!prepareSnapshotFolder(folder, error)) {
        return false;
    }
    const QDir dir(folder);
    const Locale locale = interfaceLocale(settings);
    // One label image per menu bar size, all drawn in black with the default font and no outline.
    const std::array<std::pair<const char*, MenuBarSize>, 3> sizes{{
        {"label-small.png", MenuBarSize::small},
        {"label-medium.png", MenuBarSize::medium},
        {"label-large.png", MenuBarSize::large},
    }};
    for (const auto& [name, size] : sizes) {
        // Stops at the first failure. Files written before it stay in the folder.
        if (!writeImage(dir.filePath(QString::fromLatin1(name)),
                        renderStatusImage(monitor, locale, size,
                                          {.scale = kScale, .color = Qt::black, .font = {}, .outline = {}}),
                        error)) {
            return false;
        }
    }

    // The meter that panels drawing only a square icon show, at 64 px.
    if (!writeImage(dir.filePath(QStringLiteral("meter.png")),
                    renderStatusMeter(makeMenuBarContent(monitor, MenuBarSize::medium).meter, 64, kScale), error)) {
        return false;
    }

    // A popup built just for this snapshot, not the one the panel shows.
    PopupRoot popup(monitor, settings);
    popup.content()->refresh(); // never shown: filled in by hand
    // The layout is activated before sizeHint is read, so the hint reflects the contents refresh()
    // just filled in.
    popup.layout()->activate();
    popup.resize(popup.sizeHint());
    // The image is sized in physical pixels. The device pixel ratio lets render() draw in the
    // popup's logical coordinates.
    QImage image(popup.size() * kScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    // Cleared to transparent so areas the popup doesn't paint don't keep uninitialised pixels.
    image.fill(Qt::transparent);
    popup.render(&image);
    if (!writeImage(dir.filePath(QStringLiteral("popup.png")), image, error)) {
        return false;
    }

    // readings.json is written last, so it is only written after every image has been written.
    const QJsonDocument readings(readingsJson(monitor, settings));
    return writeFile(dir.filePath(QStringLiteral("readings.json")), readings.toJson(QJsonDocument::Indented), error);
}

} // namespace corvane
