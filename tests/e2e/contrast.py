"""Contrast read from a screenshot's pixels (width, height, rows of RGB
bytes), as WCAG 2 defines it: the relative luminance of sRGB colours and the
ratio (L1 + 0.05) / (L2 + 0.05) of the lighter to the darker.

- text_contrast: a text on its background, inside a box: row by row the
  background is the row's commonest colour, the text the pixel that stands
  out most from it (a glyph's stem is drawn in the text's own colour).
- selection_box: where a field's selected text is, by its highlight: the
  commonest colour of the box after its base.
- focus_change: how far a control's keyboard focus indicator stands out: for
  each side of the control, the largest contrast between a pixel's colour
  without the focus and with it, in a band of two pixels either side of the
  edge (a field's selection starts three pixels inside).
"""
from collections import Counter


def _linear(channel):
    c = channel / 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def luminance(rgb):
    r, g, b = rgb
    return 0.2126 * _linear(r) + 0.7152 * _linear(g) + 0.0722 * _linear(b)


def ratio(a, b):
    """The contrast ratio of two colours, from 1 to 21."""
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def pixel(shot, x, y):
    row = shot[2][y]
    return tuple(row[3 * x:3 * x + 3])


def pixels(shot, box):
    """The colours of a box (x, y, width, height), clipped to the shot."""
    width, height, _ = shot
    x0, y0, w, h = box
    return [pixel(shot, x, y) for y in range(max(0, y0), min(height, y0 + h))
            for x in range(max(0, x0), min(width, x0 + w))]


def text_contrast(shot, box, edge=0):
    """(ratio, text colour, background colour) of the text inside the box,
    less `edge` pixels on each side (a field's or a button's frame): row by
    row, the row's commonest colour is its background (a button's face is a
    gradient), and the text the pixel that stands out most from it."""
    x, y, w, h = box[0] + edge, box[1] + edge, box[2] - 2 * edge, box[3] - 2 * edge
    best = (1.0, None, None)
    for row in range(y, y + h):
        colours = Counter(pixels(shot, (x, row, w, 1)))
        if not colours:
            continue
        background = colours.most_common(1)[0][0]
        text = max(colours, key=lambda c: ratio(c, background))
        best = max(best, (ratio(text, background), text, background), key=lambda b: b[0])
    return best


def selection_box(shot, box, edge=3):
    """(x, y, width, height) of the highlight inside a field's box: the
    pixels of the commonest colour after the base's, inside the field's
    edge; None when the inside has one colour."""
    x0, y0, w, h = box[0] + edge, box[1] + edge, box[2] - 2 * edge, box[3] - 2 * edge
    common = Counter(pixels(shot, (x0, y0, w, h))).most_common(2)
    if len(common) < 2:
        return None
    highlight = common[1][0]
    xs, ys = [], []
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            if pixel(shot, x, y) == highlight:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def focus_change(unfocused, focused, box, focused_box=None, band=2):
    """{side: largest contrast between the two shots' pixels} for the four
    sides of the box, each side a band of `band` pixels either side of its
    edge; focused_box is where the control is in the focused shot, when the
    view has scrolled between the two."""
    def sides(b):
        x, y, w, h = b
        return {"top": (x - band, y - band, w + 2 * band, 2 * band),
                "bottom": (x - band, y + h - band, w + 2 * band, 2 * band),
                "left": (x - band, y - band, 2 * band, h + 2 * band),
                "right": (x + w - band, y - band, 2 * band, h + 2 * band)}
    before, after = sides(box), sides(focused_box or box)
    return {side: max(ratio(a, b) for a, b in zip(pixels(unfocused, before[side]), pixels(focused, after[side])))
            for side in before}
