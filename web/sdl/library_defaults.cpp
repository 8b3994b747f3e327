// The browser's layer reads none of the SDL library's settings, and the page itself scales the screen to the window: the game gives no defaults here.
#include "library_defaults.hpp"

void set_library_defaults() {}
