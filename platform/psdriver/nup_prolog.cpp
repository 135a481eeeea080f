#include "psdriver/nup_prolog.h"

#include <cstdio>

namespace qvx::psdriver {

std::string_view CorePrologText() {
  return "%%BeginResource: procset QvxCore 1.0 0\n"
         "/LH {showpage} bind def\n"
         "%%EndResource\n";
}

// Short names first (the N-up procedures are written with them), then the state the procedures
// keep, then the procedures. realshowpage is the sheet's real showpage: in N-up mode it shows only
// a sheet that holds pages, so flushing an empty sheet prints nothing. ";" leaves the current cell
// for the bare sheet; R does so before turning the grid, so startnup always starts from the sheet
// and may be called again for the same page. definenup, startnup and finalpage read exactly as
// render plug-ins redefine them.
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
         "/papermarg_nup 0 def /pagemarg_nup 0 def /nupcells 0 def\n"
         "/qvxshowpage /showpage load def\n"
         "/; {initclip matrix defaultmatrix setmatrix} bind def\n"
         "/R {; rotate} bind def\n"
         "/startpage {framenup {gsave N 0 0 pagew_nup pageh_nup rectstroke grestore} if"
         " N 0 0 pagew_nup pageh_nup rectclip} bind def\n"
         "/realshowpage {/LH load /nupshowpage load ne nupcells 0 gt or {qvxshowpage} if"
         " /nupcells 0 store} bind def\n"
         "/nupshowpage {/nupcells nupcells 1 add store nupcells nx_nup ny_nup mul ge {realshowpage} if"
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

}  // namespace qvx::psdriver
