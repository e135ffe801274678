// SPDX-License-Identifier: GPL-3.0-or-later
#include "GpuProbe.h"

#include "ProbeLog.h"
#include "TextFields.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace corvane::platform {

namespace {

// A busy figure outside 0..100 % (a driver's bug, a misread file) is no reading: shown, it would push the
// load past 100 %.
std::optional<std::int64_t> percentage(std::optional<std::int64_t> value)
{
    // A missing value stays missing, and 0 and 100 pass unchanged, while -1 or 101 become no
    // reading, so any figure that comes out lies in 0..100.
    return value && *value >= 0 && *value <= 100 ? value : std::nullopt;
}

} // namespace

// m_root and m_clients get the same root, so card discovery and the fdinfo client data look under
// one tree; NVML is only loaded on its first query.
GpuProbe::GpuProbe(const std::string& root, std::string nvmlLibrary)
    : m_root(root), m_clients(root), m_nvml(std::move(nvmlLibrary))
{}

// Rebuilds m_cards from the numbered card entries, carrying render history over from matching
// earlier cards, and puts cards whose driver gives no load figure into m_skipped.
void GpuProbe::discoverCards()
{
    // The countdown is reset before anything else, so the next scheduled rescan comes
    // kReadsPerCardScan reads later even when this scan finds nothing or the directory can't be
    // listed.
    m_readsUntilCardScan = kReadsPerCardScan;
    std::vector<Card> found;
    m_skipped.clear();
    std::error_code error;
    const std::filesystem::path drmDir = underRoot(m_root, "/sys/class/drm");
    // With the error_code overloads a missing or unreadable drm directory ends the loop instead of
    // throwing, and m_cards then becomes empty.
    for (std::filesystem::directory_iterator it(drmDir, error), end; !error && it != end; it.increment(error)) {
        if (!isNumbered(it->path().filename().native(), "card")) {
            continue;
        }
        const std::string device = it->path().native() + "/device";
        PolledFile uevent(device + "/uevent");
        if (!uevent.read(m_buffer)) {
            qCDebug(lcProbes) << "GPU" << it->path().c_str() << "skipped: its device/uevent can't be read";
            continue;
        }
        // driverName is a view of the uevent text, so it is compared and copied before m_buffer is
        // reused for runtime_status below.
        const std::string_view driverName = ueventValue(m_buffer.contents(), "DRIVER");
        Card card;
        // Only amdgpu gets a busy-percent file; Intel cards get their figure from fdinfo and
        // NVIDIA cards from NVML, both in read.
        if (driverName == "amdgpu") {
            card.driver = Driver::amdgpu;
            card.busyPercent.emplace(device + "/gpu_busy_percent");
        } else if (driverName == "i915" || driverName == "xe") {
            card.driver = Driver::intel;
        } else if (driverName == "nvidia") {
            card.driver = Driver::nvidia;
        } else {
            // A display-only or virtual GPU without load figures.
            m_skipped.push_back({it->path().filename().native(), std::string(driverName),
                                 std::string(ueventValue(m_buffer.contents(), "PCI_SLOT_NAME"))});
            qCDebug(lcProbes) << "GPU" << it->path().c_str() << "skipped: driver" << std::string(driverName).c_str()
                              << "gives no load figure";
            continue;
        }
        card.name = it->path().filename().native();
        card.pciAddress = std::string(ueventValue(m_buffer.contents(), "PCI_SLOT_NAME"));
        PolledFile status(device + "/power/runtime_status");
        // A card without a readable runtime_status keeps runtimeStatus empty, so read treats it as
        // always awake and never as gone.
        if (status.read(m_buffer)) {
            card.runtimeStatus = std::move(status);
        }
        // Keep what is known of a card that was there before, so its render figure goes on without a gap.
        const auto previous = std::ranges::find(m_cards, card.pciAddress, &Card::pciAddress);
        // An empty PCI address would match any other card that lacks one, so history is carried
        // over only for a non-empty address with the same driver class.
        if (previous != m_cards.end() && previous->driver == card.driver && !card.pciAddress.empty()) {
            card.lastClients = std::move(previous->lastClients);
            card.lastReading = previous->lastReading;
        }
        found.push_back(std::move(card));
    }
    // Replacing the whole list drops cards that are gone, along with their history; m_awake is
    // rebuilt in read after any rescan, so it never holds pointers into the old list.
    m_cards = std::move(found);
}

