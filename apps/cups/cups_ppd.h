// libcups' printer description reader, which CUPS filters and drivers read a queue's options
// with. Its functions are marked as superseded by the network printing API, which reads no
// description files: a file that includes this header uses them without that warning.
#pragma once

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
