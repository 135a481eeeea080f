// The PostScript fragments the plug-in inserts into the job stream, byte for byte. The N-up texts
// reuse and redefine procedures of the core driver's own N-up prolog (definenup, startnup,
// finalpage, realshowpage, nupv, ...); the plug-in itself defines only sn1, sn2 and dn1 to dn6.
#pragma once

#include <cstddef>
#include <string_view>

namespace jobscribe::postscript {

// Supplies PostScript text as constants of two kinds. Those ending in _FORMAT hold printf
// conversions and double a literal percent sign, so the page comment comes out as "%%Page: 1 1";
// the others are plain text. The N-up texts pass values through the operand stack and through
// names they define, so the capture text has to run before either replay text, which reads those
// names.
inline constexpr char VERSION_COMMENT_FORMAT[] = "%%%%Quorvex PS System Driver Version:  %s\n";
inline constexpr char DRIVER_VERSION[] = "3.0";

// The "[" is the mark that cleartomark clears back to, and stopped catches a refused
// setpagedevice, so neither an error nor leftover operands reach the job.
inline constexpr char PAGE_SIZE_POLICY_FORMAT[] =
    "[{\r\n<< currentpagedevice /InputAttributes get 0 get /PageSize get /PageSize exch /Policies << "
    "/PageSize %d >> >> setpagedevice\r\n} stopped cleartomark\r\n";

inline constexpr char PAGE_COMMENT_FORMAT[] = "%%%%Page: %d %d\n";

// The dup leaves statusdict on the stack for both outcomes: begin takes it when the operator
// exists, pop discards it when not.
inline constexpr char MANUAL_DUPLEX_MODE_1[] =
    "statusdict dup /setmanualduplexmode known {begin 1 setmanualduplexmode end}{pop}ifelse\n";
inline constexpr char MANUAL_DUPLEX_MODE_2[] =
    "statusdict dup /setmanualduplexmode known {begin 2 setmanualduplexmode end}{pop}ifelse\n";

// The fax cover page is drawn as one plain page whatever N-up the job uses.
inline constexpr char NUP_NEUTRALISE_FOR_COVER[] =
    "/definenup {pop pop pop pop pop pop} def\n"
    "/startnup {pop pop} def\n"
    "userdict /realshowpage known {finalpage} if\r\n"
    "/finalpage {} def\n";

// Unlike the cover-page versions these pop nothing, so operands pushed for definenup and startnup
// stay on the stack.
inline constexpr char NUP_EMPTY_PROCEDURES[] = "/definenup {} def\n/startnup {} def\n/finalpage {} def\n";

// Operands go back deepest first, the reverse of the order in which the capture text took them
// off.
inline constexpr char NUP_REPLAY[] =
    "dn6 dn5 dn4 dn3 dn2 dn1 definenup\n"
    "sn2 sn1 startnup\n";

inline constexpr char NUP_REPLAY_AFTER_SHEET[] =
    "finalpage\n"
    "dn6 dn5 dn4 dn3 dn2 dn1 definenup\n"
    "sn2 sn1 startnup\n";

// For a clip box of 0 0 612 792, translate takes 612 792 as the new origin, and the half turn then
// points the axes back into the page. The two pops drop the unused lower-left corner.
inline constexpr char ROTATE_180[] = "clippath pathbbox translate 180 rotate pop pop\r\n";

// Takes the top of the stack first: the two startnup operands lie above the six of definenup.
inline constexpr char NUP_ARGUMENT_CAPTURE[] =
    "/sn1 exch def\n/sn2 exch def\n"
    "/dn1 exch def\n/dn2 exch def\n/dn3 exch def\n/dn4 exch def\n/dn5 exch def\n/dn6 exch def\n";

inline constexpr char ERASE_PAGE[] = "erasepage\n";

inline constexpr char NUP_START_PAGE_PROCEDURE[] =
    "/startnup {/pgy_nup ~ store /pgx_nup ~ store nupv aload !/ny_nup ~ store/nx_nup ~ store/pageh_nup ~ "
    "store /pagew_nup ~ store/borderlinewidth ~ store @/nupangle ~ store R clippath/nups pathbbox 3 -1 $ sub "
    "papermarg_nup sub ny_nup V pagemarg_nup sub pageh_nup V ~ 3 -1 $ sub papermarg_nup sub nx_nup V "
    "pagemarg_nup sub pagew_nup V 2 copy gt{~}if ! store nups @ +S/paperw_nup pagew_nup pagemarg_nup nups V "
    "add store/paperh_nup pageh_nup pagemarg_nup nups V add store pathbbox $m aload ! pagemarg_nup nups V @ 8 "
    "^ 11 ^ sub paperh_nup ny_nup mul sub add 2 V ~ 9 ^ 12 ^ sub paperw_nup nx_nup mul sub add 2 V 7 ^ 0 eq{8 "
    "-4 $ 4 2 $ 8 4 $}if 8 -2 $ add 0 gt{9}{neg 7} ? ^ add 4 -1 $ sub ~ 5 -2 $ add 0 gt{5}{neg 3}? ^ add 3 -1 "
    "$ sub 2 copy/yoffset ~ store/xoffset ~ store + ! ! ! !/paperw_nup paperw_nup paperh_nup $m idtransform "
    "abs/paperh_nup ~ store abs store/pagew_nup pagew_nup pageh_nup $m idtransform abs/pageh_nup ~ store abs "
    "store $m 0 get abs $m 1 get abs lt{ /nx_nup ny_nup/ny_nup nx_nup store store}if borderlinewidth 0 gt{.48 "
    "nups V @ /borderlinewidth ~ store Lw}{/framenup F d}? $m concat pgx_nup paperw_nup mul pgy_nup paperh_nup "
    "mul + $m matrix invertmatrix concat N startpage} def\n";
static_assert(sizeof NUP_START_PAGE_PROCEDURE - 1 == 1189);

inline constexpr char NUP_REDEFINE_PREFIX[] =
    "\n/definenup {/LH/nupshowpage ld nupv astore !/pgx_nup 0 store/pgy_nup 0 store} def\n";
// finalpage runs here under its previous definition, so this line must stay ahead of the one that
// replaces it.
inline constexpr char NUP_REDEFINE_SUFFIX[] =
    "userdict /realshowpage known {finalpage} if\r\n"
    "/finalpage {; realshowpage/LH/realshowpage ld} def\n";
// Each "- 1" leaves out a terminator: 83 + 1189 + 96 = 1368 bytes.
inline constexpr size_t NUP_REDEFINE_LENGTH =
    sizeof NUP_REDEFINE_PREFIX - 1 + sizeof NUP_START_PAGE_PROCEDURE - 1 + sizeof NUP_REDEFINE_SUFFIX - 1;
static_assert(NUP_REDEFINE_LENGTH == 1368);

}  // namespace jobscribe::postscript
