#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Another program's panel item: a minimal StatusNotifierItem that registers with the watcher, as any tray
# program does when it starts.
#
#   sni-standin.py [ID [TITLE]]   (on the session bus; runs until killed; "standin", "Stand-in" by default)

import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

ITEM = "org.kde.StatusNotifierItem"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Item(dbus.service.Object):
    TABLE = {
        "Category": "ApplicationStatus", "Id": "standin", "Title": "Stand-in", "Status": "Active",
        "IconName": "dialog-information", "IconThemePath": "", "ItemIsMenu": False,
        "Menu": dbus.ObjectPath("/NO_DBUSMENU"), "WindowId": dbus.Int32(0),
        "IconPixmap": dbus.Array([], signature="(iiay)"),
        "ToolTip": dbus.Struct(("", dbus.Array([], signature="(iiay)"), "Stand-in", ""), signature="sa(iiay)ss"),
    }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.TABLE[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return dbus.Dictionary(self.TABLE, signature="sv")

    @dbus.service.method(ITEM, in_signature="ii")
    def Activate(self, x, y):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    service = f"{ITEM}-{os.getpid()}-1"
    if len(sys.argv) > 1:
        Item.TABLE["Id"] = sys.argv[1]
    if len(sys.argv) > 2:
        Item.TABLE["Title"] = sys.argv[2]
        Item.TABLE["ToolTip"] = dbus.Struct(("", dbus.Array([], signature="(iiay)"), sys.argv[2], ""),
                                            signature="sa(iiay)ss")
    item = Item(bus, "/StatusNotifierItem")
    name = dbus.service.BusName(service, bus, do_not_queue=True)
    watcher = bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
    watcher.RegisterStatusNotifierItem(service, dbus_interface="org.kde.StatusNotifierWatcher")
    print(service, flush=True)
    GLib.MainLoop().run()
    del item, name


if __name__ == "__main__":
    main()
