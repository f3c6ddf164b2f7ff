#!/usr/bin/env python3
"""The real Veltrano called over AT-SPI as a hostile client of the user's
session may call it: in a D-Bus session of its own with the accessibility
bus, on a virtual X server with a window manager, every object of the window
is asked every method of every interface it offers (read from the bridge's
own introspection) with hostile arguments (offsets -2^31, -5, -2, -1, the
length and past it, 2^31 - 1; swapped ranges; huge points; out-of-range
indices; non-BMP text), then sent each argument-taking method as a malformed
message without its arguments, in the start state, after one press of the
button, in the empty state and with both fields as long as they take; then a
few thousand seeded random calls, editing included. Each call must be answered within CALL_SECONDS (an error
reply is an answer); where the answer is determined it must be the exact one (an interface the name field
does not offer: UnknownInterface; a method an offered interface lacks: UnknownMethod; the pay field's
Value.SetCurrentValue: a reply). Afterwards the program must run, answer, and its
standard error be free of sanitizer reports (under the asan preset the same
test runs against the sanitized build). Offsets must count characters: a
field holding "a🙂b" has three.

Usage: atspi_hostile_test.py PATH_TO_VELTRANO [SEED] [--only=METHOD,...]
(--only sweeps those methods alone, with no random calls: to look at one
fault.)

The calls are made by a child process (this script with --caller) through
Gio (Debian's python3-gi) on the accessibility bus; it reports each call
before making it, so the test names the call that froze or ended the program
(harness.JsonChild).
"""
import os
import random
import subprocess
import sys
import tempfile
import time

from accessibility_bus import BUS_PIECES, GIO, AccessibilityBus
from harness import ChildEnded, JsonChild, commands, run_test, say
from processes import wait_for
from program import Program
from xdisplay import X_PIECES, VirtualDisplay

CALL_SECONDS = 3
RANDOM_CALLS = 3000
INT_MIN, INT_MAX, UINT_MAX = -2 ** 31, 2 ** 31 - 1, 2 ** 32 - 1
# Errors that are answers: the call was refused or is not offered.
REFUSALS = ("InvalidArgs", "UnknownMethod", "UnknownObject", "UnknownInterface", "NotSupported", "Failed",
            "AccessDenied", "UnknownProperty", "PropertyReadOnly")
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer", "SUMMARY: ")


# ----------------------------------------------------------------------------
# The caller: runs in its own process, one JSON command per line on stdin;
# says "calling" before each call and "answer" after it.


