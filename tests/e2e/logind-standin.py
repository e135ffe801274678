#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A minimal org.freedesktop.login1 for a test's private system bus: gnome-shell and mutter refuse to start
# without logind, and a container has none. One seat, one active local session of the calling user, no sleep.
#
#   logind-standin.py   (on the bus DBUS_SYSTEM_BUS_ADDRESS names; runs until killed; SIGUSR1 announces a
#                        sleep and the wake after it)

import os
import pwd
import signal

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BUS_NAME = "org.freedesktop.login1"
ROOT = "/org/freedesktop/login1"
SESSION_ID = "c1"
SESSION_PATH = f"{ROOT}/session/{SESSION_ID}"
SEAT_PATH = f"{ROOT}/seat/seat0"
USER_PATH = f"{ROOT}/user/_{os.getuid()}"
USER_NAME = pwd.getpwuid(os.getuid()).pw_name
PROPERTIES = "org.freedesktop.DBus.Properties"


class Object(dbus.service.Object):
    """An object whose properties are a fixed table: {interface: {name: value}}."""

    def __init__(self, bus, path, table):
        super().__init__(bus, path)
        self.table = table

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        try:
            return self.table[interface][name]
        except KeyError:
            raise dbus.exceptions.DBusException(
                f"no property {interface}.{name}", name="org.freedesktop.DBus.Error.UnknownProperty")

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return dbus.Dictionary(self.table.get(interface, {}), signature="sv")

    @dbus.service.method(PROPERTIES, in_signature="ssv")
    def Set(self, interface, name, value):
        raise dbus.exceptions.DBusException("read-only", name="org.freedesktop.DBus.Error.PropertyReadOnly")

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


SESSION_REF = dbus.Struct((SESSION_ID, dbus.ObjectPath(SESSION_PATH)), signature="so")
SEAT_REF = dbus.Struct(("seat0", dbus.ObjectPath(SEAT_PATH)), signature="so")
USER_REF = dbus.Struct((dbus.UInt32(os.getuid()), dbus.ObjectPath(USER_PATH)), signature="uo")


class Manager(Object):
    MANAGER = "org.freedesktop.login1.Manager"

    def __init__(self, bus):
        super().__init__(bus, ROOT, {self.MANAGER: {
            "IdleHint": False, "BlockInhibited": "", "DelayInhibited": "", "PreparingForSleep": False,
            "PreparingForShutdown": False, "Docked": False, "LidClosed": False, "OnExternalPower": True,
            "HandleLidSwitch": "ignore", "NAutoVTs": dbus.UInt32(0),
        }})
        self.inhibitors = []  # the write ends, kept open: a closed one would release the inhibitor at once

    @dbus.service.method(MANAGER, in_signature="s", out_signature="o")
    def GetSession(self, session_id):
        if session_id not in (SESSION_ID, "auto", "self", ""):
            raise dbus.exceptions.DBusException(
                f"no session {session_id}", name="org.freedesktop.login1.NoSuchSession")
        return SESSION_PATH

    @dbus.service.method(MANAGER, in_signature="u", out_signature="o")
    def GetSessionByPID(self, pid):
        return SESSION_PATH

    @dbus.service.method(MANAGER, in_signature="u", out_signature="o")
    def GetUser(self, uid):
        return USER_PATH

    @dbus.service.method(MANAGER, in_signature="u", out_signature="o")
    def GetUserByPID(self, pid):
        return USER_PATH

    @dbus.service.method(MANAGER, in_signature="s", out_signature="o")
    def GetSeat(self, seat_id):
        return SEAT_PATH

    @dbus.service.method(MANAGER, out_signature="a(susso)")
    def ListSessions(self):
        return [(SESSION_ID, dbus.UInt32(os.getuid()), USER_NAME, "seat0", dbus.ObjectPath(SESSION_PATH))]

    @dbus.service.method(MANAGER, out_signature="a(uso)")
    def ListUsers(self):
        return [(dbus.UInt32(os.getuid()), USER_NAME, dbus.ObjectPath(USER_PATH))]

    @dbus.service.method(MANAGER, out_signature="a(so)")
    def ListSeats(self):
        return [SEAT_REF]

    @dbus.service.method(MANAGER, out_signature="s")
    def CanSuspend(self):
        return "no"

    @dbus.service.method(MANAGER, out_signature="s")
    def CanHibernate(self):
        return "no"

    @dbus.service.method(MANAGER, out_signature="s")
    def CanPowerOff(self):
        return "no"

    @dbus.service.method(MANAGER, out_signature="s")
    def CanReboot(self):
        return "no"

    @dbus.service.method(MANAGER, out_signature="s")
    def CanRebootToBootLoaderMenu(self):
        return "no"

    @dbus.service.method(MANAGER, in_signature="ssss", out_signature="h")
    def Inhibit(self, what, who, why, mode):
        read_end, write_end = os.pipe()
        self.inhibitors.append(write_end)
        fd = dbus.types.UnixFd(read_end)
        os.close(read_end)  # UnixFd holds its own duplicate
        return fd

    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForSleep(self, start):
        pass

    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForShutdown(self, start):
        pass


