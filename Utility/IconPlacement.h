// Where the minimised dialog draws its icon: centred in the client area.
#pragma once

struct IconOrigin {
    int x;
    int y;
};

// (client - icon + 1) / 2 on each axis, with C++ division, which rounds toward
// zero: a client area smaller than the icon gives -15 for 0 and 32, not -16.
IconOrigin CentredIconOrigin(int clientWidth, int clientHeight, int iconWidth, int iconHeight);