def caller(pid, only):
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib

    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)

    def raw(name, path, interface, method, signature=None, args=None, body=True):
        """One call; (True, answer) or (False, error name)."""
        message = Gio.DBusMessage.new_method_call(name, path, interface, method)
        if body and signature is not None:
            message.set_body(GLib.Variant(f"({signature})", tuple(args)))
        shown = repr(tuple(args)) if body and args is not None else " (no body)"
        say(calling=f"{path} {interface}.{method}{shown if len(shown) < 120 else shown[:100] + ' …)'}")
        began = time.monotonic()
        try:
            reply, _ = bus.send_message_with_reply_sync(message, Gio.DBusSendMessageFlags.NONE,
                                                        CALL_SECONDS * 1000, None)
            say(seconds=time.monotonic() - began)
        except GLib.Error as e:
            say(answer=None, error=f"timeout: {e.message}" if "Timeout" in e.message or "timed out" in e.message
                else f"no reply: {e.message}")
            return False, "no reply"
        if reply.get_message_type() == Gio.DBusMessageType.ERROR:
            error = reply.get_error_name() or ""
            if error.rsplit(".", 1)[-1] in ("NoReply", "ServiceUnknown", "Disconnected", "Timeout"):
                say(answer=None, error=f"no reply: {error}")
                return False, "no reply"
            say(answer=None, error=error)
            return False, error
        body = reply.get_body()
        value = body.unpack() if body is not None else ()
        say(answer=repr(value)[:200])
        return True, value

    def call(name, path, interface, method, signature="", args=()):
        ok, value = raw(name, path, interface, method, signature, args)
        return value if ok else None

    # The program's application on the bus: the registry's child whose
    # connection belongs to the program's process.
    def program_app():
        for name, path in call("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                               "org.a11y.atspi.Accessible", "GetChildren")[0]:
            got = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)),
                                GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
            if got == pid:
                return name, path
        return None
    app = wait_for(program_app, 30, step=0.2)
    if app is None:
        say(fatal="the program did not appear on the accessibility bus")
        return 1
    name = app[0]

    def objects():
        """Every object below the application: [(path, role name, name)]."""
        found, stack = [], [app[1]]
        while stack:
            path = stack.pop()
            children = call(name, path, "org.a11y.atspi.Accessible", "GetChildren")
            role = call(name, path, "org.a11y.atspi.Accessible", "GetRoleName")
            label = call(name, path, "org.freedesktop.DBus.Properties", "Get", "ss",
                         ("org.a11y.atspi.Accessible", "Name"))
            found.append((path, role[0] if role else "", label[0] if label else ""))
            stack.extend(p for _, p in (children[0] if children else []))
        return found

    def methods(path):
        """{interface: [(method, in-signature)]} of the object, from the
        bridge's introspection, and its properties {interface: [name]}."""
        xml = call(name, path, "org.freedesktop.DBus.Introspectable", "Introspect")
        offered = call(name, path, "org.a11y.atspi.Accessible", "GetInterfaces")
        if not xml or not offered:
            return {}, {}
        node = Gio.DBusNodeInfo.new_for_xml(xml[0])
        found, properties = {}, {}
        for interface in node.interfaces:
            if interface.name not in offered[0]:
                continue
            found[interface.name] = [(m.name, "".join(a.signature for a in m.in_args)) for m in interface.methods]
            properties[interface.name] = [p.name for p in interface.properties]
        return found, properties

    def length(path):
        text = call(name, path, "org.a11y.atspi.Text", "GetText", "ii", (0, -1))
        return len(text[0]) if text else 0

    def pools(n):
        return {"i": [INT_MIN, -5, -2, -1, 0, 1, n, n + 1, INT_MAX],
                "u": [0, 1, 2, 3, 99, UINT_MAX],
                "b": [False, True],
                "s": ["", "ö", "a\U0001F642b", "x" * 200],
                "d": [0.0, -1e308, float("nan")],
                "n": [-32768, 0, 32767],
                "v": [GLib.Variant("d", 1.5), GLib.Variant("s", "x")]}

    def hostile(signature, n):
        """Argument tuples for a method: each argument through its pool (the
        others at their first ordinary value), every offset the same hostile
        value, and hostile ranges and points in the leading two."""
        pool = pools(n)
        plain = {"i": 1, "u": 0, "b": False, "s": "ö", "d": 1.0, "n": 0, "v": GLib.Variant("d", 1.0)}
        if any(t not in pool for t in signature):
            return []
        base = [plain[t] for t in signature]
        tuples = []
        for k, t in enumerate(signature):
            for value in pool[t]:
                tuples.append(base[:k] + [value] + base[k + 1:])
        if signature.count("i") > 1:
            for value in pool["i"]:
                tuples.append([value if t == "i" else b for t, b in zip(signature, base)])
        if signature.startswith("ii"):
            for a, b in ((INT_MIN, -5), (0, -1), (5, 2), (n, n + 1), (-1, INT_MAX), (INT_MIN, INT_MAX),
                         (INT_MAX, INT_MIN), (0, n), (n + 1, INT_MAX)):
                tuples.append([a, b] + base[2:])
        return tuples

    def sweep():
        """Every method of every object; the number of calls."""
        calls = 0
        for path, role, label in objects():
            interfaces, properties = methods(path)
            n = length(path) if "org.a11y.atspi.Text" in interfaces else 0
            for interface, names in properties.items():
                if only:
                    break
                call(name, path, "org.freedesktop.DBus.Properties", "GetAll", "s", (interface,))
                for prop in names:
                    call(name, path, "org.freedesktop.DBus.Properties", "Get", "ss", (interface, prop))
                    for value in pools(n)["v"]:
                        call(name, path, "org.freedesktop.DBus.Properties", "Set", "ssv", (interface, prop, value))
                    calls += 3
            for interface, listed in interfaces.items():
                for method, signature in listed:
                    if only and method not in only:
                        continue
                    for args in hostile(signature, n) if signature else [()]:
                        call(name, path, interface, method, signature, args)
                        calls += 1
                    if signature:  # malformed: without its arguments, and with wrong ones
                        raw(name, path, interface, method, body=False)
                        raw(name, path, interface, method, "s", ("x",))
                        calls += 2
        return calls

    def random_calls(seed, count):
        rng = random.Random(seed)
        found = objects()
        table = [(path, methods(path)[0]) for path, _, _ in found]
        table = [(path, [(i, m, s) for i, ms in interfaces.items() for m, s in ms]) for path, interfaces in table]
        table = [(path, listed) for path, listed in table if listed]
        for _ in range(count):
            path, listed = rng.choice(table)
            interface, method, signature = rng.choice(listed)
            n = length(path) if interface.endswith(".Text") or interface.endswith("EditableText") else 3
            pool = pools(n)
            pool["i"] += [rng.randint(-3, n + 3) for _ in range(6)]
            pool["s"] += ["".join(rng.choice("ab 9.,\u0301\U0001F642ö") for _ in range(rng.randint(0, 12)))]
            if any(t not in pool for t in signature):
                continue
            call(name, path, interface, method, signature, [rng.choice(pool[t]) for t in signature])

    def find(role, label):
        return next((p for p, r, l in objects() if r == role and l == label), None)

    for command in commands():
        kind = command["do"]
        if kind == "sweep":
            say(done=f"{sweep()} calls answered")
        elif kind == "random":
            random_calls(command["seed"], command["count"])
            say(done=command["count"])
        elif kind == "determined":
            # Calls whose answer is determined: an interface the name field
            # does not offer (it holds no number, so no Value), a method that
            # an interface it offers lacks, and the pay's value set (the pay
            # field holds a number).
            def answer(field, interface, method, signature, args):
                ok, value = raw(name, find("text", field), interface, method, signature, args)
                return "reply" if ok else value
            say(done={"interface": answer("Name", "org.a11y.atspi.Value", "SetCurrentValue", "d", (1.0,)),
                      "method": answer("Name", "org.a11y.atspi.Text", "GetNothing", "i", (0,)),
                      "value": answer("Gehalt", "org.a11y.atspi.Value", "SetCurrentValue", "d", (1.0,))})
        elif kind == "press":
            button = find("push button", "Löschen")
            say(done=call(name, button, "org.a11y.atspi.Action", "DoAction", "i", (0,)) if button else None)
        elif kind == "texts":
            say(done={label: call(name, p, "org.a11y.atspi.Text", "GetText", "ii", (0, -1))
                      for p, r, label in objects() if r == "text"})
        elif kind == "long":
            # As long as a field takes: a whole-range query must stay linear.
            text = ("660.625 Pelvo \U0001F642 " * 3000)[:command["length"]]
            for field in ("Name", "Gehalt"):
                call(name, find("text", field), "org.a11y.atspi.EditableText", "SetTextContents", "s", (text,))
            say(done={f: length(find("text", f)) for f in ("Name", "Gehalt")})
        elif kind == "characters":
            field = find("text", command["field"])
            call(name, field, "org.a11y.atspi.EditableText", "SetTextContents", "s", (command["text"],))
            count = call(name, field, "org.freedesktop.DBus.Properties", "Get", "ss",
                         ("org.a11y.atspi.Text", "CharacterCount"))
            at = call(name, field, "org.a11y.atspi.Text", "GetTextAtOffset", "iu", (1, 0))
            char = call(name, field, "org.a11y.atspi.Text", "GetCharacterAtOffset", "i", (1,))
            say(done={"count": count[0] if count else None, "at": at, "char": char[0] if char else None})
    return 0


