#include "psdriver/nup_prolog.h"

#include <cstdio>

namespace qvx::psdriver {

std::string_view CorePrologText() {
  return "%%BeginResource: procset QvxCore 1.0 0\n"
         "/LH {showpage} bind def\n"
         "%%EndResource\n";
}

// Short names first (the N-up procedures are written with them), then the state the procedures
// keep, then the procedures. definenup, startnup and finalpage read exactly as render plug-ins
// redefine them; everything they call is the driver's own.
// - nupshowpage (LH in N-up mode) ends the page's cell, shows the sheet when it is full
//   (nupflush) and places the next page in the next cell.
// - realshowpage is LH outside N-up mode, and what finalpage calls to show a partly filled sheet.
//   While N-up runs it only marks the sheet to be shown (nuppending): a plug-in that restarts
//   the N-up procedures page by page calls finalpage in the middle of a sheet, and whether the
//   sheet really ends is known only when the driver places the page that follows (nupsettle).
// - nupcell places the following page in cell n of the sheet; nupsettle (after it, with n) keeps
//   the sheet when the page went onto it past the first cell and shows a marked sheet otherwise.
// - startpage, the end of startnup, notes that the page was placed (nupplaced), so a page whose
//   N-up calls were neutralised (a fax cover page) gets a sheet of its own.
// ";" leaves the current cell for the bare sheet; R does so before turning the grid, so startnup
// always starts from the sheet and may be called again for the same page.
std::string_view NupPrologText() {
  return "%%BeginResource: procset QvxNup 1.0 0\n"
         "/~ {exch} bind def /@ {dup} bind def /! {pop} bind def /$ {roll} bind def\n"
         "/^ {index} bind def /? {ifelse} bind def /V {div} bind def /d {def} bind def\n"
         "/F false def /N {newpath} bind def /Lw {setlinewidth} bind def\n"
         "/+S {scale} bind def /+ {translate} bind def /ld {load def} bind def\n"
         "/$m matrix def /nupv 6 array def\n"
         "/nupangle 0 def /borderlinewidth 0 def /framenup true def /nups 1 def\n"
         "/pagew_nup 612 def /pageh_nup 792 def /paperw_nup 612 def /paperh_nup 792 def\n"
         "/nx_nup 1 def /ny_nup 1 def /pgx_nup 0 def /pgy_nup 0 def /xoffset 0 def /yoffset 0 def\n"
         "/papermarg_nup 0 def /pagemarg_nup 0 def /nupcells 0 def /nuppending false def /nupplaced false def\n"
         "/qvxshowpage /showpage load def\n"
         "/; {initclip matrix defaultmatrix setmatrix} bind def\n"
         "/R {; rotate} bind def\n"
         "/startpage {framenup {gsave N 0 0 pagew_nup pageh_nup rectstroke grestore} if"
         " N 0 0 pagew_nup pageh_nup rectclip /nupplaced true store} bind def\n"
         "/nupflush {qvxshowpage /nupcells 0 store /nuppending false store} bind def\n"
         "/realshowpage {/LH load /nupshowpage load eq {nupcells 0 gt {/nuppending true store} if} {nupflush}"
         " ifelse} bind def\n"
         "/nupcell {dup nx_nup mod exch nx_nup idiv ny_nup 1 sub exch sub startnup} bind def\n"
         "/nupsettle {0 gt nupplaced and {/nuppending false store} if nuppending {nupflush} if} bind def\n"
         "/nupshowpage {/nupcells nupcells 1 add store nupcells nx_nup ny_nup mul ge {nupflush} if"
         " nupcells nx_nup mod ny_nup 1 sub nupcells nx_nup idiv sub startnup} bind def\n"
         "/definenup {/LH/nupshowpage ld nupv astore !/pgx_nup 0 store/pgy_nup 0 store} def\n"
         "/startnup {/pgy_nup ~ store /pgx_nup ~ store nupv aload !/ny_nup ~ store/nx_nup ~ store/pageh_nup ~ "
         "store /pagew_nup ~ store/borderlinewidth ~ store @/nupangle ~ store R clippath/nups pathbbox 3 -1 $ "
         "sub papermarg_nup sub ny_nup V pagemarg_nup sub pageh_nup V ~ 3 -1 $ sub papermarg_nup sub nx_nup V "
         "pagemarg_nup sub pagew_nup V 2 copy gt{~}if ! store nups @ +S/paperw_nup pagew_nup pagemarg_nup nups "
         "V add store/paperh_nup pageh_nup pagemarg_nup nups V add store pathbbox $m aload ! pagemarg_nup nups "
         "V @ 8 ^ 11 ^ sub paperh_nup ny_nup mul sub add 2 V ~ 9 ^ 12 ^ sub paperw_nup nx_nup mul sub add 2 V "
         "7 ^ 0 eq{8 -4 $ 4 2 $ 8 4 $}if 8 -2 $ add 0 gt{9}{neg 7} ? ^ add 4 -1 $ sub ~ 5 -2 $ add 0 gt{5}{neg "
         "3}? ^ add 3 -1 $ sub 2 copy/yoffset ~ store/xoffset ~ store + ! ! ! !/paperw_nup paperw_nup "
         "paperh_nup $m idtransform abs/paperh_nup ~ store abs store/pagew_nup pagew_nup pageh_nup $m "
         "idtransform abs/pageh_nup ~ store abs store $m 0 get abs $m 1 get abs lt{ /nx_nup ny_nup/ny_nup "
         "nx_nup store store}if borderlinewidth 0 gt{.48 nups V @ /borderlinewidth ~ store Lw}{/framenup F d}? "
         "$m concat pgx_nup paperw_nup mul pgy_nup paperh_nup mul + $m matrix invertmatrix concat N startpage} "
         "def\n"
         "/finalpage {; realshowpage/LH/realshowpage ld} def\n"
         "/LH /realshowpage ld\n"
         "%%EndResource\n";
}

std::string SheetStartText(const NupLayout& layout, double pageWidth, double pageHeight) {
  char text[160];
  std::snprintf(text, sizeof text, "%d 0 %g %g %d %d definenup 0 %d startnup\n", layout.angle, pageWidth, pageHeight,
                layout.columns, layout.rows, layout.rows - 1);
  return text;
}

std::string CellText(const NupLayout& layout, double pageWidth, double pageHeight, int cell) {
  const std::string place = cell == 0 ? SheetStartText(layout, pageWidth, pageHeight)
                                      : std::to_string(cell) + " nupcell\n";
  return "/nupplaced false store\n" + place + std::to_string(cell) + " nupsettle\n";
}

std::string_view NupTrailerText() { return "finalpage\nnuppending {nupflush} if\n"; }

}  // namespace qvx::psdriver
