#!/usr/bin/env python3
"""Draws the toolbar icons (16x16) and the program icon (32x32) as XPM files.
Run from this folder; the XPM files are C arrays that the program includes."""

W = 16


def canvas(n=W):
    return [['.'] * n for _ in range(n)]


def px(c, x, y, k):
    if 0 <= y < len(c) and 0 <= x < len(c[0]):
        c[y][x] = k


def line(c, x0, y0, x1, y1, k):
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
    err = dx + dy
    while True:
        px(c, x0, y0, k)
        if x0 == x1 and y0 == y1:
            break
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


def rect(c, x0, y0, x1, y1, k, fill=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            if edge:
                px(c, x, y, k)
            elif fill:
                px(c, x, y, fill)


def ellipse(c, x0, y0, x1, y1, k):
    cx, cy, rx, ry = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
            if 0.7 <= d <= 1.15:
                px(c, x, y, k)


def page(c, fill='w'):
    rect(c, 3, 1, 12, 14, 'k', fill)


COLORS = {'.': 'None', 'k': '#000000', 'w': '#FFFFFF', 'b': '#1F4FB0', 'r': '#C02020',
          'g': '#208020', 'y': '#E0B020', 's': '#808080', 'l': '#A0C0F0'}


def icon_new():
    c = canvas(); page(c); line(c, 10, 1, 12, 3, 'k'); return c


def icon_open():
    c = canvas(); rect(c, 1, 5, 14, 13, 'k', 'y'); rect(c, 1, 3, 6, 5, 'k', 'y'); return c


def icon_save():
    c = canvas(); rect(c, 1, 1, 14, 14, 'k', 'b'); rect(c, 4, 2, 11, 6, 'k', 'w'); rect(c, 5, 10, 10, 14, 'k', 's'); return c


def icon_copy():
    c = canvas(); rect(c, 1, 1, 8, 10, 'k', 'w'); rect(c, 6, 5, 13, 14, 'k', 'w'); return c


def icon_paste():
    c = canvas(); rect(c, 2, 2, 11, 14, 'k', 'y'); rect(c, 5, 1, 8, 3, 'k', 's'); rect(c, 7, 6, 14, 14, 'k', 'w'); return c


def icon_undo():
    c = canvas(); line(c, 3, 8, 12, 8, 'b'); line(c, 3, 8, 6, 5, 'b'); line(c, 3, 8, 6, 11, 'b'); line(c, 12, 8, 12, 12, 'b'); return c


def icon_redo():
    c = icon_undo(); return [row[::-1] for row in c]


def icon_console():
    c = canvas(); rect(c, 1, 2, 14, 13, 'k', 'k'); line(c, 3, 5, 5, 7, 'g'); line(c, 5, 7, 3, 9, 'g'); line(c, 7, 10, 11, 10, 'g'); return c


def icon_output():
    c = canvas(); rect(c, 1, 2, 14, 13, 'k', 'w')
    for y in (5, 7, 9, 11):
        line(c, 3, y, 12 if y != 11 else 8, y, 's')
    rect(c, 1, 2, 14, 3, 'k', 'b'); return c


def icon_note():
    # A yellow note with lines of writing and its lower right corner folded.
    c = canvas(); rect(c, 2, 1, 13, 14, 'k', 'y')
    for y in (4, 6, 8, 10):
        line(c, 4, y, 11 if y != 10 else 8, y, 'k')
    for y in range(11, 15):
        for x in range(10, 14):
            d = (x - 10) + (y - 11)
            k = '.' if d > 3 else 'k' if d == 3 or x == 10 or y == 11 else 'w'
            px(c, x, y, k)
    return c


def graph_frame(c):
    line(c, 2, 1, 2, 13, 'k'); line(c, 2, 13, 14, 13, 'k')


def icon_graph_cp():
    c = canvas(); graph_frame(c)
    pts = [(3, 3), (5, 3), (7, 4), (8, 6), (9, 9), (11, 11), (14, 11)]
    for a, b in zip(pts, pts[1:]):
        line(c, *a, *b, 'b')
    return c


def icon_graph_gw():
    c = canvas(); graph_frame(c)
    pts = [(3, 11), (5, 10), (7, 6), (8, 4), (9, 6), (11, 10), (14, 11)]
    for a, b in zip(pts, pts[1:]):
        line(c, *a, *b, 'r')
    return c


def icon_import():
    c = canvas(); page(c)
    for y in (4, 7, 10):
        line(c, 5, y, 10, y, 's')
    line(c, 8, 12, 14, 12, 'g'); line(c, 8, 12, 10, 10, 'g'); line(c, 8, 12, 10, 14, 'g'); return c


def icon_import_dialog():
    c = canvas(); rect(c, 1, 2, 14, 13, 'k', 'w'); rect(c, 1, 2, 14, 4, 'k', 'b'); rect(c, 9, 10, 13, 12, 'k', 's')
    line(c, 3, 7, 10, 7, 's'); return c


def icon_autoscale():
    c = canvas(); graph_frame(c); line(c, 4, 4, 13, 4, 'g'); line(c, 4, 4, 4, 11, 'g')
    line(c, 13, 4, 13, 11, 'g'); line(c, 4, 11, 13, 11, 'g'); line(c, 5, 10, 12, 5, 'b'); return c


def magnifier(c):
    ellipse(c, 1, 1, 10, 10, 'k'); line(c, 9, 9, 14, 14, 'k'); line(c, 10, 9, 14, 13, 'k')


def icon_zoom_in():
    c = canvas(); magnifier(c); line(c, 3, 5, 8, 5, 'b'); line(c, 5, 3, 5, 8, 'b'); return c


def icon_zoom_out():
    c = canvas(); magnifier(c); line(c, 3, 5, 8, 5, 'b'); return c


def icon_fit():
    c = canvas(); graph_frame(c)
    for x, y in [(4, 10), (6, 8), (8, 7), (10, 5), (12, 4)]:
        rect(c, x - 1, y - 1, x, y, 'k')
    line(c, 3, 11, 13, 3, 'r'); return c


def icon_text():
    c = canvas(); line(c, 3, 2, 12, 2, 'k'); line(c, 3, 3, 12, 3, 'k'); line(c, 7, 2, 7, 13, 'k'); line(c, 8, 2, 8, 13, 'k')
    line(c, 5, 13, 10, 13, 'k'); return c


def icon_line():
    c = canvas(); line(c, 2, 13, 13, 2, 'k'); line(c, 3, 13, 13, 3, 'k'); return c


def icon_rectangle():
    c = canvas(); rect(c, 2, 4, 13, 11, 'k'); return c


def icon_ellipse():
    c = canvas(); ellipse(c, 1, 3, 14, 12, 'k'); return c


def icon_options():
    c = canvas(); graph_frame(c); rect(c, 6, 3, 14, 10, 'k', 'w')
    for y in (5, 7):
        line(c, 8, y, 12, y, 's')
    return c


def icon_program():
    n = 32
    c = canvas(n); rect(c, 0, 0, n - 1, n - 1, 'b', 'w'); line(c, 4, 3, 4, 27, 'k'); line(c, 4, 27, 29, 27, 'k')
    import math
    prev = None
    for i in range(26):
        x = 4 + i
        y = int(round(25 - 20 / (1 + math.exp((i - 12) / 3.0))))
        if prev:
            line(c, *prev, x, y, 'b')
        prev = (x, y)
    prev = None
    for i in range(26):
        x = 4 + i
        y = int(round(25 - 18 * math.exp(-((i - 12) / 4.5) ** 2)))
        if prev:
            line(c, *prev, x, y, 'r')
        prev = (x, y)
    return c


ICONS = {
    'new': icon_new, 'open': icon_open, 'save': icon_save, 'copy': icon_copy, 'paste': icon_paste,
    'undo': icon_undo, 'redo': icon_redo, 'console': icon_console, 'output': icon_output,
    'note': icon_note,
    'graph_cp': icon_graph_cp, 'graph_gw': icon_graph_gw, 'import_ascii': icon_import,
    'import_dialog': icon_import_dialog, 'auto_scale': icon_autoscale, 'zoom_in': icon_zoom_in,
    'zoom_out': icon_zoom_out, 'fit': icon_fit, 'add_text': icon_text, 'add_line': icon_line,
    'add_rectangle': icon_rectangle, 'add_ellipse': icon_ellipse, 'graph_options': icon_options,
    'program': icon_program,
}


def write_xpm(name, c):
    used = sorted({k for row in c for k in row})
    lines = ['/* XPM */', 'static const char* const icon_%s_xpm[] = {' % name,
             '"%d %d %d 1",' % (len(c[0]), len(c), len(used))]
    lines += ['"%s c %s",' % (k, COLORS[k]) for k in used]
    lines += ['"%s",' % ''.join(row) for row in c]
    lines[-1] = lines[-1].rstrip(',')
    lines.append('};')
    with open('%s.xpm' % name, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    for name, fn in ICONS.items():
        write_xpm(name, fn())
