// SPDX-License-Identifier: GPL-3.0-or-later
// The panel item's D-Bus handlers, org.kde.StatusNotifierItem and com.canonical.dbusmenu, called as QtDBus calls
// them, with whatever arguments any peer on the session bus may send.
//
// The input is a sequence of calls. Each starts with a byte choosing the call (modulo kCalls); its arguments
// follow, read as they are needed:
//   int32  a tag byte, then by tag % 4: a small number (the next byte, signed), INT_MIN plus the next byte,
//          INT_MAX minus the next byte, or the next four bytes (little-endian): the extremes are a byte away.
//   uint32 four bytes (little-endian).
//   string a length byte: under kFirstWord, that many bytes as UTF-8; otherwise word (length - kFirstWord) of
//          kWords, the names hosts send.
//   list   a count byte, then that many elements.
// Bytes past the end read as 0. Besides the handlers, a call may retitle the menu's entries (a language change),
// which moves the range of ids the menu has.
//
// `PanelBusFuzzer --make-seeds DIR` writes a few ordinary call sequences into DIR.
#include "FuzzCheck.h"
#include "panel/PanelMenu.h"
#include "panel/PanelStatusItem.h"
#include "panel/SniAdaptor.h"
#include "support/ManualTimer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace corvane;

namespace {

enum Call : std::uint8_t
{
    GetLayout,
    GetGroupProperties,
    GetProperty,
    Event,
    EventGroup,
    AboutToShow,
    Activate,
    ContextMenu,
    SecondaryActivate,
    Scroll,
    ProvideXdgActivationToken,
    Retitle,
    ReadProperties,
    kCalls
};

constexpr std::uint8_t kFirstWord = 0xf0;
const std::array<QString, 12> kWords{
    "clicked",          "hovered", "opened",  "closed",   "label",      "type",
    "children-display", "visible", "enabled", "vertical", "horizontal", "",
};

class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_next(data), m_end(data + size) {}

    [[nodiscard]] bool atEnd() const { return m_next == m_end; }
    std::uint8_t byte() { return m_next == m_end ? 0 : *m_next++; }
    std::uint32_t uint32()
    {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            value |= std::uint32_t(byte()) << shift;
        }
        return value;
    }
    int int32()
    {
        switch (byte() % 4) {
        case 0:
            return static_cast<std::int8_t>(byte());
        case 1:
            return INT_MIN + byte();
        case 2:
            return INT_MAX - byte();
        default:
            return static_cast<std::int32_t>(uint32());
        }
    }
    QString string()
    {
        const std::uint8_t length = byte();
        if (length >= kFirstWord) {
            return kWords.at((length - kFirstWord) % kWords.size());
        }
        const auto available = std::min<std::size_t>(length, m_end - m_next);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(m_next), qsizetype(available));
        m_next += available;
        return text;
    }
    QStringList strings()
    {
        QStringList list;
        for (int count = byte(); count > 0; --count) {
            list << string();
        }
        return list;
    }
    QList<int> ints()
    {
        QList<int> list;
        for (int count = byte(); count > 0; --count) {
            list << int32();
        }
        return list;
    }

private:
    const std::uint8_t* m_next;
    const std::uint8_t* m_end;
};

// The item as a panel talks to it, and what it told the program.
struct Harness
{
    test::ManualClock clock;
    // A connection that was never made: the item stays off every bus, and the adaptors are made here.
    PanelStatusItem item{QDBusConnection(QStringLiteral("corvane-fuzz-no-bus")), QString(), 1, clock,
                         std::make_unique<test::ManualTimer>(clock)};
    SniAdaptor* sni = new SniAdaptor(&item);
    PanelMenu* menu = item.findChild<PanelMenu*>();
    // Never asked: the calls come from this process, not over a bus.
    BusCallers callers{QDBusConnection(QStringLiteral("corvane-fuzz-no-bus")), 0};
    DBusMenuAdaptor* dbusmenu = new DBusMenuAdaptor(menu, callers);

    std::vector<std::optional<QPoint>> activations;
    std::vector<int> triggered;
    QStringList tokens;

