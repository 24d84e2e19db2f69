// The font stand-ins of this test program.
#include "prompt/font_standin.h"
