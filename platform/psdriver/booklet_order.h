// Where the pages of a booklet go: padded with blank pages to a multiple of four and placed two
// to a sheet side, so that the sides printed back to back and folded read 1 to n.
#pragma once

namespace qvx::psdriver {

// The booklet's page count for a document's pages: the next multiple of four.
int BookletPageCount(int pages);

// The page (from 1) at an output place of a booklet of bookletPages pages (a multiple of four).
// Places count from 0, two to a side, the first half of a side first: side 1 is [n, 1], side 2
// [2, n-1], side 3 [n-2, 3], side 4 [4, n-3] and so on.
int BookletPageAt(int bookletPages, int place);

}  // namespace qvx::psdriver
