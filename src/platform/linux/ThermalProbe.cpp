// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThermalProbe.h"

#include "ProbeLog.h"
#include "TextFields.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

namespace corvane::platform {

namespace {

constexpr std::int64_t kCriticalMargin = 5000; // m°C under the critical limit
constexpr std::int64_t kFairMargin = 10000;    // m°C under the serious limit

// Firmware often leaves unused limits at 0 or below; such a limit would make every reading look hot.
std::optional<std::int64_t> usableLimit(std::optional<std::int64_t> value)
{
    // A limit of 0 or any negative value becomes absent, so that limit takes no part in levelFor.
    return value && *value > 0 ? value : std::nullopt;
}

// When several trip points feed one limit, the lowest one governs. For example, critical 105000
// and hot 95000 give 95000. An absent value leaves the limit as it was.
void takeLowest(std::optional<std::int64_t>& limit, std::optional<std::int64_t> value)
{
    if (value) {
        limit = limit ? std::min(*limit, *value) : *value;
    }
}

// Entries named prefix plus digits, sorted as paths so the order holds from one scan to the next.
// The sort puts "thermal_zone10" before "thermal_zone2". A missing or unreadable directory ends
// the loop through the error code and yields what was found so far, without throwing.
std::vector<std::filesystem::path> numberedEntries(const std::filesystem::path& dir, std::string_view prefix)
{
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (isNumbered(it->path().filename().native(), prefix)) {
            entries.push_back(it->path());
        }
    }
    std::ranges::sort(entries);
    return entries;
}

} // namespace

// Checked from the highest level down. With critical 100000 and serious 90000: 96000 is critical
// (at or above 95000), 92000 is serious, 81000 is fair (at or above 80000) and 79000 is nominal.
// With no serious limit, only critical or nominal can result.
ThermalState levelFor(std::int64_t milliCelsius, const ThermalLimits& limits)
{
    if (limits.critical && milliCelsius >= *limits.critical - kCriticalMargin) {
        return ThermalState::critical;
    }
    if (limits.serious && milliCelsius >= *limits.serious) {
        return ThermalState::serious;
    }
    if (limits.serious && milliCelsius >= *limits.serious - kFairMargin) {
        return ThermalState::fair;
    }
    return ThermalState::nominal;
}

ThermalProbe::ThermalProbe(std::string root) : m_root(std::move(root)) {}

// Reads into the shared m_buffer and parses it at once, before any other read reuses the buffer.
std::optional<std::int64_t> ThermalProbe::readInteger(const std::string& path)
{
    PolledFile file(path);
    if (!file.read(m_buffer)) {
        return std::nullopt;
    }
    return parseInteger(m_buffer.contents());
}

// Whitespace is trimmed after conversion. When the file is unreadable and the fallback is empty,
// the name is empty.
QString ThermalProbe::readName(const std::string& path, const std::string& fallback)
{
    PolledFile file(path);
    std::string_view line;
    if (file.read(m_buffer)) {
        line = firstLine(m_buffer.contents());
    }
    const std::string_view name = line.empty() ? std::string_view(fallback) : line;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).trimmed();
}

// Resets the countdown first, so describe() also postpones the next scan. m_throttle is not
// cleared here: discoverThrottleCounters needs the old list to carry counts over. Zones are
// scanned before hwmon, which fixes the order of m_sensors and therefore which sensor wins a tie
// for hottest.
void ThermalProbe::discover()
{
    m_readsUntilScan = kReadsPerSensorScan;
    m_sensors.clear();
    m_chips.clear();
    discoverZones();
    discoverHwmon();
    discoverThrottleCounters();
}

