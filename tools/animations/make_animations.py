#!/usr/bin/env python3
"""Writes the sign-in screens' vector animations (JSON animation format) into data/assets/animations.

    python3 tools/animations/make_animations.py

Both are drawn here from scratch: a dark-navy card with soft glowing circles, candles that rise
one after another and a price line that draws itself. Each loops seamlessly: everything that
grows in fades out again before the last frame.
"""

import json
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "assets", "animations")


def rgb(hex_colour):
    hex_colour = hex_colour.lstrip("#")
    return [round(int(hex_colour[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)]


def still(value):
    return {"a": 0, "k": value}


def keys(*frames, ease=True):
    """frames: (time, value) pairs; eased in and out unless ease is False (then linear)."""
    out = []
    for index, (time, value) in enumerate(frames):
        key = {"t": time, "s": value if isinstance(value, list) else [value]}
        if index + 1 < len(frames):
            # One easing curve for every dimension of the value.
            key["o"] = {"x": 0.45, "y": 0} if ease else {"x": 0, "y": 0}
            key["i"] = {"x": 0.25, "y": 1} if ease else {"x": 1, "y": 1}
        out.append(key)
    return {"a": 1, "k": out}


def transform(position=(0, 0), anchor=(0, 0), scale=None, opacity=None):
    return {
        "ty": "tr",
        "p": still(list(position)),
        "a": still(list(anchor)),
        "s": scale if scale is not None else still([100, 100]),
        "r": still(0),
        "o": opacity if opacity is not None else still(100),
    }


def group(items, **placement):
    return {"ty": "gr", "it": items + [transform(**placement)]}


def rect(width, height, centre=(0, 0), radius=0):
    return {"ty": "rc", "d": 1, "s": still([width, height]), "p": still(list(centre)), "r": still(radius)}


def ellipse(diameter, centre=(0, 0)):
    return {"ty": "el", "d": 1, "s": still([diameter, diameter]), "p": still(list(centre))}


def polyline(points):
    zero = [[0, 0] for _ in points]
    return {"ty": "sh", "d": 1, "ks": still({"c": False, "v": [list(p) for p in points], "i": zero, "o": zero})}


def fill(colour, opacity=100):
    return {"ty": "fl", "c": still(rgb(colour) + [1]), "o": still(opacity), "r": 1}


def stroke(colour, width, opacity=100):
    return {"ty": "st", "c": still(rgb(colour) + [1]), "o": still(opacity), "w": still(width), "lc": 2, "lj": 2,
            "ml": 4}


def linear_gradient(start, end, stops):
    """stops: (position, colour) pairs."""
    values = []
    for position, colour in stops:
        values += [position] + rgb(colour)
    return {"ty": "gf", "o": still(100), "r": 1, "t": 1, "s": still(list(start)), "e": still(list(end)),
            "g": {"p": len(stops), "k": still(values)}}


def radial_glow(colour, radius):
    """A circle of `radius` fading from `colour` in the middle to transparent at its edge."""
    c = rgb(colour)
    values = [0] + c + [1] + c + [0, 1, 0.6, 0.35, 1, 0]
    return [ellipse(radius * 2),
            {"ty": "gf", "o": still(100), "r": 1, "t": 2, "s": still([0, 0]), "e": still([radius, 0]),
             "h": still(0), "a": still(0), "g": {"p": 2, "k": still(values)}}]


def layer(index, name, shapes, frames, opacity=None):
    return {
        "ddd": 0, "ind": index, "ty": 4, "nm": name, "sr": 1, "ao": 0, "bm": 0,
        "ks": {"o": opacity if opacity is not None else still(100), "r": still(0), "p": still([0, 0, 0]),
               "a": still([0, 0, 0]), "s": still([100, 100, 100])},
        "shapes": shapes, "ip": 0, "op": frames, "st": 0,
    }


def document(name, width, height, fps, frames, layers):
    # The first layer is drawn on top.
    for index, entry in enumerate(layers, start=1):
        entry["ind"] = index
    return {"v": "5.7.4", "nm": name, "fr": fps, "ip": 0, "op": frames, "w": width, "h": height, "ddd": 0,
            "assets": [], "layers": layers}


def pulse(frames, low, high, inverted):
    """Scale keys that breathe once per loop: low, high, low (or high, low, high when inverted)."""
    a, b = (high, low) if inverted else (low, high)
    return keys((0, [a, a]), (frames / 2, [b, b]), (frames, [a, a]))


def glows(frames, placements):
    out = []
    for index, (x, y, radius, colour, inverted) in enumerate(placements):
        out.append(group(radial_glow(colour, radius), position=(x, y),
                         scale=pulse(frames, 88, 112, inverted)))
    return out


def candles(frames, baseline, left, step, width, bodies, grow_from, grow_each, fade_at):
    """bodies: (bottom, top, wick low, wick high, rising) in pixels above the baseline."""
    out = []
    for index, (bottom, top, wick_low, wick_high, rising) in enumerate(bodies):
        x = left + index * step
        colour = "#2ED47A" if rising else "#FF5C6C"
        start = grow_from + index * grow_each
        middle = (bottom + top) / 2
        candle = [rect(3, wick_high - wick_low, (0, middle - (wick_low + wick_high) / 2), 1.5),
                  rect(width, top - bottom, (0, 0), 4), fill(colour)]
        # Before its first key and after its last a value holds.
        scale = keys((start, [100, 0]), (start + 14, [100, 100]))
        opacity = keys((start, 0), (start + 6, 100), (fade_at, 100), (frames - 4, 0))
        out.append(group(candle, position=(x, baseline - middle), scale=scale, opacity=opacity))
    return out


def drawn_line(frames, points, colour, width, draw_from, draw_to, fade_at, dot):
    """A price line whose end runs from the first point to the last, with a glowing dot at its head."""
    lengths = [0.0]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        lengths.append(lengths[-1] + math.hypot(x1 - x0, y1 - y0))
    total = lengths[-1]
    trim = {"ty": "tm", "s": still(0), "o": still(0), "m": 1,
            "e": keys((draw_from, 0), (draw_to, 100), ease=False)}
    # The first stroke of a group is drawn on top: the line over its soft halo.
    line = group([polyline(points), trim, stroke(colour, width), stroke(colour, width * 4, 18)])
    head_keys = [(draw_from, list(points[0]))]
    for point, length in zip(points[1:], lengths[1:]):
        head_keys.append((round(draw_from + (draw_to - draw_from) * length / total, 2), list(point)))
    head = {"ty": "gr", "it": radial_glow(colour, dot * 3) + [
        group([ellipse(dot), fill("#FFFFFF")]),
        {"ty": "tr", "p": keys(*head_keys, ease=False), "a": still([0, 0]), "s": still([100, 100]), "r": still(0),
         "o": still(100)}]}
    opacity = keys((draw_from, 0), (draw_from + 4, 100), (fade_at, 100), (frames - 4, 0))
    return [group([head, line], opacity=opacity)]


def card(width, height, radius, margin):
    inner_w, inner_h = width - 2 * margin, height - 2 * margin
    background = group([
        rect(inner_w, inner_h, (width / 2, height / 2), radius),
        linear_gradient((width / 2, margin), (width / 2, height - margin),
                        [(0, "#12254A"), (0.6, "#0C1A36"), (1, "#081226")]),
    ])
    rows = 5
    lines = [polyline([(margin + 24, y), (width - margin - 24, y)])
             for y in (round(margin + inner_h * row / rows, 1) for row in range(1, rows))]
    return background, [group(lines + [stroke("#FFFFFF", 1.5, 7)])]


def login_header():
    width, height, fps, frames = 800, 600, 30, 90
    background, grid = card(width, height, 36, 0)
    baseline = 470
    bodies = [(60, 120, 40, 140, True), (100, 150, 80, 175, True), (90, 130, 70, 160, False),
              (120, 190, 100, 210, True), (140, 180, 120, 205, False), (160, 240, 140, 262, True),
              (190, 230, 170, 250, False), (210, 300, 190, 322, True), (260, 350, 240, 372, True)]
    left, step = 120, 70
    rising = candles(frames, baseline, left, step, 30, bodies, 4, 4, 72)
    line_points = [(left + i * step, baseline - top - 28) for i, (_, top, _, _, _) in enumerate(bodies)]
    line = drawn_line(frames, line_points, "#5EC8FF", 5, 10, 58, 72, 16)
    glow = glows(frames, [(170, 140, 190, "#2F6BFF", False), (650, 190, 220, "#27C4F5", True),
                          (560, 520, 170, "#2ED47A", False)])
    return document("Market rising", width, height, fps, frames, [
        layer(0, "price line", line, frames),
        layer(0, "candles", rising, frames),
        layer(0, "grid", grid, frames),
        layer(0, "glows", glow, frames, opacity=still(55)),
        layer(0, "card", [background], frames),
    ])


def trade():
    width, height, fps, frames = 360, 360, 30, 72
    background, grid = card(width, height, 40, 0)
    baseline = 280
    bodies = [(30, 70, 18, 86, True), (60, 100, 46, 118, True), (50, 84, 38, 98, False),
              (84, 136, 70, 150, True), (120, 188, 104, 204, True)]
    left, step = 80, 50
    rising = candles(frames, baseline, left, step, 24, bodies, 4, 5, 56)
    line_points = [(left + i * step, baseline - top - 22) for i, (_, top, _, _, _) in enumerate(bodies)]
    line = drawn_line(frames, line_points, "#5EC8FF", 4, 8, 44, 56, 12)
    glow = glows(frames, [(90, 90, 110, "#2F6BFF", False), (280, 260, 120, "#2ED47A", True)])
    return document("Trade", width, height, fps, frames, [
        layer(0, "price line", line, frames),
        layer(0, "candles", rising, frames),
        layer(0, "grid", grid, frames),
        layer(0, "glows", glow, frames, opacity=still(55)),
        layer(0, "card", [background], frames),
    ])


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, build in (("login_header_animation.json", login_header), ("trade.json", trade)):
        path = os.path.join(OUT, name)
        with open(path, "w", encoding="utf-8") as out:
            json.dump(build(), out, separators=(",", ":"))
            out.write("\n")
        print("%s: %d bytes" % (os.path.normpath(path), os.path.getsize(path)))


if __name__ == "__main__":
    main()
