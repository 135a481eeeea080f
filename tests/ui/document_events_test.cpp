// The document events that need no job: the event filter, the watermark chosen per page, and the
// application escapes' refusals. Drawing through the events is printed end to end in qvx_tests.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devmode_defaults.h"
#include "document_events.h"
#include "page_cell_info.h"

namespace {

using panelkit::HandleDocumentEvent;

// DOCEVENT_FILTER ends in an array declared with one element. The seven DWORDs directly behind it
// give the handler real memory for up to eight entries.
struct Filter {
  DOCEVENT_FILTER header;
  DWORD more[7];
};

TEST(DocumentEvents, QueryFilterNamesTheFourEventsWhenThereIsRoom) {
  Filter small{};
  // Three slots are one short of the four events. The handler must then report the need and return
  // no entries, and the call still counts as a success.
  small.header.cElementsAllocated = 3;
  // The marker bytes make a write to the first slot visible.
  std::memset(small.header.aDocEventCall, 0xAB, sizeof(DWORD));
  int result = 0;
  ASSERT_EQ(S_OK, HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_QUERYFILTER, nullptr, &small, &result));
  EXPECT_EQ(DOCUMENTEVENT_SUCCESS, result);
  EXPECT_EQ(4u, small.header.cElementsNeeded);
  EXPECT_EQ(0u, small.header.cElementsReturned);
  EXPECT_EQ(0xABABABABu, small.header.aDocEventCall[0]) << "the array is left untouched";

  Filter room{};
  room.header.cElementsAllocated = 4;
  ASSERT_EQ(S_OK, HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_QUERYFILTER, nullptr, &room, &result));
  EXPECT_EQ(DOCUMENTEVENT_SUCCESS, result);
  EXPECT_EQ(4u, room.header.cElementsReturned);
  const DWORD* events = room.header.aDocEventCall;
  // Comparing vectors checks the order of the entries as well as their values.
  EXPECT_EQ((std::vector<DWORD>{6, 8, 7, 11}), std::vector<DWORD>(events, events + 4));

  // Without an output buffer the HRESULT is still S_OK, and the failure is reported through result
  // alone.
  ASSERT_EQ(S_OK, HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_QUERYFILTER, nullptr, nullptr, &result));
  EXPECT_EQ(DOCUMENTEVENT_FAILURE, result);
}

TEST(DocumentEvents, ResultsOfEventsAndEscapesWithoutAJob) {
  // The last argument is null here, so there is no place for a result and the HRESULT itself has
  // to carry the failure.
  EXPECT_EQ(E_FAIL, HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_STARTPAGE, nullptr, nullptr, nullptr));

  int result = 0;
  HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_ESCAPE, nullptr, nullptr, &result);
  EXPECT_EQ(DOCUMENTEVENT_FAILURE, result) << "an escape event without its record";

  DOCEVENT_ESCAPE prompt{0x10017, 0, nullptr};
  HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_ESCAPE, &prompt, nullptr, &result);
  EXPECT_EQ(DOCUMENTEVENT_FAILURE, result) << "the manual-duplex prompt reports -1";

  // result still holds the failure of the call before, so a success here proves that the handler
  // wrote it.
  DOCEVENT_ESCAPE other{0x10003, 0, nullptr};
  HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_ESCAPE, &other, nullptr, &result);
  EXPECT_EQ(DOCUMENTEVENT_SUCCESS, result);

  HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_STARTDOC, nullptr, nullptr, &result);
  EXPECT_EQ(DOCUMENTEVENT_SUCCESS, result) << "events the plug-in does not use succeed";
}

TEST(DocumentEvents, CellEscapesThatCannotBeReadAreRefused) {
  // A payload of the minimum size with the device mode behind it, its reference at offset 36.
  std::vector<BYTE> payload(96 + sizeof(DEVMODEW), 0);
  // The payload is a plain byte buffer, so the offset is copied in bytewise rather than stored
  // through a DWORD pointer.
  const auto setReference = [&](DWORD offset) {
    std::memcpy(payload.data() + kPageCellDevmodeOffset, &offset, sizeof offset);
  };
  // When data is false the escape carries a null pointer while size still claims a whole payload.
  struct Case {
    int size;
    DWORD reference;
    bool data;
  };
  const int whole = static_cast<int>(payload.size());
  // Each row breaks one condition and keeps the others good. A reference of 96 puts the end of the
  // device mode exactly on the payload's last byte, so 97 overruns by one. 0xFFFFFFF0 plus the
  // size of a device mode would wrap round in 32 bits to a small number, so a bounds check by
  // plain addition would let it pass.
  const Case cases[] = {
      {91, 96, true},                // shorter than the fields read
      {whole, 0, true},              // no device mode
      {whole, 97, true},             // a device mode running past the payload's end
      {whole, 0xFFFFFFF0u, true},    // a reference far outside the payload
      {whole, 96, false},            // no payload at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.reference));
    setReference(c.reference);
    DOCEVENT_ESCAPE escape{0x1000E, c.size, c.data ? payload.data() : nullptr};
    int result = 0;
    ASSERT_EQ(S_OK, HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_ESCAPE, &escape, nullptr, &result));
    EXPECT_EQ(DOCUMENTEVENT_FAILURE, result);
  }
}

TEST(DocumentEvents, TheOrderChoosesEachPagesWatermark) {
  PluginDevmode record{};
  SetDevmodeDefaults(&record);
  struct Case {
    DWORD order;
    int page;
    bool first;
  };
  // Order 1 takes the first watermark on every page, order 2 on odd pages, and order 3 on page 1
  // only, so its pages 2 and 5 take the other one. Orders 0 and 7 take the other one even on page
  // 1.
  const Case cases[] = {
      {1, 1, true},  {1, 2, true},  {2, 1, true},  {2, 2, false}, {2, 3, true},  {3, 1, true},
      {3, 2, false}, {3, 5, false}, {0, 1, false}, {0, 2, false}, {7, 1, false},
  };
  for (const Case& c : cases) {
    record.watermarkOrder = c.order;
    const WatermarkSpec* chosen = &panelkit::ChooseWatermark(record, c.page);
    // Addresses are compared, so the function has to return a reference into record itself. A copy
    // with the same content would fail.
    EXPECT_EQ(c.first ? &record.watermarkFirst : &record.watermarkOther, chosen)
        << "order " << c.order << " page " << c.page;
  }
}

}  // namespace