void ThermalProbe::discoverZones()
{
    for (const auto& zone : numberedEntries(underRoot(m_root, "/sys/class/thermal"), "thermal_zone")) {
        const std::string dir = zone.native() + "/";
        ThermalLimits limits;
        // Trip points are numbered from 0. The first missing type file ends the list, so any trip
        // after a gap is never seen.
        for (int trip = 0;; ++trip) {
            const std::string prefix = dir + "trip_point_" + std::to_string(trip) + "_";
            PolledFile typeFile(prefix + "type");
            if (!typeFile.read(m_buffer)) {
                if (trip == 0) {
                    qCDebug(lcProbes) << "thermal zone" << dir.c_str() << "has no trip points: no limits";
                }
                break;
            }
            const std::string type(firstLine(m_buffer.contents()));
            const auto temperature = usableLimit(readInteger(prefix + "temp"));
            // Active and other trip types are ignored.
            if (type == "critical" || type == "hot") {
                takeLowest(limits.critical, temperature);
            } else if (type == "passive") {
                takeLowest(limits.serious, temperature);
            }
        }
        // A zone never gets a chip index, so it is read even while a device sleeps. Without a type
        // file it is named after its directory, such as "thermal_zone3".
        m_sensors.push_back({PolledFile(dir + "temp"), limits, -1, readName(dir + "type", zone.filename().native())});
    }
}

