#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# What a screen reader sees of one program over the AT-SPI bus, for tst_accessibility.
#   atspi_probe.py tree PID     one line per object: path of child indexes from the application,
#                               role, name and the names of the labels it is labelled by, tab-separated
#   atspi_probe.py listen PID   "ready" once listening, then one line per name change or showing
#                               change of the program's objects: event, detail, role, name;
#                               ends when its standard input closes
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Items of lists and menus are many and say nothing about the controls.
LEAVES = {"list", "popup menu", "menu", "table"}


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def labels(obj):
    names = []
    for relation in obj.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            names += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    return "|".join(names)


def tree(obj, path):
    if path:
        print("\t".join([path, obj.get_role_name(), obj.get_name(), labels(obj)]), flush=True)
    if obj.get_role_name() in LEAVES:
        return
    for i in range(obj.get_child_count()):
        child = obj.get_child_at_index(i)
        if child is not None:
            tree(child, f"{path}/{i}" if path else str(i))


def listen(pid):
    def heard(event):
        source = event.source
        try:
            if source.get_process_id() != pid:
                return
            print("\t".join([event.type, str(event.detail1), source.get_role_name(), source.get_name()]), flush=True)
        except GLib.Error:
            pass  # the object went while the event travelled

    listener = Atspi.EventListener.new(heard)
    for kind in ("object:property-change:accessible-name", "object:state-changed:showing"):
        listener.register(kind)
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, lambda *_: loop.quit() or False)
    print("ready", flush=True)
    loop.run()


def main():
    mode, pid = sys.argv[1], int(sys.argv[2])
    if mode == "tree":
        app = application(pid)
        if app is None:
            sys.exit(f"no application with process {pid} on the bus")
        tree(app, "")
    elif mode == "listen":
        listen(pid)
    else:
        sys.exit(f"unknown mode {mode}")


main()
