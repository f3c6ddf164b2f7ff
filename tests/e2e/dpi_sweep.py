"""The sweep over X desktops' resolutions that highdpi_test.py and
atspi_scaled_test.py run: the resolutions, each row a case that is handed
the layout found at 96 dpi, and the one check of the controls' places
against that layout."""
from desktops import near

DPIS = (96, 120, 144, 192)


def sweep(check, rows, label, drive):
    """For each row (its dpi first), drive(case, *row, at96) in a case named
    label(*row); at96 is the layout (a dict of boxes) that the 96 dpi row's
    drive returned, None before it."""
    at96 = None
    for row in rows:
        layout = None
        with check.case(label(*row)) as case:
            layout = drive(case, *row, at96)
        if row[0] == 96:
            at96 = layout


def lies_as_at_96(check, layout, at96, dpi):
    """Each control of the layout lies at its place at 96 dpi times dpi/96,
    within 2 pixels."""
    ratio = dpi / 96
    for key, box in layout.items():
        expected = tuple(v * ratio for v in at96[key])
        check(near(box, expected, slack=2), f"{key} lies at {box}: its place at 96 dpi times {ratio} {expected}")
