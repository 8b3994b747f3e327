// The whole factor an X11 desktop scales its programs by, as its Xft.dpi resource gives it.
#pragma once

// 1 where there is no X server, no Xft.dpi or less than twice the base 96.
int x11_desktop_scale();
