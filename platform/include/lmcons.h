// Length limits of account names.
#pragma once

#define UNLEN 256
#define CNLEN 15
#define DNLEN CNLEN