std::vector<GpuProbe::CardDescription> GpuProbe::describe()
{
    discoverCards();
    std::vector<CardDescription> cards;
    for (auto& card : m_cards) {
        CardDescription description{card.name, {}, card.pciAddress, false, {}};
        // A card whose runtime_status can't be read is described as awake.
        if (card.runtimeStatus && card.runtimeStatus->read(m_buffer)) {
            description.asleep = isRuntimeAsleep(firstLine(m_buffer.contents()));
        }
        switch (card.driver) {
        case Driver::amdgpu:
            description.driver = "amdgpu";
            description.figure = "device busy from gpu_busy_percent";
            if (description.asleep) {
                break; // reading it would wake the GPU
            }
            if (card.busyPercent && card.busyPercent->read(m_buffer)) {
                // The busy file's first line is shown as the kernel wrote it, without the 0..100
                // check that read applies.
                description.figure += " (now " + std::string(firstLine(m_buffer.contents())) + "%)";
            } else {
                description.figure += ", which can't be read";
            }
            description.figure += "; render engine from the fdinfo of your processes";
            break;
        case Driver::intel:
            description.driver = "i915/xe";
            description.figure = "render engine's share of time, from the fdinfo of your processes (no overall figure)";
            break;
        case Driver::nvidia:
            description.driver = "nvidia";
            if (description.asleep) {
                description.figure = "overall load from NVML (libnvidia-ml.so.1) when awake";
            } else if (const auto load = m_nvml.utilization(card.pciAddress)) {
                description.figure = "overall load from NVML (now " + std::to_string(*load) + "%)";
            } else {
                description.figure = "none: NVML (libnvidia-ml.so.1) is missing or doesn't know this GPU";
            }
            break;
        }
        // The sleep note goes in front of each driver's text; for amdgpu, the early break leaves
        // out the busy reading, so the sleeping GPU is not touched.
        if (description.asleep) {
            description.figure = "asleep (runtime-suspended): nothing until it wakes; then " + description.figure;
        }
        cards.push_back(std::move(description));
    }
    // Skipped cards are always described as awake, because their runtime_status is never read.
    for (const Skipped& skipped : m_skipped) {
        cards.push_back({skipped.name, skipped.driver, skipped.pciAddress, false,
                         "none: the " + skipped.driver + " driver gives no load figure on Linux"});
    }
    // Names sort as strings, so card10 comes before card2.
    std::ranges::sort(cards, {}, &CardDescription::name);
    return cards;
}

GPUBreakdown GpuProbe::read(std::chrono::nanoseconds now)
{
    // A scan sets the countdown to 15 and this decrement brings it to 14; fourteen more reads
    // bring it to 0, and the sixteenth read rescans, so a rescan comes every 15 reads.
    if (m_readsUntilCardScan <= 0) {
        discoverCards();
    }
    --m_readsUntilCardScan;
    m_awake.clear();
    m_awakeRenderDevices.clear();
    for (auto& card : m_cards) {
        if (card.runtimeStatus) {
            if (!card.runtimeStatus->read(m_buffer)) {
                // Forcing 0 instead of rescanning here keeps m_cards unchanged while this loop
                // walks it; the rescan happens at the start of the next read.
                m_readsUntilCardScan = 0; // the card is gone (unplugged, driver unloaded): list them again
                continue;
            }
            if (isRuntimeAsleep(firstLine(m_buffer.contents()))) {
                // With its history dropped, the first reading after waking has no earlier
                // counters, so the card gets no render figure for that interval instead of one
                // averaged over the sleep.
                card.lastClients.clear();
                card.lastReading.reset();
                continue;
            }
        }
        m_awake.push_back(&card);
        if (card.driver != Driver::nvidia) {
            // These are views of each card's pciAddress string; they stay valid because m_cards is
            // not rebuilt until the next read begins.
            m_awakeRenderDevices.push_back(card.pciAddress);
        }
    }
    if (!m_awakeRenderDevices.empty()) {
        m_clients.refresh(m_awakeRenderDevices);
    }

    m_reports.clear();
    for (Card* card : m_awake) {
        AcceleratorReport report;
        switch (card->driver) {
        case Driver::amdgpu:
            // If the busy file can't be read, device stays absent, but renderer is still computed
            // so the render history keeps moving.
            if (card->busyPercent && card->busyPercent->read(m_buffer)) {
                report.device = percentage(parseInteger(m_buffer.contents()));
            }
            report.renderer = rendererPercent(*card, now);
            break;
        case Driver::intel:
            // The render engine's share is the load Intel's drivers expose.
            report.renderer = rendererPercent(*card, now);
            // Intel's device figure copies the render share, so on a first reading both are
            // absent.
            report.device = report.renderer;
            break;
        case Driver::nvidia:
            // A card without a PCI address can't be looked up in NVML; percentage also drops an
            // NVML value outside 0..100.
            if (!card->pciAddress.empty()) {
                report.device = percentage(m_nvml.utilization(card->pciAddress));
            }
            break;
        }
        m_reports.push_back(report);
    }
    return combineAccelerators(m_reports);
}

