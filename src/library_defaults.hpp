// Defaults for the SDL library's own settings, given before SDL starts; a player's own settings win.
#pragma once

// Sets each of the library's settings that the player left unset.
void set_library_defaults();
