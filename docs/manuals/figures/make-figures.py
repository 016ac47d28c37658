#!/usr/bin/env python3
"""Draws the figures of the measurement principle document as SVG.

The SVGs are kept in the repository beside this script; run it again after changing a figure.
Sizes are large on purpose: the document builder rasterises an SVG at its own size before
placing it on the page, so a large drawing stays sharp in the PDF.
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = 'font-family="Liberation Sans" font-size="30"'


def polyline(points, colour, width, dash=None):
    coords = " ".join(f"{x:.1f},{y:.1f}" for x, y in points)
    extra = f' stroke-dasharray="{dash}"' if dash else ""
    return f'<polyline points="{coords}" fill="none" stroke="{colour}" stroke-width="{width}"{extra}/>'


def waveforms():
    w, h = 1600, 760
    left, right, mid, amp = 110, 1560, 360, 270
    periods = 1.5
    n = 600

    def x_of(i):
        return left + (right - left) * i / n

    def phase(i):
        return 2 * math.pi * periods * i / n

    voltage = [math.sin(phase(i)) for i in range(n + 1)]
    # A metal-oxide arrester: a strongly non-linear resistive current in phase with the voltage,
    # and a larger capacitive current leading it by a quarter period.
    resistive = [0.30 * math.copysign(abs(v) ** 9, v) for v in voltage]
    capacitive = [0.80 * math.cos(phase(i)) for i in range(n + 1)]
    total = [c + r for c, r in zip(capacitive, resistive)]

    def pts(values):
        return [(x_of(i), mid - amp * v) for i, v in enumerate(values)]

    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">',
             f'<rect x="0" y="0" width="{w}" height="{h}" fill="white"/>',
             f'<line x1="{left}" y1="{mid}" x2="{right}" y2="{mid}" stroke="#777777" stroke-width="2"/>',
             f'<line x1="{left}" y1="{mid - amp - 40}" x2="{left}" y2="{mid + amp + 40}" stroke="#777777" stroke-width="2"/>',
             f'<text x="{right - 30}" y="{mid + 45}" {FONT} fill="#444444">t</text>',
             polyline(pts(voltage), "#888888", 4, "18,12"),
             polyline(pts(capacitive), "#2e7d32", 4, "6,8"),
             polyline(pts(total), "#0b3d66", 6),
             polyline(pts(resistive), "#c62828", 6)]
    legend = [("#888888", "18,12", "voltage u"), ("#2e7d32", "6,8", "capacitive current"),
              ("#c62828", None, "resistive current"), ("#0b3d66", None, "total leakage current")]
    y = h - 60
    x = left
    for colour, dash, label in legend:
        parts.append(polyline([(x, y - 10), (x + 70, y - 10)], colour, 6, dash))
        parts.append(f'<text x="{x + 85}" y="{y}" {FONT} fill="#222222">{label}</text>')
        x += 370
    parts.append("</svg>")
    return "\n".join(parts)


def arrow(x1, y1, x2, y2, colour, width=7):
    ang = math.atan2(y2 - y1, x2 - x1)
    head = 34
    a1 = (x2 - head * math.cos(ang - 0.35), y2 - head * math.sin(ang - 0.35))
    a2 = (x2 - head * math.cos(ang + 0.35), y2 - head * math.sin(ang + 0.35))
    shaft_end = (x2 - 0.8 * head * math.cos(ang), y2 - 0.8 * head * math.sin(ang))
    return (f'<line x1="{x1:.1f}" y1="{y1:.1f}" x2="{shaft_end[0]:.1f}" y2="{shaft_end[1]:.1f}" '
            f'stroke="{colour}" stroke-width="{width}"/>'
            f'<polygon points="{x2:.1f},{y2:.1f} {a1[0]:.1f},{a1[1]:.1f} {a2[0]:.1f},{a2[1]:.1f}" fill="{colour}"/>')


def phasors():
    w, h = 1600, 680
    ox, oy = 420, 520
    scale = 520

    def at(mag, deg):
        r = math.radians(deg)
        return ox + scale * mag * math.cos(r), oy - scale * mag * math.sin(r)

    current = at(1.0, 38)      # third harmonic in the current channel
    probe = at(0.62, 88)       # probe's third harmonic, scaled to the current channel
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">',
             f'<rect x="0" y="0" width="{w}" height="{h}" fill="white"/>',
             f'<line x1="{ox - 300}" y1="{oy}" x2="{ox + 700}" y2="{oy}" stroke="#999999" stroke-width="2"/>',
             f'<line x1="{ox}" y1="{oy + 80}" x2="{ox}" y2="{oy - 420}" stroke="#999999" stroke-width="2"/>',
             f'<text x="{ox + 620}" y="{oy + 45}" {FONT} fill="#555555">reference</text>',
             arrow(ox, oy, *current, "#0b3d66"),
             arrow(ox, oy, *probe, "#2e7d32"),
             arrow(*probe, *current, "#c62828", 8),
             f'<text x="{current[0] + 20:.0f}" y="{current[1] + 10:.0f}" {FONT} fill="#0b3d66">I3 of the leakage current</text>',
             f'<text x="{probe[0] - 330:.0f}" y="{probe[1] - 20:.0f}" {FONT} fill="#2e7d32">I3 from the field probe</text>',
             f'<text x="{(probe[0] + current[0]) / 2 + 10:.0f}" y="{(probe[1] + current[1]) / 2 - 25:.0f}" {FONT} '
             f'fill="#c62828" font-weight="bold">I3res</text>',
             f'<text x="{ox + 40}" y="{oy + 110}" {FONT} fill="#222222">I3res = I3 (leakage current) − I3 (field probe, compensated)</text>',
             "</svg>"]
    return "\n".join(parts)


for name, svg in (("waveforms.svg", waveforms()), ("phasors.svg", phasors())):
    with open(os.path.join(HERE, name), "w", encoding="utf-8") as f:
        f.write(svg + "\n")