// The share is the busy time each client gained since the last reading, divided by the interval or
// by the growth of the client's own total, summed and clamped to 100 %. Each call replaces the
// card's history, so calling it twice in one read would measure an interval of almost nothing.
std::optional<std::int64_t> GpuProbe::rendererPercent(Card& card, std::chrono::nanoseconds now)
{
    m_current.clear();
    for (const auto& client : m_clients.clients()) {
        if (client.pdev == card.pciAddress) {
            m_current.push_back({client.id, client.counter, client.busy, client.total, client.capacity});
        }
    }
    // fds that share a client id (dup'ed, inherited or passed on) are one client: count it once.
    std::ranges::sort(m_current, [](const ClientCounter& a, const ClientCounter& b) {
        // Putting the largest busy value first within each id makes unique keep the highest
        // counter. For example, two fds of client 7 with busy 500 and 300 become one entry with
        // 500.
        return a.id != b.id ? a.id < b.id : a.busy > b.busy;
    });
    // std::unique rather than std::ranges::unique, which clang 14 can't compile against libstdc++ 12.
    const auto duplicates = std::unique(m_current.begin(), m_current.end(),
                                        [](const ClientCounter& a, const ClientCounter& b) { return a.id == b.id; });
    m_current.erase(duplicates, m_current.end());

    std::optional<std::int64_t> percent;
    // There is no figure on a first reading or when the clock didn't move forward, so elapsed is
    // never zero.
    if (card.lastReading && now > *card.lastReading) {
        const double elapsed = static_cast<double>((now - *card.lastReading).count());
        double share = 0.0;
        auto last = card.lastClients.begin();
        for (const auto& client : m_current) {
            // Both lists are sorted by id, so each search starts from the last match and
            // lastClients is walked once; once it runs out, no later id can match.
            last = std::lower_bound(last, card.lastClients.end(), client.id,
                                    [](const ClientCounter& c, std::uint64_t id) { return c.id < id; });
            if (last == card.lastClients.end()) {
                break;
            }
            // A client new in this interval has no earlier counter to compare with; a counter that went
            // backwards (driver reset) counts as idle.
            if (last->id != client.id || client.busy < last->busy || client.counter != last->counter) {
                continue;
            }
            const auto busy = static_cast<double>(client.busy - last->busy);
            if (client.counter == DrmClients::Counter::nanoseconds) {
                // 40 ms busy over a 100 ms interval with capacity 2 adds 0.2.
                share += busy / (elapsed * static_cast<double>(client.capacity));
            } else if (client.total > last->total) {
                // Other counters come with their own total and count only when that total grew:
                // busy up 30 while the total rose by 120 adds 0.25.
                share += busy / static_cast<double>(client.total - last->total);
            }
        }
        // Several clients can add up to more than 1, so the sum is clamped before rounding; 0.456
        // becomes 46.
        percent = std::llround(std::clamp(share, 0.0, 1.0) * 100.0);
    }
    // The swap hands the old history to m_current, which is cleared and reused on the next call;
    // the stored counters stay sorted by id for the merge above.
    card.lastClients.swap(m_current);
    card.lastReading = now;
    return percent;
}

} // namespace corvane::platform
