/* The stb_vorbis decoder, compiled once for the audio module (Debian ships it as a header). The
   browser build leaves it out: the game's sounds are synthesised, and every byte is downloaded. */
#ifndef __EMSCRIPTEN__
#include <stb/stb_vorbis.h>
#endif
