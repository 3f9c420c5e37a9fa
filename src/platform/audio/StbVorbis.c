/* The stb_vorbis decoder, compiled once for the audio module (Debian ships it as a header). */
#include <stb/stb_vorbis.h>
