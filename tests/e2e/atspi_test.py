#!/usr/bin/env python3
"""The real Veltrano as assistive technology reads it over AT-SPI: in a D-Bus
session of its own with the accessibility bus, on a virtual X server with a
window manager, both edit fields are asked every text query at every offset
from 0 to the length + 1, for every kind of boundary, at start and after a
click on "Löschen". Each call must answer within CALL_SECONDS, so a query that
freezes the program fails the test instead of blocking it. Then the name field
after Tab, and a press through the button's accessible action. Last, the
program started with AT_SPI_BUS_ADDRESS naming the accessibility bus (as
sandboxes and some sessions name it): its window's controls are on the bus.

Usage: atspi_test.py PATH_TO_VELTRANO

The queries run in a child process (this script with --reader) on Debian's
python3-pyatspi; the test reads its answers line by line with a deadline
(harness.JsonChild).
"""
import os
import subprocess
import sys

from accessibility_bus import (BUS_PIECES, PYATSPI, AccessibilityBus, actions, character_extents, descendants, extents,
                               press)
from harness import JsonChild, commands, run_test, say
from processes import run, wait_for
from program import Program
from xdisplay import X_PIECES, VirtualDisplay

CALL_SECONDS = 5
# AT-SPI's boundary kinds, in its numbering.
BOUNDARIES = ["char", "word start", "word end", "sentence start", "sentence end", "line start",
              "line end"]

# ----------------------------------------------------------------------------
# The reader: runs in its own process and answers one JSON command per line.


def reader():
    import pyatspi

    def application():
        def found():
            return next((app for app in pyatspi.Registry.getDesktop(0)
                         if app is not None and app.name == "Veltrano"), None)
        app = wait_for(found, 30, step=0.2)
        if app is None:
            raise RuntimeError("Veltrano did not appear on the accessibility bus")
        return app

    def find(role, name):
        return next((n for n in descendants(app) if n.getRoleName() == role and n.name == name), None)

    app = application()
    for command in commands():
        node = find(command["role"], command["name"])
        if node is None:
            say(error=f"no {command['role']} named {command['name']!r}")
            continue
        kind = command["do"]
        if kind == "text":
            text = node.queryText()
            say(text=text.getText(0, -1), caret=text.caretOffset, selections=text.getNSelections(),
                selection=list(text.getSelection(0)))
        elif kind == "extents":
            say(extents=list(extents(node)))
        elif kind == "press":
            say(pressed=press(node), names=actions(node))
        elif kind == "sweep":
            text = node.queryText()
            n = text.characterCount
            say(text=text.getText(0, -1), count=n)
            for offset in range(n + 2):
                for b, boundary in enumerate(BOUNDARIES):
                    for query, call in (("at", text.getTextAtOffset), ("before", text.getTextBeforeOffset),
                                        ("after", text.getTextAfterOffset)):
                        say(calling=f"getText{query.capitalize()}Offset({offset}, {boundary})")
                        s, start, end = call(offset, b)
                        say(query=query, offset=offset, boundary=boundary, answer=[s, start, end])
                say(calling=f"getAttributeRun({offset})")
                _, start, end = text.getAttributeRun(offset, False)
                say(query="run", offset=offset, answer=[start, end])
                say(calling=f"getCharacterExtents({offset})")
                say(query="box", offset=offset, answer=list(character_extents(node, offset)))
            say(done=True)


# ----------------------------------------------------------------------------
# The test.


class Reader(JsonChild):
    """The reader process; each answer waited for with a deadline."""

    def __init__(self, env):
        super().__init__([sys.executable, os.path.abspath(__file__), "--reader"], env)

    def next(self, waiting_for, seconds=CALL_SECONDS):
        answer = super().next(waiting_for, seconds)
        if "error" in answer:
            raise RuntimeError(answer["error"])
        return answer

    def ask(self, do, role, name, seconds=CALL_SECONDS):
        self.send(do=do, role=role, name=name)
        return self.next(f"{do} of {name}", seconds)


