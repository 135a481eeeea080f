// Compiled as part of Panelkit's document events, which sit above its watermarks.
#include "watermark_drawing.h"
