#include "gdi/ps_draw.h"

namespace qvx::gdi {

// Defined in globaldict from global memory, so the end of the page that carries them keeps them.
// Qnf makes a Type 3 font whose glyphs Qg adds: each glyph is [advance 0 llx lly urx ury {path}]
// in font units, its path written with m l c h, which bind turns into the operators. Glyphs are
// named by their codes (/0 to /255).
std::string_view PsDrawingProcedures() {
  return "%%BeginResource: procset QvxDraw 1.0 0\n"
         "currentglobal true setglobal globaldict begin\n"
         "/QvxOps 4 dict def QvxOps begin /m /moveto load def /l /lineto load def /c /curveto load def"
         " /h /closepath load def end\n"
         "/QvxEnc 256 array def 0 1 255 {QvxEnc exch dup 3 string cvs cvn put} for\n"
         "/Qnf {9 dict begin /FontName exch def /FontMatrix exch def /FontType 3 def /FontBBox [0 0 0 0] def\n"
         " /Encoding QvxEnc def /CharProcs 64 dict def\n"
         " /BuildGlyph {exch /CharProcs get exch 2 copy known {get aload pop 7 1 roll setcachedevice exec fill}\n"
         "  {pop pop} ifelse} bind def\n"
         " /BuildChar {1 index /Encoding get exch get 1 index /BuildGlyph get exec} bind def\n"
         " FontName currentdict end definefont pop} bind def\n"
         "/Qg {dup 6 get QvxOps begin bind end pop exch QvxEnc exch get exch\n"
         " 3 -1 roll findfont /CharProcs get 3 1 roll put} bind def\n"
         "/Qgb {currentglobal true setglobal} bind def /Qge {setglobal} bind def\n"
         "/Qsf {exch findfont exch makefont setfont} bind def\n"
         "/Qt {gsave 3 1 roll translate dup 0 ne {neg rotate} {pop} ifelse 0 0 moveto show grestore} bind def\n"
         "/Qx {gsave 3 1 roll translate dup 0 ne {neg rotate} {pop} ifelse 0 0 moveto xshow grestore} bind def\n"
         "/Qc {3 {255 div 3 1 roll} repeat setrgbcolor} bind def /Qw {255 div setgray} bind def /Qn /newpath load def /Qm /moveto load def /Ql /lineto load def\n"
         "/Qv /curveto load def /Qh /closepath load def /Qf /fill load def /Qe /eofill load def\n"
         "/Qr /rectfill load def\n"
         "/Qs {gsave setlinewidth 1 setlinecap 1 setlinejoin stroke grestore newpath} bind def\n"
         "/Qk {gsave newpath rectclip} bind def /Qo /grestore load def\n"
         "end setglobal\n"
         "%%EndResource\n";
}

}  // namespace qvx::gdi