# ----------------------------------------------------------------------------
# The test.


class Caller(JsonChild):
    """The caller process, and its reports with a deadline for each."""

    def __init__(self, env, pid, only):
        super().__init__([sys.executable, os.path.abspath(__file__), "--caller", str(pid), only], env)
        self.calls = 0
        self.slowest = []

    def run(self, check, command, seconds=CALL_SECONDS + 5):
        """Sends a command and follows its calls to the end; the command's
        result, or None after a call that went unanswered."""
        self.send(**command)
        calling = "the first call"
        while True:
            try:
                report = self.next(calling, seconds if calling != "the first call" else 60)
            except TimeoutError:
                check(False, f"{calling}: no answer within {seconds} s")
                return None
            except ChildEnded:
                check(False, f"the caller ended during {calling}")
                return None
            if "fatal" in report:
                check(False, report["fatal"])
                return None
            if "calling" in report:
                calling = report["calling"]
                self.calls += 1
            elif "seconds" in report:
                self.slowest = sorted(self.slowest + [(report["seconds"], calling)], reverse=True)[:3]
            elif "answer" in report:
                error = report.get("error") or ""
                if error.startswith(("timeout", "no reply")):
                    check(False, f"{calling}: {error}")
                    return None
                if error and not error.rsplit(".", 1)[-1] in REFUSALS:
                    print(f"note: {calling}: {error}", flush=True)
            elif "done" in report:
                return report["done"]


