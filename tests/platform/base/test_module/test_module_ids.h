// Identifiers of the test module's resources.
#pragma once

#define IDS_PLAIN 1
#define IDS_TRAILING_BLANKS 17
#define IDS_ESCAPES 18
#define IDS_QUOTED 19
#define IDS_LONG 300
#define IDS_EMPTY_NEIGHBOUR 302
#define IDD_PROMPT 110
#define IDC_SPIN 1001
#define DS_MODALFRAME_TEST 0x80L
