// The browser has no X11 desktop: the page itself scales the screen to the window, so the game is never enlarged here.
#include "desktop_scale.hpp"

int x11_desktop_scale()
{
    return 1;
}