    Harness()
    {
        FUZZ_CHECK(menu != nullptr);
        QObject::connect(&item, &StatusItem::activated,
                         [this](std::optional<QPoint> at) { activations.push_back(at); });
        QObject::connect(&item, &StatusItem::entryTriggered, [this](int index) { triggered.push_back(index); });
        QObject::connect(&item, &StatusItem::activationTokenProvided, [this](const QString& t) { tokens << t; });
    }
    void forget()
    {
        activations.clear();
        triggered.clear();
        tokens.clear();
    }
};

// The clicks a call passed to the program: the popup asked for, and entries chosen.
struct Clicks
{
    int shown = 0;
    std::vector<int> entries;

    void add(const PanelMenu& menu, int id, const QString& eventId)
    {
        if (eventId != QLatin1String("clicked")) {
            return;
        }
        if (id == PanelMenu::kShowId) {
            ++shown;
        } else if (id >= PanelMenu::kFirstEntryId &&
                   id - qsizetype(PanelMenu::kFirstEntryId) < menu.entryTitles().size()) {
            entries.push_back(id - PanelMenu::kFirstEntryId);
        }
    }
};

// The properties given for an entry: the entry's own, only those asked for when any are named.
void checkProperties(const PanelMenu& menu, int id, const QVariantMap& properties, const QStringList& names)
{
    const QVariantMap all = menu.propertiesOf(id);
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        FUZZ_CHECK(all.value(it.key()) == it.value());
        FUZZ_CHECK(names.isEmpty() || names.contains(it.key()));
    }
    if (names.isEmpty()) {
        FUZZ_CHECK(properties.size() == all.size());
    }
}

void checkLayout(const PanelMenu& menu, int parent, int depth, const QStringList& names,
                 const DBusMenuLayoutItem& layout)
{
    if (!menu.exists(parent)) {
        FUZZ_CHECK(layout.properties.isEmpty() && layout.children.isEmpty());
        return;
    }
    FUZZ_CHECK(layout.id == parent);
    checkProperties(menu, parent, layout.properties, names);
    // Two levels: the root's entries, all of them unless no recursion is asked for; they have none under them.
    FUZZ_CHECK(layout.children.isEmpty() == (parent != 0 || depth == 0));
    int expectedId = PanelMenu::kShowId;
    for (const DBusMenuLayoutItem& child : layout.children) {
        FUZZ_CHECK(child.id == expectedId++ && menu.exists(child.id) && child.children.isEmpty());
        checkProperties(menu, child.id, child.properties, names);
    }
    FUZZ_CHECK(layout.children.isEmpty() || !menu.exists(expectedId));
}

