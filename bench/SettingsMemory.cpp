// SPDX-License-Identifier: GPL-3.0-or-later
// What a large settings file costs the program: memory held with it loaded and after it shrinks again, and the
// CPU time of reading one outside edit of it. Each size runs in a fresh process (the heap remembers).
//
//   corvane_settings_memory SECTIONS...    one line per size; "0" is the two-line file alone

#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace corvane;

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

double heapMegabytes()
{
    return double(::mallinfo2().uordblks) / 1e6;
}

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Sections of one key each, as a file grown by hand or by a runaway script would have them.
QByteArray fileWith(int sections, int edit)
{
    QByteArray text = "[General]\nappLanguage=" + QByteArray(edit % 2 == 0 ? "de" : "fr") + "\n";
    for (int i = 0; i < sections; ++i) {
        const QByteArray number = QByteArray::number(i).rightJustified(5, '0');
        text += "[Section" + number + "]\nsetting=value " + number + "\n";
    }
    return text;
}

void replace(const QString& path, const QByteArray& bytes)
{
    QFile file(path + QStringLiteral(".new"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        file.close();
        ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData());
    }
}

// Until the store has read the edit (inotify brings it at once; the deadline only guards a broken run).
bool waitFor(const SettingsStore& store, const QString& language)
{
    QElapsedTimer timer;
    timer.start();
    while (store.string(QStringLiteral("appLanguage")) != language && timer.elapsed() < 10'000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    return store.string(QStringLiteral("appLanguage")) == language;
}

int measure(int sections)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("corvane.conf"));
    replace(path, fileWith(0, 1));
    SettingsStore store(path);
    const double baseline = residentMegabytes();
    const double baselineHeap = heapMegabytes();

    // Only its size is kept: the bytes would count as the store's.
    const qsizetype fileSize = [&] {
        const QByteArray big = fileWith(sections, 0);
        replace(path, big);
        return big.size();
    }();
    ::malloc_trim(0);
    if (!waitFor(store, QStringLiteral("de"))) {
        std::fprintf(stderr, "the store did not read the large file\n");
        return 1;
    }
    const double loaded = residentMegabytes();
    const double loadedHeap = heapMegabytes();

    constexpr int kEdits = 10;
    const double before = cpuSeconds();
    for (int edit = 1; edit <= kEdits; ++edit) {
        replace(path, fileWith(sections, edit));
        if (!waitFor(store, edit % 2 == 0 ? QStringLiteral("de") : QStringLiteral("fr"))) {
            return 1;
        }
    }
    const double perEdit = (cpuSeconds() - before) / kEdits;
    ::malloc_trim(0); // what the test made of the files, not the store's
    const double edited = residentMegabytes();

    replace(path, fileWith(0, 1));
    if (!waitFor(store, QStringLiteral("fr"))) {
        return 1;
    }
    const double shrunk = residentMegabytes();
    std::printf("%7d sections  %6.2f MB file  RSS over baseline: loaded %6.2f MB, after %d edits %6.2f MB, "
                "after shrinking %6.2f MB  heap in use loaded %6.2f MB  CPU per edit %6.1f ms\n",
                sections, double(fileSize) / 1e6, loaded - baseline, kEdits, edited - baseline, shrunk - baseline,
                loadedHeap - baselineHeap, perEdit * 1e3);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList sizes = QCoreApplication::arguments().mid(1);
    if (sizes.size() == 1) {
        return measure(sizes.front().toInt());
    }
    int status = 0;
    for (const QString& size : sizes.isEmpty() ? QStringList{"5000", "10000", "20000"} : sizes) {
        status |= QProcess::execute(QCoreApplication::applicationFilePath(), {size});
    }
    return status;
}
