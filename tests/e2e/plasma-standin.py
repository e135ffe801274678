#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Plasma's shell, as far as its panels go: org.kde.plasmashell answers evaluateScript with the lines given, as
# the program's script about the panels prints them ("location thickness x y width height").
#
#   plasma-standin.py "bottom 44 0 0 1280 800" ...   (on the session bus; runs until killed)

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


class Shell(dbus.service.Object):
    @dbus.service.method("org.kde.PlasmaShell", in_signature="s", out_signature="s")
    def evaluateScript(self, script):
        return "\n".join(sys.argv[1:]) if "panels()" in script else ""


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName("org.kde.plasmashell", bus)
shell = Shell(bus, "/PlasmaShell")
GLib.MainLoop().run()