def check_sweep(check, reader, field, expected):
    """Every query on one field; checks each answer against the field's text."""
    tag = f"[{field} {expected!r}]"
    reader.send(do="sweep", role="text", name=field)
    head = reader.next(f"the text of {field}", seconds=30)  # the first call also walks the tree
    full, n = head["text"], head["count"]
    check(full == expected and n == len(expected), f"{tag} reads {full!r} ({n} characters)")
    at = {}
    calling = "the first query"
    while True:
        answer = reader.next(calling)
        if answer.get("done"):
            break
        if "calling" in answer:
            calling = answer["calling"]
            continue
        query, k = answer["query"], answer["offset"]
        where = f"{tag} {calling}"
        if query == "run":
            start, end = answer["answer"]
            if k > n:
                check((start, end) == (-1, -1), f"{where}: no run outside the text, got {start, end}")
            else:
                check(start <= k <= end and (k < end or k == n) and (start, end) == (0, n),
                      f"{where}: one run over the text that contains the offset, got {start, end}")
            continue
        if query == "box":
            x, y, w, h = answer["answer"]
            check((w > 0 and h > 0) == (k < n), f"{where}: a box for each character, got {w} x {h}")
            continue
        s, start, end = answer["answer"]
        boundary = answer["boundary"]
        if k > n:
            check((s, start, end) == ("", -1, -1), f"{where}: empty outside the text, got {s!r} {start, end}")
            continue
        inside = 0 <= start <= end <= n
        check(inside and s == full[start:end], f"{where}: {s!r} {start, end} is that range of the text")
        if query == "at":
            at[boundary, k] = (start, end)
            if k < n:
                check(start <= k < end, f"{where}: {start, end} contains the offset")
            else:
                check(end == n and (start == n) == (boundary == "char"),
                      f"{where}: at the end, the last unit (only the character empty), got {start, end}")
        elif query == "before" and (boundary, k) in at:
            check(end == at[boundary, k][0], f"{where}: ends where the unit at the offset starts")
        elif query == "after" and (boundary, k) in at:
            check(start == at[boundary, k][1], f"{where}: starts where the unit at the offset ends")


def wait_for_text(reader, field, expected, seconds=10):
    """The field's text once it reads as expected, or the last one read."""
    texts = []

    def read():
        texts.append(reader.ask("text", "text", field)["text"])
        return texts[-1] == expected
    wait_for(read, seconds)
    return texts[-1]


def main(check, argv):
    binary = os.path.abspath(argv[0])
    with AccessibilityBus() as bus, VirtualDisplay() as display:
        with check.case("the fields and the button") as case, Program(display, binary, bus=bus) as program, \
                Reader(program.env) as reader:
            try:
                read(case, program, reader)
            except (TimeoutError, RuntimeError):
                alive = program.proc.poll() is None
                print("the program", "still runs" if alive else f"ended with {program.proc.returncode}")
                raise
            case(program.close() == 0, "closes with alt+F4 and exit code 0")
        named_bus(check, display, bus, binary)


def read(case, program, reader):
    """Both fields swept at start and after a click, the name field after
    Tab, the button's press action."""
    for field, text in (("Gehalt", "660.625"), ("Name", "Pelvo")):
        check_sweep(case, reader, field, text)

    program.key("Tab")
    answer = reader.ask("text", "text", "Name")
    case(answer["selections"] == 1 and answer["selection"] == [0, 5] and answer["caret"] == 5,
         f"after Tab the name field has its text selected: {answer}")

    x, y, w, h = reader.ask("extents", "push button", "Löschen")["extents"]
    run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1", env=program.env)
    case(wait_for_text(reader, "Name", "Rusna") == "Rusna", "a click on the button shows Rusna")
    for field, text in (("Gehalt", "1553"), ("Name", "Rusna")):
        check_sweep(case, reader, field, text)

    answer = reader.ask("press", "push button", "Löschen")
    case(answer["pressed"], f"the button offers its press action: {answer}")
    case(wait_for_text(reader, "Name", "Tivok") == "Tivok", "pressed: the name field shows Tivok")
    case(wait_for_text(reader, "Gehalt", "659.950000000186") == "659.950000000186",
         "pressed: the pay field shows 659.950000000186")


def named_bus(check, display, bus, binary):
    """The program where the session names the accessibility bus."""
    address = subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                              "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"], env=dict(os.environ, **bus.env),
                             capture_output=True, text=True, timeout=10).stdout.strip()[2:-3]  # "('...',)"
    # QT_LINUX_ACCESSIBILITY_ALWAYS_ON unset: on because the session says
    # assistive technology listens.
    env = {"DBUS_SESSION_BUS_ADDRESS": bus.env["DBUS_SESSION_BUS_ADDRESS"], "AT_SPI_BUS_ADDRESS": address,
           "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": None}
    with check.case(f"with AT_SPI_BUS_ADDRESS={address}") as case, \
            Program(display, binary, extra_env=env) as program:
        case(program.controls() is not None, "the window's controls are on the accessibility bus")


if __name__ == "__main__":
    if sys.argv[1:] == ["--reader"]:
        sys.exit(reader())
    sys.exit(run_test(main, X_PIECES, BUS_PIECES, PYATSPI,
                      {"gdbus": ("the accessibility bus's address", "libglib2.0-bin")}))