def main(check, argv):
    options = [a for a in argv if a.startswith("--only=")]
    binary, *rest = [a for a in argv if not a.startswith("--only=")]
    binary = os.path.abspath(binary)
    seed = int(rest[0]) if rest else 20261224
    only = options[-1][len("--only="):] if options else ""
    # The program's standard error, for the sanitizers' reports.
    wrapper = ("sh", "-c", 'exec "$@" 2>"$VELTRANO_STDERR"', "sh")
    with tempfile.NamedTemporaryFile(prefix="veltrano-hostile-", suffix=".log") as log, \
            AccessibilityBus() as bus, VirtualDisplay() as display, \
            Program(display, binary, wrapper=wrapper, bus=bus, extra_env={"VELTRANO_STDERR": log.name}) as program:
        with check.case("calls") as case, Caller(program.env, program.proc.pid, only) as caller_:
            calls(case, program, caller_, seed, only)
        code = program.proc.poll()
        print("the program", "still runs" if code is None else f"ended with {code}", flush=True)
        if code is None:
            try:
                check(program.close(seconds=60) == 0, "closes with alt+F4 and exit code 0")
            except subprocess.TimeoutExpired:
                check(False, "the program closes with alt+F4")
        with open(log.name, errors="replace") as f:
            stderr = f.read()
        reports = [line for line in stderr.splitlines() if any(mark in line for mark in SANITIZER_MARKS)]
        check(not reports, "no sanitizer report: " + "; ".join(reports[:5]))
        if reports or check.failed:
            print(stderr[-4000:])


def calls(check, program, caller_, seed, only):
    """The sweeps in each state, the random calls and the last answers."""
    steps = [("determined answers", {"do": "determined"}), ("start", {"do": "sweep"}), ("press", {"do": "press"}),
             ("after one press", {"do": "sweep"})]
    steps += [("press", {"do": "press"})] * 8
    steps += [("empty", {"do": "sweep"}), ("long texts", {"do": "long", "length": 40000}),
              ("with long texts", {"do": "sweep"})]
    if not only:
        steps += [("random", {"do": "random", "seed": seed, "count": RANDOM_CALLS}),
                  ("after the random calls", {"do": "sweep"})]
    for what, command in steps:
        result = caller_.run(check, command)
        if result is None and command["do"] != "press":
            break
        alive = program.proc.poll() is None
        if not check(alive, f"{what}: the program runs (exit {program.proc.returncode})"):
            break
        if command["do"] in ("sweep", "long"):
            print(f"{what}: {result}", flush=True)
        if command["do"] == "determined":
            check(result == {"interface": "org.freedesktop.DBus.Error.UnknownInterface",
                             "method": "org.freedesktop.DBus.Error.UnknownMethod", "value": "reply"},
                  "the name field refuses Value.SetCurrentValue as an unknown interface and Text.GetNothing as "
                  f"an unknown method, the pay field sets its value: {result}")
    else:
        texts = caller_.run(check, {"do": "texts"})
        check(texts is not None and set(texts) == {"Name", "Gehalt"}, f"both fields answer: {texts}")
        chars = caller_.run(check, {"do": "characters", "field": "Name", "text": "a\U0001F642b"})
        check(chars == {"count": 3, "at": ["\U0001F642", 1, 2], "char": 0x1F642},
              f"'a🙂b' counts three characters, the emoji at 1: {chars}")
    print(f"{caller_.calls} calls in all; the slowest answers:", flush=True)
    for seconds, calling in caller_.slowest:
        print(f"  {seconds * 1000:.1f} ms  {calling}", flush=True)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--caller"]:
        sys.exit(caller(int(sys.argv[2]), set(filter(None, sys.argv[3].split(",")))))
    sys.exit(run_test(main, X_PIECES, BUS_PIECES, GIO))
