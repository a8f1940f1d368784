#!/usr/bin/python3
"""Prints, as JSON, the accessible tree of the program with the given process id.

Each node: role, name, description, extents (x, y, width, height on the screen), states, and
for a table or list the number of its selected rows (selectedRows).
Usage: atspi_tree.py PID
"""
import json
import sys

import pyatspi

STATES = {
    "focused": pyatspi.STATE_FOCUSED,
    "showing": pyatspi.STATE_SHOWING,
    "enabled": pyatspi.STATE_ENABLED,
    "active": pyatspi.STATE_ACTIVE,
    "selected": pyatspi.STATE_SELECTED,
}


def node(accessible):
    try:
        box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        extents = [box.x, box.y, box.width, box.height]
    except NotImplementedError:
        extents = None
    state = accessible.getState()
    try:
        selected_rows = accessible.queryTable().nSelectedRows
    except NotImplementedError:
        selected_rows = None
    return {
        "role": accessible.getRoleName(),
        "name": accessible.name or "",
        "description": accessible.description or "",
        "extents": extents,
        "states": [name for name, value in STATES.items() if state.contains(value)],
        "selectedRows": selected_rows,
        "children": [node(accessible.getChildAtIndex(i)) for i in range(accessible.childCount)],
    }


def main():
    pid = int(sys.argv[1])
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.get_process_id() == pid:
            print(json.dumps(node(application)))
            return 0
    print("null")
    return 0


if __name__ == "__main__":
    sys.exit(main())