void ThermalProbe::discoverHwmon()
{
    for (const auto& chipDir : numberedEntries(underRoot(m_root, "/sys/class/hwmon"), "hwmon")) {
        // Stays -1 unless runtime power management is "auto", and then the sensors below are never
        // skipped for sleep.
        int chip = -1;
        // Only a device whose runtime power management is on ("auto") can be asleep.
        PolledFile control(chipDir.native() + "/device/power/control");
        if (control.read(m_buffer) && firstLine(m_buffer.contents()) == "auto") {
            m_chips.push_back({PolledFile(chipDir.native() + "/device/power/runtime_status")});
            chip = static_cast<int>(m_chips.size()) - 1;
        }
        std::vector<std::string> inputs;
        std::error_code error;
        for (std::filesystem::directory_iterator it(chipDir, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().native();
            // Six characters is the length of "_input". "temp2_input" gives "temp2", which must
            // then be "temp" followed only by digits.
            if (name.ends_with("_input") && isNumbered(name.substr(0, name.size() - 6), "temp")) {
                inputs.push_back(name.substr(0, name.size() - 6));
            }
        }
        std::ranges::sort(inputs);
        const QString chipName = readName(chipDir.native() + "/name", chipDir.filename().native());
        for (const auto& input : inputs) {
            const std::string base = chipDir.native() + "/" + input;
            // Aggregate order: _crit becomes the critical limit and _max the serious limit.
            ThermalLimits limits{usableLimit(readInteger(base + "_crit")), usableLimit(readInteger(base + "_max"))};
            // A chip's temperatures without labels are told apart by their files' names ("nct6775 temp2").
            QString label = readName(base + "_label", inputs.size() > 1 ? input : std::string());
            m_sensors.push_back(
                {PolledFile(base + "_input"), limits, chip, label.isEmpty() ? chipName : chipName + u' ' + label});
        }
    }
}

void ThermalProbe::discoverThrottleCounters()
{
    // Each core's counter is shared by its hardware threads, and the package counter by the whole package:
    // read each counter once.
    std::vector<ThrottleCounter> found;
    // Keyed by package and core together, since core ids repeat from one package to the next.
    std::set<std::pair<std::int64_t, std::int64_t>> seenCores;
    std::set<std::int64_t> seenPackages;
    for (const auto& cpu : numberedEntries(underRoot(m_root, "/sys/devices/system/cpu"), "cpu")) {
        const std::string dir = cpu.native();
        const auto package = readInteger(dir + "/topology/physical_package_id");
        const auto core = readInteger(dir + "/topology/core_id");
        // A CPU whose topology can't be read is treated as new and its counters are read.
        // Short-circuiting means nothing is inserted then.
        const bool newCore = !package || !core || seenCores.emplace(*package, *core).second;
        const bool newPackage = !package || seenPackages.insert(*package).second;
        for (const auto& [name, wanted] : {std::pair{"/thermal_throttle/core_throttle_count", newCore},
                                           std::pair{"/thermal_throttle/package_throttle_count", newPackage}}) {
            if (!wanted) {
                continue;
            }
            std::string path = dir + name;
            PolledFile file(path);
            // CPUs without thermal_throttle files are simply left out.
            if (!file.read(m_buffer)) {
                continue;
            }
            // Carry the last count over, so that a rise across the re-scan is still seen.
            std::optional<std::int64_t> last;
            // Matched by path against the list from the previous scan.
            if (const auto old = std::ranges::find(m_throttle, path, &ThrottleCounter::path); old != m_throttle.end()) {
                last = old->last;
            }
            found.push_back({std::move(path), std::move(file), last});
        }
    }
    // Counters that disappeared are dropped along with their counts.
    m_throttle = std::move(found);
}

// Runs a full discovery, then reads every sensor's sleep state and temperature afresh,
// independently of read()'s cached chip states.
ThermalProbe::Description ThermalProbe::describe()
{
    discover();
    Description description;
    for (auto& sensor : m_sensors) {
        SensorDescription entry{sensor.temperature.path(), sensor.name, std::nullopt, sensor.limits, false};
        if (sensor.chip >= 0) {
            auto& chip = m_chips[static_cast<std::size_t>(sensor.chip)];
            // A status that can't be read counts as asleep, so the sensor is not touched.
            entry.asleep = !chip.runtimeStatus.read(m_buffer) || isRuntimeAsleep(firstLine(m_buffer.contents()));
        }
        if (!entry.asleep && sensor.temperature.read(m_buffer)) {
            entry.milliCelsius = parseInteger(m_buffer.contents());
        }
        description.sensors.push_back(std::move(entry));
    }
    for (const auto& counter : m_throttle) {
        description.throttleCounters.push_back(counter.path);
    }
    return description;
}

ThermalReading ThermalProbe::read()
{
    // m_readsUntilScan starts at 0, so the first read scans. After a scan the count is 60 and
    // drops to 0 on the 60th read, and the 61st read scans again.
    if (m_readsUntilScan <= 0) {
        discover();
    }
    --m_readsUntilScan;
    for (auto& chip : m_chips) {
        // Most devices never sleep ("unsupported"). One whose state can't be read (gone) is left alone until
        // the next scan forgets it.
        chip.asleep = !chip.runtimeStatus.read(m_buffer) || isRuntimeAsleep(firstLine(m_buffer.contents()));
    }
    if (m_sensors.empty() && m_throttle.empty()) {
        return {}; // nothing to read: no state, rather than a "nominal" nobody measured
    }
    ThermalState level = ThermalState::nominal;
    const Sensor* hottest = nullptr;
    std::int64_t hottestTemperature = 0;
    // std::max keeps the highest level met so far, by ThermalState's ordering.
    for (auto& sensor : m_sensors) {
        if (sensor.chip >= 0 && m_chips[static_cast<std::size_t>(sensor.chip)].asleep) {
            continue;
        }
        if (!sensor.temperature.read(m_buffer)) {
            continue; // some sensors refuse while their device is off (ENODATA): no reading this time
        }
        if (const auto temperature = parseInteger(m_buffer.contents())) {
            level = std::max(level, levelFor(*temperature, sensor.limits));
            // The comparison is strict, so on equal temperatures the sensor scanned first stays
            // hottest.
            if (!hottest || *temperature > hottestTemperature) {
                hottest = &sensor;
                hottestTemperature = *temperature;
            }
        }
    }
    for (auto& counter : m_throttle) {
        if (!counter.file.read(m_buffer)) {
            continue;
        }
        const auto count = parseInteger(m_buffer.contents());
        // Only a rise since the last parsed count raises the level, and only for this cycle. The
        // first count of a new counter just sets the baseline. A drop, such as a reset counter,
        // raises nothing.
        if (count && counter.last && *count > *counter.last) {
            level = std::max(level, ThermalState::serious);
        }
        if (count) {
            // An unparsable count keeps the previous baseline.
            counter.last = count;
        }
    }
    ThermalReading reading{level, std::nullopt};
    // With no sensor read, the state comes without a temperature, for example when it rests on
    // throttle counters alone.
    if (hottest) {
        reading.hottest = HottestSensor{hottestTemperature, hottest->name};
    }
    return reading;
}

} // namespace corvane::platform