class Session(Object):
    SESSION = "org.freedesktop.login1.Session"

    def __init__(self, bus):
        super().__init__(bus, SESSION_PATH, {self.SESSION: {
            "Id": SESSION_ID, "User": USER_REF, "Name": USER_NAME, "Seat": SEAT_REF, "Display": os.environ.get("DISPLAY", ""),
            "TTY": "", "Remote": False, "Service": "", "Desktop": "GNOME", "Scope": "", "Leader": dbus.UInt32(os.getppid()),
            "Type": "x11", "Class": "user", "Active": True, "State": "active", "IdleHint": False, "LockedHint": False,
            "VTNr": dbus.UInt32(0),
        }})

    @dbus.service.method(SESSION)
    def Activate(self):
        pass

    @dbus.service.method(SESSION, in_signature="b")
    def SetLockedHint(self, locked):
        self.table[self.SESSION]["LockedHint"] = locked

    @dbus.service.method(SESSION, in_signature="b")
    def SetIdleHint(self, idle):
        self.table[self.SESSION]["IdleHint"] = idle

    @dbus.service.method(SESSION, in_signature="b")
    def TakeControl(self, force):
        pass

    @dbus.service.method(SESSION)
    def ReleaseControl(self):
        pass

    @dbus.service.signal(SESSION)
    def Lock(self):
        pass

    @dbus.service.signal(SESSION)
    def Unlock(self):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    user = {"org.freedesktop.login1.User": {
        "UID": dbus.UInt32(os.getuid()), "Name": USER_NAME, "State": "active", "Display": SESSION_REF,
        "Sessions": dbus.Array([SESSION_REF], signature="(so)"), "IdleHint": False,
    }}
    seat = {"org.freedesktop.login1.Seat": {
        "Id": "seat0", "ActiveSession": SESSION_REF, "CanGraphical": True, "CanTTY": False,
        "Sessions": dbus.Array([SESSION_REF], signature="(so)"), "IdleHint": False,
    }}
    manager = Manager(bus)
    # SIGUSR1: a sleep and the wake after it, as logind announces them.
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1,
                         lambda: (manager.PrepareForSleep(True), manager.PrepareForSleep(False), True)[-1])
    objects = [manager, Session(bus), Object(bus, USER_PATH, user), Object(bus, f"{ROOT}/user/self", user),
               Object(bus, SEAT_PATH, seat), Object(bus, f"{ROOT}/seat/auto", seat)]
    # Claimed last: once the name is on the bus, every object behind it answers.
    name = dbus.service.BusName(BUS_NAME, bus, do_not_queue=True)
    GLib.MainLoop().run()
    del objects, name


if __name__ == "__main__":
    main()
