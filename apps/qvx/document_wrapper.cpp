#include "document_wrapper.h"

#include <cstdio>

namespace qvx {
namespace {

std::string Name(int document) { return "qvxdoc" + std::to_string(document); }

std::string Numbers(std::initializer_list<double> values) {
  std::string text;
  for (const double value : values) {
    char number[32];
    std::snprintf(number, sizeof number, "%.9g", value);
    if (!text.empty()) text += ' ';
    text += number;
  }
  return text;
}

}  // namespace

// The driver owns the page device and the page's end: the document's showpage does nothing (also
// where its prolog bound it into procedures, since it is defined before the prolog runs), its
// setpagedevice only tells the page size to fit the page from, and currentpagedevice answers with
// that size (documents that ask for a size only when it differs from the current one ask). qvxfit draws a page of w by h
// points on the page's area: turned a quarter when allowed and the orientations differ, shrunk when
// larger, centred.
std::string DocumentHeader(int document, PaperSize medium) {
  const std::string dict = Name(document);
  return "\n%%BeginDocument: " + dict + "\nuserdict /qvxbase countdictstack put userdict /" + dict +
         " 64 dict put " + dict + " begin\n/qvxsize [" + Numbers({medium.width, medium.height}) +
         "] def /qvxinpage false def\n/showpage {} def\n"
         "/setpagedevice {dup /PageSize known {/PageSize get aload pop 2 copy 2 array astore " +
         dict + " exch /qvxsize exch put " + dict + " /qvxinpage get {qvxfit} {pop pop} ifelse} {pop} ifelse} bind def\n"
         "/currentpagedevice {currentpagedevice dup length 1 add dict copy dup /PageSize " + dict +
         " /qvxsize get put} bind def\n"
         "/qvxfit {" + dict + " begin /qvxh exch def /qvxw exch def qvxpm setmatrix /qvxaw qvxpw def /qvxah qvxph def\n"
         " qvxturn qvxw qvxh gt qvxaw qvxah gt ne and {qvxaw 0 translate 90 rotate /qvxaw qvxph def /qvxah qvxpw def} if\n"
         " /qvxscale qvxaw qvxw div qvxah qvxh div 2 copy gt {exch} if pop def qvxscale 1 gt {/qvxscale 1 def} if\n"
         " qvxaw qvxw qvxscale mul sub 2 div qvxah qvxh qvxscale mul sub 2 div translate qvxscale dup scale end} bind def\n";
}

std::string DocumentFooter(int document) {
  const std::string dict = Name(document);
  return "\nuserdict /" + dict + "stack countdictstack array dictstack dup length qvxbase sub qvxbase exch getinterval put\n"
         "countdictstack qvxbase sub {end} repeat\n%%EndDocument\n";
}

// Whatever the page leaves on the stacks is removed with its saved state.
std::string PageHeader(int document, const PagePlacement& placement, const std::optional<PaperSize>& medium) {
  const std::string dict = Name(document);
  const double* m = placement.toPoints;
  return "\n%%BeginDocument: " + dict + "\n/qvxpage save def mark /qvxdicts countdictstack def\n" + dict +
         " begin [" + Numbers({m[0], m[1], m[2], m[3], m[4], m[5]}) + "] concat /qvxpm matrix currentmatrix def /qvxpw " +
         Numbers({placement.paper.width}) + " def /qvxph " + Numbers({placement.paper.height}) + " def /qvxturn " +
         (placement.turn ? "true" : "false") + " def /qvxinpage true def\n" +
         (medium ? Numbers({medium->width, medium->height}) : std::string("qvxsize aload pop")) + " qvxfit end\n" + dict +
         "stack {begin} forall /showpage {} def\n";
}

std::string PageFooter() {
  return "\ncountdictstack qvxdicts sub {end} repeat cleartomark qvxpage restore\n%%EndDocument\n";
}

}  // namespace qvx
