"""The window's sample states, read out of the one table of them
(tests/support/sample_state_table.h, which the window's tests and the window
benchmark compile): STATES is [(row, clicks, name, pay)], the pay text with
".", in the table's order of clicks."""
import os
import re

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "sample_state_table.h")
ROW = re.compile(r'\{\s*"([^"]*)",\s*(\d+),\s*"([^"]*)",\s*"([^"]*)"\s*\}')


def read_states(path=TABLE):
    """The table's rows; ValueError when the file holds none, or holds them
    out of the order of clicks."""
    with open(path, encoding="utf-8") as f:
        states = [(row, int(clicks), name, pay) for row, clicks, name, pay in ROW.findall(f.read())]
    if not states:
        raise ValueError(f"{path}: no row of the form {{\"row\", clicks, \"name\", \"pay\"}}")
    if any(a[1] >= b[1] for a, b in zip(states, states[1:])):
        raise ValueError(f"{path}: the rows are not in the order of clicks: {[s[1] for s in states]}")
    return states


STATES = read_states()