// Runs one call, and checks what came back and what reached the program.
void run(Call call, Reader& in, Harness& h)
{
    PanelMenu& menu = *h.menu;
    std::optional<Clicks> clicks; // for the menu's events
    switch (call) {
    case GetLayout: {
        const int parent = in.int32();
        const int depth = in.int32();
        const QStringList names = in.strings();
        DBusMenuLayoutItem layout;
        FUZZ_CHECK(h.dbusmenu->GetLayout(parent, depth, names, layout) == menu.revision());
        checkLayout(menu, parent, depth, names, layout);
        break;
    }
    case GetGroupProperties: {
        const QList<int> ids = in.ints();
        const QStringList names = in.strings();
        const DBusMenuItemPropertiesList answer = h.dbusmenu->GetGroupProperties(ids, names);
        qsizetype next = 0; // the ids the menu has, in the order asked
        for (const int id : ids) {
            if (menu.exists(id)) {
                FUZZ_CHECK(next < answer.size() && answer.at(next).id == id);
                checkProperties(menu, id, answer.at(next++).properties, names);
            }
        }
        FUZZ_CHECK(next == answer.size());
        break;
    }
    case GetProperty: {
        const int id = in.int32();
        const QString name = in.string();
        const QVariant value = h.dbusmenu->GetProperty(id, name).variant();
        const QVariantMap properties = menu.propertiesOf(id);
        if (properties.contains(name)) {
            FUZZ_CHECK(value == properties.value(name));
        } else {
            FUZZ_CHECK(value.toString().isEmpty());
        }
        break;
    }
    case Event: {
        const int id = in.int32();
        const QString eventId = in.string();
        const QString data = in.string();
        clicks.emplace().add(menu, id, eventId);
        h.dbusmenu->Event(id, eventId, QDBusVariant(data), in.uint32());
        break;
    }
    case EventGroup: {
        DBusMenuEventList events;
        QList<int> unknown;
        clicks.emplace();
        for (int count = in.byte(); count > 0; --count) {
            const int id = in.int32();
            const QString eventId = in.string();
            events.append({id, eventId, QDBusVariant(in.string()), in.uint32()});
            if (!menu.exists(id)) {
                unknown << id;
            } else {
                clicks->add(menu, id, eventId);
            }
        }
        FUZZ_CHECK(h.dbusmenu->EventGroup(events) == unknown);
        break;
    }
    case AboutToShow:
        FUZZ_CHECK(!h.dbusmenu->AboutToShow(in.int32()));
        break;
    case Activate:
    case ContextMenu:
    case SecondaryActivate: {
        const int x = in.int32();
        const int y = in.int32();
        if (call == Activate) {
            h.sni->Activate(x, y);
        } else if (call == ContextMenu) {
            h.sni->ContextMenu(x, y);
        } else {
            h.sni->SecondaryActivate(x, y);
        }
        FUZZ_CHECK(h.activations.size() == 1);
        FUZZ_CHECK(h.activations[0] == (x == 0 && y == 0 ? std::nullopt : std::optional(QPoint(x, y))));
        break;
    }
    case Scroll: {
        const int delta = in.int32();
        h.sni->Scroll(delta, in.string());
        FUZZ_CHECK(h.activations.empty());
        break;
    }
    case ProvideXdgActivationToken: {
        const QString token = in.string();
        h.sni->ProvideXdgActivationToken(token);
        FUZZ_CHECK(h.tokens == QStringList{token});
        break;
    }
    case Retitle: {
        const QStringList titles = in.strings();
        const uint revision = menu.revision();
        const bool changed = titles != menu.entryTitles();
        h.item.setEntryTitles(titles);
        FUZZ_CHECK(menu.entryTitles() == titles);
        FUZZ_CHECK(menu.revision() == revision + (changed ? 1 : 0));
        break;
    }
    case ReadProperties:
        FUZZ_CHECK(h.dbusmenu->version() == 3 && !h.dbusmenu->textDirection().isEmpty());
        FUZZ_CHECK(h.sni->menu().path() == QLatin1String("/MenuBar"));
        (void)h.sni->iconName();
        (void)h.sni->iconPixmap();
        (void)h.sni->toolTip();
        (void)h.sni->accessibleDescription();
        break;
    case kCalls:
        break;
    }
    if (clicks) {
        QCoreApplication::processEvents(); // the menu takes a click once the call has returned
        FUZZ_CHECK(h.activations == std::vector<std::optional<QPoint>>(std::size_t(clicks->shown), std::nullopt));
        FUZZ_CHECK(h.triggered == clicks->entries);
    }
}

// Writes the input of a call sequence, as Reader reads it.
class Writer
{
public:
    Writer& call(Call call)
    {
        m_bytes += char(call);
        return *this;
    }
    Writer& byte(std::uint8_t value)
    {
        m_bytes += char(value);
        return *this;
    }
    Writer& int32(int value)
    {
        if (value >= -128 && value < 128) {
            m_bytes += char(0);
            m_bytes += char(value);
        } else {
            m_bytes += char(3);
            uint32(std::uint32_t(value));
        }
        return *this;
    }
    Writer& uint32(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8) {
            m_bytes += char((value >> shift) & 0xff);
        }
        return *this;
    }
    Writer& string(const QString& text)
    {
        const auto word = std::find(kWords.begin(), kWords.end(), text);
        if (word != kWords.end()) {
            m_bytes += char(kFirstWord + (word - kWords.begin()));
        } else {
            const QByteArray utf8 = text.toUtf8().left(kFirstWord - 1);
            m_bytes += char(utf8.size());
            m_bytes.append(utf8.constData(), std::size_t(utf8.size()));
        }
        return *this;
    }
    Writer& strings(const QStringList& list)
    {
        m_bytes += char(list.size());
        for (const QString& text : list) {
            string(text);
        }
        return *this;
    }
    Writer& ints(const QList<int>& list)
    {
        m_bytes += char(list.size());
        for (const int value : list) {
            int32(value);
        }
        return *this;
    }
    [[nodiscard]] const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

