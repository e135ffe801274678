#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The least a panel item with a changing text label can cost its host: a StatusNotifierItem with a fixed 22 px
# icon and a one-item menu that changes nothing but its short text, by XAyatanaNewLabel (text and guide carried
# in the signal), PER_MINUTE times a minute. bench/measure-desktop's gnome mode measures GNOME Shell with it, for
# the AppIndicator extension's own cost of a label change. ICONS and TOOLTIPS, when given, add NewIcon (the icon
# alternating between two looks, at six sizes from 16 to 64 px as Corvane serves its meter) and NewToolTip (a new
# tooltip each time) that many times a minute: what those signals add to a text change.
#
#   label-standin.py [PER_MINUTE [ICONS TOOLTIPS]]   (on the session bus; runs until killed; 60, 0, 0 by default)

import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPERTIES = "org.freedesktop.DBus.Properties"
# Other texts, in turn, from LABEL_STANDIN_TEXTS: "first|second|guide".
TEXTS = ("CPU 12%", "CPU 37%")
GUIDE = "CPU 100%"
if os.environ.get("LABEL_STANDIN_TEXTS", "").count("|") == 2:
    *TEXTS, GUIDE = os.environ["LABEL_STANDIN_TEXTS"].split("|")


def icon(sizes=(22,), fill=160):
    # A grey square with a darker border at each size, ARGB32 in network byte order.
    pixmaps = []
    for size in sizes:
        data = bytearray()
        for y in range(size):
            for x in range(size):
                edge = x in (0, size - 1) or y in (0, size - 1)
                data += bytes((255, 60, 60, 60) if edge else (255, fill, fill, fill))
        pixmaps.append(dbus.Struct((size, size, dbus.ByteArray(bytes(data))), signature="iiay"))
    return dbus.Array(pixmaps, signature="(iiay)")


METER_SIZES = (16, 22, 24, 32, 48, 64)


class Item(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.shown = 0
        self.table = {
            "Category": "ApplicationStatus", "Id": "labelstandin", "Title": "Label stand-in", "Status": "Active",
            "IconName": "", "IconThemePath": "", "ItemIsMenu": False, "Menu": dbus.ObjectPath("/MenuBar"),
            "WindowId": dbus.Int32(0), "IconPixmap": icon(),
            "ToolTip": dbus.Struct(("", dbus.Array([], signature="(iiay)"), "Label stand-in", ""),
                                   signature="sa(iiay)ss"),
            "XAyatanaLabel": TEXTS[0], "XAyatanaLabelGuide": GUIDE, "IconAccessibleDesc": "Label stand-in",
        }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if name not in self.table:
            raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.UnknownProperty")
        return self.table[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return dbus.Dictionary(self.table, signature="sv")

    @dbus.service.method(ITEM, in_signature="ii")
    def Activate(self, x, y):
        pass

    @dbus.service.signal(ITEM, signature="ss")
    def XAyatanaNewLabel(self, label, guide):
        pass

    def change(self):
        self.shown = 1 - self.shown
        self.table["XAyatanaLabel"] = TEXTS[self.shown]
        self.XAyatanaNewLabel(TEXTS[self.shown], GUIDE)
        return True

    @dbus.service.signal(ITEM, signature="")
    def NewIcon(self):
        pass

    @dbus.service.signal(ITEM, signature="")
    def NewToolTip(self):
        pass

    def change_icon(self):
        self.icons = getattr(self, "icons", 0) + 1
        self.table["IconPixmap"] = icon(METER_SIZES, 120 if self.icons % 2 else 200)
        self.table["IconAccessibleDesc"] = f"Label stand-in {self.icons}"
        self.NewIcon()
        return True

    def change_tooltip(self):
        self.tips = getattr(self, "tips", 0) + 1
        self.table["ToolTip"] = dbus.Struct(("", dbus.Array([], signature="(iiay)"), f"Label stand-in {self.tips}", ""),
                                            signature="sa(iiay)ss")
        self.NewToolTip()
        return True


class Menu(dbus.service.Object):
    ENTRY = (dbus.Int32(1), dbus.Dictionary({"label": "Stand-in"}, signature="sv"), dbus.Array([], signature="v"))

    @dbus.service.method(MENU, in_signature="iias", out_signature="u(ia{sv}av)")
    def GetLayout(self, parent, depth, names):
        child = dbus.Struct(self.ENTRY, signature="ia{sv}av")
        root = dbus.Struct((dbus.Int32(0), dbus.Dictionary({"children-display": "submenu"}, signature="sv"),
                            dbus.Array([child], signature="v")), signature="ia{sv}av")
        return dbus.UInt32(1), root

    @dbus.service.method(MENU, in_signature="aias", out_signature="a(ia{sv})")
    def GetGroupProperties(self, ids, names):
        return dbus.Array([dbus.Struct(self.ENTRY[:2], signature="ia{sv}")], signature="(ia{sv})")

    @dbus.service.method(MENU, in_signature="i", out_signature="b")
    def AboutToShow(self, id):
        return False

    @dbus.service.method(MENU, in_signature="isvu")
    def Event(self, id, event, data, timestamp):
        pass

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return {"Version": dbus.UInt32(3), "Status": "normal", "TextDirection": "ltr"}[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return dbus.Dictionary({"Version": dbus.UInt32(3), "Status": "normal", "TextDirection": "ltr"},
                               signature="sv")


def main():
    per_minute = float(sys.argv[1]) if len(sys.argv) > 1 else 60.0
    icons = float(sys.argv[2]) if len(sys.argv) > 2 else 0.0
    tooltips = float(sys.argv[3]) if len(sys.argv) > 3 else 0.0
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    service = f"{ITEM}-{os.getpid()}-1"
    item = Item(bus, "/StatusNotifierItem")
    menu = Menu(bus, "/MenuBar")
    name = dbus.service.BusName(service, bus, do_not_queue=True)
    watcher = bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
    watcher.RegisterStatusNotifierItem(service, dbus_interface="org.kde.StatusNotifierWatcher")
    print(service, flush=True)
    if per_minute > 0:
        GLib.timeout_add(max(1, round(60000 / per_minute)), item.change)
    if icons > 0:
        item.table["IconPixmap"] = icon(METER_SIZES)
        GLib.timeout_add(max(1, round(60000 / icons)), item.change_icon)
    if tooltips > 0:
        GLib.timeout_add(max(1, round(60000 / tooltips)), item.change_tooltip)
    GLib.MainLoop().run()
    del item, menu, name


if __name__ == "__main__":
    main()
