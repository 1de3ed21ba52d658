#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# What a screen reader sees of one program over the AT-SPI bus, for tst_accessibility.
#   atspi_probe.py tree PID         one line per object: path of child indexes from the application,
#                                   role, name and its relations ("labelled-by:Prefix Name :", each
#                                   relation's targets by name, relations sorted, ";" between them),
#                                   tab-separated
#   atspi_probe.py text PID PATH    the text object at PATH cut as a screen reader cuts it: for each
#                                   boundary (CHAR, WORD_START, SENTENCE_START, LINE_START) and each
#                                   offset from 0 to the end, one line of boundary, offset, start,
#                                   end and text; "attributes" and the start and end of the run of
#                                   text attributes at 0; then "alive" and the object's name, asked
#                                   after all of them. A question not answered within a few seconds ends
#                                   it with "timeout" and the question.
#   atspi_probe.py combo PID PATH   the combo box at PATH as a screen reader reads its value:
#                                   "value" and its text, then "selected" and the names of the
#                                   selected items of its list, "|" between them
#   atspi_probe.py listen PID       "ready" once listening, then one line per name change or showing
#                                   change of the program's objects: event, detail, role, name;
#                                   ends when its standard input closes
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# A screen reader asks by the boundaries that libatspi calls deprecated: so does this client.
warnings.filterwarnings("ignore", category=DeprecationWarning)

# Items of lists and menus are many and say nothing about the controls.
LEAVES = {"list", "popup menu", "menu", "table"}

BOUNDARIES = ("CHAR", "WORD_START", "SENTENCE_START", "LINE_START")

# Each question's answer is awaited this long (libatspi's own default is 0.8 s, a busy test host
# can be slower); the question after a timeout would wait as long again on a program that hangs.
ANSWER_MS = 5000


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def relations(obj):
    lines = []
    for relation in obj.get_relation_set():
        targets = [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
        lines.append(relation.get_relation_type().value_nick + ":" + ",".join(targets))
    return ";".join(sorted(lines))


def tree(obj, path):
    if path:
        print("\t".join([path, obj.get_role_name(), obj.get_name(), relations(obj)]), flush=True)
    if obj.get_role_name() in LEAVES:
        return
    for i in range(obj.get_child_count()):
        child = obj.get_child_at_index(i)
        if child is not None:
            tree(child, f"{path}/{i}" if path else str(i))


def at_path(pid, path):
    obj = application(pid)
    if obj is None:
        sys.exit(f"no application with process {pid} on the bus")
    for index in path.split("/"):
        obj = obj.get_child_at_index(int(index))
        if obj is None:
            sys.exit(f"nothing at {path}")
    return obj


def text(pid, path):
    obj = at_path(pid, path)
    length = obj.get_character_count()
    for boundary in BOUNDARIES:
        for offset in range(length + 1):
            try:
                got = obj.get_text_at_offset(offset, getattr(Atspi.TextBoundaryType, boundary))
            except GLib.Error as error:
                print("\t".join(["timeout", boundary, str(offset), error.message]), flush=True)
                sys.exit(1)
            print("\t".join([boundary, str(offset), str(got.start_offset), str(got.end_offset), got.content]),
                  flush=True)
    _, start, end = obj.get_attribute_run(0, False)
    print("\t".join(["attributes", str(start), str(end)]), flush=True)
    print("\t".join(["alive", obj.get_name()]), flush=True)


def combo(pid, path):
    obj = at_path(pid, path)
    value = obj.get_text(0, obj.get_character_count()) if "Text" in obj.get_interfaces() else "(no text)"
    print("\t".join(["value", value]), flush=True)
    items = obj.get_child_at_index(0)
    selected = []
    for i in range(items.get_child_count()):
        item = items.get_child_at_index(i)
        if item is not None and item.get_state_set().contains(Atspi.StateType.SELECTED):
            selected.append(item.get_name())
    print("\t".join(["selected", "|".join(selected)]), flush=True)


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
    Atspi.set_timeout(ANSWER_MS, 15000)
    if mode == "tree":
        app = application(pid)
        if app is None:
            sys.exit(f"no application with process {pid} on the bus")
        tree(app, "")
    elif mode == "text":
        text(pid, sys.argv[3])
    elif mode == "combo":
        combo(pid, sys.argv[3])
    elif mode == "listen":
        listen(pid)
    else:
        sys.exit(f"unknown mode {mode}")


main()