int makeSeeds(const std::string& dir)
{
    // What panels send: a host opening the menu, choosing from it, clicking and scrolling the item.
    const auto click = [](Writer& w, int id) { w.int32(id).string("clicked").string("").uint32(1000); };
    std::vector<std::pair<std::string, Writer>> seeds;
    {
        Writer w;
        w.call(GetLayout).int32(0).int32(-1).strings({});
        w.call(GetLayout).int32(3).int32(0).strings({"label", "type"});
        w.call(GetGroupProperties).ints({0, 1, 2, 3, 4}).strings({});
        w.call(GetProperty).int32(1).string("label");
        w.call(AboutToShow).int32(0);
        seeds.emplace_back("menu-layout", w);
    }
    {
        Writer w;
        w.call(Retitle).strings({"Settings\u2026", "Quit"});
        w.call(Event);
        click(w, 1);
        w.call(EventGroup).byte(2);
        click(w, 3);
        click(w, 42);
        w.call(Event).int32(4).string("hovered").string("").uint32(0);
        seeds.emplace_back("menu-clicks", w);
    }
    {
        Writer w;
        w.call(Retitle).strings({"Einstellungen\u2026", "Beenden", "Über"});
        w.call(GetLayout).int32(0).int32(1).strings({"label"});
        w.call(Event);
        click(w, 5);
        w.call(Retitle).strings({});
        w.call(GetProperty).int32(3).string("label");
        seeds.emplace_back("menu-retitled", w);
    }
    {
        Writer w;
        w.call(ProvideXdgActivationToken).string("wayland-token");
        w.call(Activate).int32(1200).int32(12);
        w.call(ContextMenu).int32(0).int32(0);
        w.call(SecondaryActivate).int32(-5).int32(800);
        w.call(Scroll).int32(120).string("vertical");
        w.call(Scroll).int32(-1).string("horizontal");
        w.call(ReadProperties);
        seeds.emplace_back("item", w);
    }
    {
        // And what no panel sends but any peer may: the extremes of int, a long group.
        Writer w;
        w.call(GetLayout).int32(INT_MIN).int32(-1).strings({});
        w.call(GetLayout).int32(INT_MAX).int32(INT_MIN).strings({""});
        w.call(GetProperty).int32(INT_MIN + 2).string("label");
        w.call(AboutToShow).int32(INT_MAX);
        w.call(Activate).int32(INT_MIN).int32(INT_MAX);
        w.call(Scroll).int32(INT_MIN).string("");
        w.call(EventGroup).byte(255);
        for (int i = 0; i < 255; ++i) {
            click(w, i % 2 == 0 ? INT_MIN + i : INT_MAX - i);
        }
        seeds.emplace_back("extremes", w);
    }
    for (const auto& [name, writer] : seeds) {
        std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
        out << writer.bytes();
        if (!out) {
            return 1;
        }
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (*argc >= 3 && std::string_view((*argv)[1]) == "--make-seeds") {
        std::exit(makeSeeds((*argv)[2]));
    }
    // Once, for the queued clicks.
    static int appArgc = 1;
    static char* appArgv[] = {(*argv)[0], nullptr};
    static auto* app = new QCoreApplication(appArgc, appArgv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    Harness harness;
    while (!in.atEnd()) {
        const auto call = Call(in.byte() % kCalls);
        harness.forget();
        run(call, in, harness);
    }
    return 0;
}
