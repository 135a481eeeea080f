// Compiled as part of Panelkit's core, which sits below its watermarks: must not compile.
#include "watermark_store.h"
