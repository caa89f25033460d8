"""A small assistive-technology client over the AT-SPI bus, as a screen
reader sees the desktop, run as its own process in the test's session (it
finds the accessibility bus through the session bus, as Orca does).

    atspi_client.py tree                  the window's objects, as JSON lines
                                          (role, name, description, states,
                                          actions, value, place on the screen)
    atspi_client.py act NAME ACTION       does an object's action by its name
    atspi_client.py set NAME VALUE        writes a slider's value
    atspi_client.py listen                prints state and value changes as
                                          JSON lines until it is stopped

NAME is an object's accessible name in the player's window; an object is
found only when exactly one has the name and it is a push button or a slider
(the names "Posizione" of the position box and the seek knob differ by role).
"""

import json
import sys

import pyatspi

APPLICATION = "Tunewheel"
ACTIVE_ROLES = ("push button", "slider")


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == APPLICATION:
            return app
    raise SystemExit(f"no application named {APPLICATION} on the accessibility bus")


def describe(obj, path):
    states = sorted(pyatspi.stateToString(s) for s in obj.getState().getStates())
    entry = {"path": path, "role": obj.getRoleName(), "name": obj.name, "description": obj.description,
             "states": states, "children": obj.childCount, "actions": [], "value": None, "extents": None}
    try:
        action = obj.queryAction()
        entry["actions"] = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        pass
    try:
        box = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        entry["extents"] = [box.x, box.y, box.width, box.height]
    except NotImplementedError:
        pass
    try:
        value = obj.queryValue()
        entry["value"] = {"current": value.currentValue, "minimum": value.minimumValue,
                          "maximum": value.maximumValue, "step": value.minimumIncrement}
    except NotImplementedError:
        pass
    return entry


def walk(obj, path, out):
    out.append(describe(obj, path))
    for index, child in enumerate(obj):
        if child is not None:
            walk(child, f"{path}/{index}", out)


def find(name):
    found = []

    def visit(obj):
        if obj.name == name and obj.getRoleName() in ACTIVE_ROLES:
            found.append(obj)
        for child in obj:
            if child is not None:
                visit(child)

    visit(application())
    if len(found) != 1:
        raise SystemExit(f"{len(found)} active objects named {name!r}")
    return found[0]


def tree():
    out = []
    for index, window in enumerate(application()):
        walk(window, str(index), out)
    for entry in out:
        print(json.dumps(entry))


def act(name, action_name):
    obj = find(name)
    action = obj.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if action_name not in names:
        raise SystemExit(f"{name!r} offers {names}, not {action_name!r}")
    print(json.dumps({"done": bool(action.doAction(names.index(action_name)))}))


def set_value(name, value):
    obj = find(name)
    obj.queryValue().currentValue = float(value)
    print(json.dumps({"value": obj.queryValue().currentValue}))


def listen():
    def report(event):
        source = event.source
        try:
            name, role = source.name, source.getRoleName()
        except Exception:  # an object gone while its event travelled
            name, role = None, None
        print(json.dumps({"type": str(event.type), "name": name, "role": role, "detail1": event.detail1,
                          "any": event.any_data if isinstance(event.any_data, (int, float, str)) else None}),
              flush=True)

    pyatspi.Registry.registerEventListener(report, "object:state-changed", "object:property-change:accessible-value",
                                           "object:value-changed")
    # Registered: what happens from now on is reported.
    print(json.dumps({"type": "ready"}), flush=True)
    pyatspi.Registry.start()


def main(argv):
    commands = {"tree": (tree, 0), "act": (act, 2), "set": (set_value, 2), "listen": (listen, 0)}
    if len(argv) < 2 or argv[1] not in commands or len(argv) - 2 != commands[argv[1]][1]:
        raise SystemExit(__doc__)
    command, _ = commands[argv[1]]
    command(*argv[2:])


if __name__ == "__main__":
    main(sys.argv)
