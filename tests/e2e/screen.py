"""What a window shows, read from the X server as pixels: a screenshot of one
window as rows of (r, g, b), and the blocks of text drawn on a plain
background."""

import subprocess


def window_pixels(session, window):
    """The window's pixels now, as a list of rows of (r, g, b) tuples."""
    result = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"], env=session.env,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=20, check=True)
    data = result.stdout
    # A binary PPM: "P6", width, height, maximum, then the samples.
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height * 3]
    return [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


def save_png(session, window, path):
    subprocess.run(["import", "-window", str(window), path], env=session.env, stdin=subprocess.DEVNULL,
                   capture_output=True, timeout=20, check=True)


def text_blocks(rows, is_ink, gap=4):
    """Runs of rows holding ink, top to bottom, as (first row, last row).
    Rows apart by fewer than gap empty rows (the dot over an "i") are one run."""
    inked = [y for y, row in enumerate(rows) if any(is_ink(p) for p in row)]
    blocks = []
    for y in inked:
        if blocks and y - blocks[-1][1] <= gap:
            blocks[-1] = (blocks[-1][0], y)
        else:
            blocks.append((y, y))
    return blocks


class RowWatch:
    """One row of a window's pixels read straight from the X server, a few
    milliseconds a read: fast enough to time when a drawing changes."""

    def __init__(self, session, window, row):
        from Xlib import X, display
        self._x = X
        self._display = display.Display(session.display)
        self._window = self._display.create_resource_object("window", window)
        self._width = self._window.get_geometry().width
        self._row = row

    def pixels(self):
        image = self._window.get_image(0, self._row, self._width, 1, self._x.ZPixmap, 0xFFFFFFFF)
        data = image.data
        # 32-bit pixels, blue first.
        return [(data[4 * x + 2], data[4 * x + 1], data[4 * x]) for x in range(self._width)]

    def close(self):
        self._display.close()
