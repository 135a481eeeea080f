// Drives the devmode request routine with arbitrary requests and sections, and checks each answer
// against the rules independently of the code that implements them.
//
// Input: byte 0 the request code, byte 1 flags (bit 0: the output section was defaulted first;
// bits 1, 2, 3: pass a null input section, output section or parameter record), then the input
// section's bytes, which also fill the output section when it was not defaulted.
#include <winbase.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devmode_defaults.h"
#include "devmode_request.h"

namespace {

// Three DWORDs, 12 bytes: size, signature and version. It is the smallest input section the
// harness allocates, and the offset where the copied bytes of a convert are compared.
constexpr size_t kHeaderSize = sizeof(OEM_DMEXTRAHEADER);

// Aborting turns a broken rule into a crash the fuzzer records together with its input. The rule
// text goes to stderr first, since the abort alone would not tell which check failed.
void Require(bool holds, const char* rule) {
  if (holds) return;
  std::fprintf(stderr, "rule broken: %s\n", rule);
  std::abort();
}

// The array is taken by reference so that N comes from the field itself. Only the last element is
// tested: a zero there stops any scan inside the array, whatever the earlier characters hold,
// while a string that ends early but has a nonzero last element still fails.
template <size_t N>
bool Terminated(const WCHAR (&text)[N]) {
  return text[N - 1] == 0;
}

// BOOL is an int, so a record filled from arbitrary bytes can hold 2 or -1, which this rejects
// although both count as true in a condition.
bool Flag(BOOL value) { return value == 0 || value == 1; }

bool Balance(LONG value) { return value >= -5 && value <= 5; }

void RequireValidWatermark(const WatermarkSpec& w) {
  Require(Terminated(w.name) && Terminated(w.text) && Terminated(w.fontFace), "watermark text terminated");
  // NaN needs its own test because each range comparison with it is false.
  Require(std::isnan(w.angle) || (w.angle >= -180.0 && w.angle <= 180.0), "angle within -180 to 180 or NaN");
  Require(w.fontStyle <= 3, "fontStyle 0 to 3");
  Require(w.effects <= 7, "effects 0 to 7");
  Require(w.intensity >= 1 && w.intensity <= 100, "intensity 1 to 100");
  Require(w.position <= 8, "position 0 to 8");
  Require(w.unitsInches <= 1, "unitsInches 0 or 1");
}

// States what must hold after a merge, whatever bytes went in. Field limits are written out as
// literals here, so a wrong limit in the code under test cannot also loosen the check.
void RequireValidRecord(const PluginDevmode& d) {
  Require(d.dwSize == 7648 && d.dwVersion == 10, "header size 7648 and version 10");
  // The signature is compared as it lies in memory: the DWORD reads QRVX from its high byte down,
  // so little-endian storage puts X first.
  Require(std::memcmp(reinterpret_cast<const char*>(&d) + 4, "XVRQ", 4) == 0, "signature QRVX");
  Require(Flag(d.watermarksOn) && Flag(d.watermarkOverPage) && Flag(d.rotate180), "watermark and rotation flags");
  Require(d.watermarkOrder <= 3, "watermarkOrder 0 to 3");
  RequireValidWatermark(d.watermarkFirst);
  RequireValidWatermark(d.watermarkOther);
  // The unsigned cast lets one upper bound also reject a negative value, which would become a huge
  // one.
  Require(static_cast<DWORD>(d.outputOption) <= 7, "outputOption 0 to 7");
  Require(d.pageSizePolicy <= 7, "pageSizePolicy 0 to 7");
  Require(Terminated(d.outputFilePath) && Terminated(d.holdUserName) && Terminated(d.holdPin) &&
              Terminated(d.accountNumber),
          "record text terminated");
  Require(Flag(d.blockPostScriptEscapes) && Flag(d.watermarkMarginAdjust) && Flag(d.accountNumberOn) &&
              Flag(d.suppressOutput) && Flag(d.keepDuplicateHeldJobs) && Flag(d.watermarkByEscape),
          "record flags");
  const FaxCoverInfo& f = d.faxCover;
  Require(Terminated(f.recipientFax) && Terminated(f.stationId) && Terminated(f.recipientName) &&
              Terminated(f.senderName) && Terminated(f.senderCompany) && Terminated(f.senderAddress) &&
              Terminated(f.reservedText) && Terminated(f.senderFax) && Terminated(f.senderVoice) &&
              Terminated(f.senderEmail) && Terminated(f.comments),
          "fax text terminated");
  Require(f.resolution == 0, "fax resolution 0");
  Require(Flag(f.sendCoverPage), "sendCoverPage 0 or 1");
  Require(f.coverParts <= 7, "coverParts 0 to 7");
  const ColorSettings& c = d.color;
  Require(c.correction <= 3, "correction 0 to 3");
  Require(c.rgbImages <= 4 && c.rgbText <= 4 && c.rgbGraphics <= 4, "RGB settings 0 to 4");
  Require(c.cmykImages <= 4 && c.cmykText <= 4 && c.cmykGraphics <= 4, "CMYK settings 0 to 4");
  Require(c.balanceOn <= 1, "balanceOn 0 or 1");
  Require(Balance(c.balanceCyan) && Balance(c.balanceMagenta) && Balance(c.balanceYellow) && Balance(c.balanceBlack),
          "balances -5 to 5");
  Require(c.tintwise <= 2, "tintwise 0 to 2");
}

// The fields the defaults leave alone, as bytes: watermarkOverPage, profileName, profileApplied.
bool SameUnassigned(const PluginDevmode& a, const PluginDevmode& b) {
  return a.watermarkOverPage == b.watermarkOverPage && a.profileApplied == b.profileApplied &&
         std::memcmp(a.profileName, b.profileName, sizeof(a.profileName)) == 0;
}

// Samples fields spread over the record instead of comparing all of it. The caller passes the
// record as it was before the request, because the fields that defaults do not assign must still
// hold their old values.
void RequireDefaults(const PluginDevmode& d, const PluginDevmode& before) {
  Require(d.dwSize == 7648 && d.dwVersion == 10 && d.dwSignature == DEVMODE_SIGNATURE, "defaulted header");
  Require(d.pageSizePolicy == 2 && d.watermarkMarginAdjust == 1 && d.faxCover.coverParts == 7 &&
              d.watermarkFirst.intensity == 100 && d.watermarkOther.unitsInches == 1 &&
              d.outputOption == OutputOption::Printer && d.color.tintwise == 0,
          "default values");
  Require(SameUnassigned(d, before), "unassigned fields kept");
}

// Owns a zeroed heap block of exactly the requested size, so an overrun meets the allocator's
// boundary and a short section reads as if padded with zeros. Copying is deleted because two
// owners would free the same block.
struct Buffer {
  explicit Buffer(size_t size) : bytes(static_cast<unsigned char*>(std::calloc(size, 1))), size(size) {
    if (bytes == nullptr) std::abort();
  }
  ~Buffer() { std::free(bytes); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  unsigned char* bytes;
  size_t size;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const DWORD mode = data[0];
  const uint8_t flags = data[1];
  const uint8_t* section = data + 2;
  const size_t sectionSize = size - 2;

  // The input holds its header and at least what it declares, as the host guarantees; it is
  // allocated at exactly that size so that a read past it is caught.
  Buffer in(std::max(sectionSize, kHeaderSize));
  std::memcpy(in.bytes, section, sectionSize);
  // Copied out instead of read through a cast pointer, which keeps the access free of alignment
  // and aliasing concerns.
  DWORD declared;
  std::memcpy(&declared, in.bytes, sizeof(declared));
  // Only an overstated size is lowered: 20 section bytes declaring 7648 become 20, while a
  // declared size below the header, such as 4, stays as it is.
  if (declared > in.size) {
    declared = static_cast<DWORD>(in.size);
    std::memcpy(in.bytes, &declared, sizeof(declared));
  }

  Buffer outBuffer(sizeof(PluginDevmode));
  auto* out = reinterpret_cast<PluginDevmode*>(outBuffer.bytes);
  // The raw bytes go in even when defaults follow, so the fields that defaults skip hold arbitrary
  // values and a change to them shows up.
  std::memcpy(out, section, std::min(sectionSize, sizeof(PluginDevmode)));
  if ((flags & 1) != 0) SetDevmodeDefaults(out);

  OEM_DMPARAM param{};
  param.cbSize = sizeof(param);
  param.pOEMDMIn = (flags & 2) != 0 ? nullptr : in.bytes;
  param.pOEMDMOut = (flags & 4) != 0 ? nullptr : out;
  // A marker value that shows whether the request wrote the size field; a refused request must
  // leave it in place.
  param.cbBufSize = 0x5A5A5A5A;
  const bool nullParam = (flags & 8) != 0;

  // Both snapshots are taken after the sections are final and before the call, so any difference
  // found later comes from the request.
  Buffer inBefore(in.size);
  std::memcpy(inBefore.bytes, in.bytes, in.size);
  const PluginDevmode outBefore = *out;

  // Cleared so that error 87 seen afterwards was set by this call and is not left from an earlier
  // input.
  SetLastError(0);
  const HRESULT result = HandleDevModeRequest(mode, nullParam ? nullptr : &param);

  // Checked before the branches below, so it covers refused requests and every mode.
  Require(std::memcmp(in.bytes, inBefore.bytes, in.size) == 0, "input section never written");
  const bool known = mode >= OEMDM_SIZE && mode <= OEMDM_MERGE;
  if (nullParam || !known) {
    Require(result == E_FAIL && GetLastError() == ERROR_INVALID_PARAMETER, "refused request: E_FAIL and error 87");
    Require(std::memcmp(out, &outBefore, sizeof(*out)) == 0 && param.cbBufSize == 0x5A5A5A5A,
            "refused request writes nothing");
    return 0;
  }
  Require(result == S_OK, "known request answers S_OK");
  if (mode == OEMDM_SIZE) {
    Require(param.cbBufSize == 7648, "size request reports 7648");
    Require(std::memcmp(out, &outBefore, sizeof(*out)) == 0, "size request writes no section");
    return 0;
  }
  // With no output section there is nothing further to compare; the S_OK result and the unchanged
  // input have already been checked.
  if (param.pOEMDMOut == nullptr) return 0;
  if (mode == OEMDM_DEFAULT) {
    RequireDefaults(*out, outBefore);
    return 0;
  }
  // Without input, convert must leave the output as it was, but merge must still bring the
  // existing output, arbitrary or defaulted, within the rules.
  if (param.pOEMDMIn == nullptr) {
    if (mode == OEMDM_CONVERT) Require(std::memcmp(out, &outBefore, sizeof(*out)) == 0, "convert without input");
    if (mode == OEMDM_MERGE) RequireValidRecord(*out);
    return 0;
  }

  // The signature sits at offset 4, after the size. It is compared with the output's signature
  // from before the call, since the call may rewrite that one.
  DWORD inSignature;
  std::memcpy(&inSignature, in.bytes + 4, sizeof(inSignature));
  const bool same = inSignature == outBefore.dwSignature;
  // Number of input bytes the request is expected to use: none when the signatures differ,
  // otherwise the declared size capped at the record's size.
  const size_t taken = same ? std::min<size_t>(declared, sizeof(PluginDevmode)) : 0;
  if (mode == OEMDM_CONVERT) {
    Require(out->dwSize == 7648 && out->dwVersion == 10, "converted header");
    // The header is left out because the output keeps its own size and version. With matching
    // signatures and 20 declared bytes, the 8 after the header must match; with 12 or fewer there
    // is nothing to compare.
    if (taken > kHeaderSize)
      Require(std::memcmp(reinterpret_cast<const unsigned char*>(out) + kHeaderSize, in.bytes + kHeaderSize,
                          taken - kHeaderSize) == 0,
              "convert copies the declared bytes");
    // A foreign signature means that no input is taken and the output falls back to defaults, with
    // its unassigned fields kept.
    if (!same) RequireDefaults(*out, outBefore);
    return 0;
  }
  RequireValidRecord(*out);
  // Validation has no rule for the profile fields: a whole record taken from the input keeps them.
  constexpr size_t kProfileFrom = offsetof(PluginDevmode, profileName);
  // A shorter input may end before or inside these fields, so only a full-length one is held to
  // this.
  if (taken == sizeof(PluginDevmode))
    Require(std::memcmp(reinterpret_cast<const unsigned char*>(out) + kProfileFrom, in.bytes + kProfileFrom,
                        sizeof(PluginDevmode) - kProfileFrom) == 0,
            "merge keeps the profile fields");
  return 0;
}
