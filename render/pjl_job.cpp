/*
 * Wraps the PostScript job in PJL lines built from the device mode, the document name and the
 * names of computer and user. WriteJobStart opens the PJL job, WriteJobSettings adds output,
 * colour and hold settings and then switches the printer to PostScript, and WriteJobEnd leaves
 * PostScript and closes the job, so they must run in that order. Text from outside passes through
 * PjlValue, and an absent value usually drops its line or attribute. DispatchInjection has checked
 * the core interface, device mode and job state that the three rely on.
 */
#include "pjl_job.h"

#include <winbase.h>

#include <iterator>
#include <memory>
#include <new>

#include "pjl_value.h"
#include "plugin_devmode.h"
#include "printer_queries.h"
#include "render_pdev.h"
#include "spool_text.h"

namespace jobscribe {

namespace {

constexpr char ESC = 27;
constexpr DWORD COMPUTER_NAME_BUFFER = 17;

template <size_t N>
PjlValue Converted(const WCHAR (&text)[N]) {
  return PjlValue::FromWide(text, N);
}

// The value is an argument and not the format, so a percent sign in a document or user name is not
// read as a conversion.
void WriteLine(PDEVOBJ pdevobj, IPrintCorePS2* core, const char* format, const char* value) {
  SpoolLine().Append(format, value).WriteTo(core, pdevobj);
}

PjlValue ComputerName() {
  char name[COMPUTER_NAME_BUFFER] = {};
  DWORD size = sizeof name;
  if (!GetComputerNameA(name, &size)) name[0] = '\0';
  return PjlValue::FromBytes(name, sizeof name);
}

PjlValue UserName() {
  // The nothrow form gives null on exhausted memory, which ends in a default result like a failed
  // name query, and not in an exception.
  std::unique_ptr<char[]> name(new (std::nothrow) char[LINE_BUFFER_SIZE]);
  if (!name) return {};
  DWORD size = LINE_BUFFER_SIZE;
  if (!GetUserNameA(name.get(), &size)) return {};
  return PjlValue::FromBytes(name.get(), LINE_BUFFER_SIZE);
}

// 0 does not get here, since WriteColorSettings tests for it; 3 and anything above give MANUAL.
const char* CorrectionText(DWORD value) {
  switch (value) {
    case 1: return "OFF";
    case 2: return "AUTO";
    default: return "MANUAL";
  }
}

const char* RgbText(DWORD value) {
  constexpr const char* TEXTS[] = {nullptr, "SRGBDISPLAY", "SRGBVIVID", "VIVID", "OFF"};
  // 0 and values from 5 up give nullptr, which makes the caller leave the line out; 2 gives
  // SRGBVIVID.
  return value < std::size(TEXTS) ? TEXTS[value] : nullptr;
}

const char* CmykText(DWORD value) {
  constexpr const char* TEXTS[] = {nullptr, "USCMYK", "EUROCMYK", "VIVIDCMYK", "OFF"};
  return value < std::size(TEXTS) ? TEXTS[value] : nullptr;
}

void WriteHoldUser(PDEVOBJ pdevobj, IPrintCorePS2* core, const PluginDevmode& devmode) {
  const PjlValue user = Converted(devmode.holdUserName);
  if (user.Present()) WriteLine(pdevobj, core, "@PJL SET USERNAME = \"%s\"\n", user.Text());
}

void WriteOutputCommands(PDEVOBJ pdevobj, IPrintCorePS2* core, const PluginDevmode& devmode) {
  const auto write = [&](const char* text) { WriteLine(pdevobj, core, "%s", text); };
  switch (devmode.outputOption) {
    case OutputOption::Fax: {
      const PjlValue number = Converted(devmode.faxCover.recipientFax);
      const PjlValue station = Converted(devmode.faxCover.stationId);
      // The QFAX line needs both values: if either is absent it is left out, though the resolution
      // line below is still written.
      if (number.Present() && station.Present())
        SpoolLine()
            .Append("@PJL QFAX PHONENUMBER = \"%s\" STATIONID = \"%s\"\n", number.Text(), station.Text())
            .WriteTo(core, pdevobj);
      // Fine is the only fax resolution.
      WriteLine(pdevobj, core, "@PJL SET QFAXRESOLUTION = %s\n", "FINE");
      break;
    }
    case OutputOption::ConfidentialPrint: {
      WriteHoldUser(pdevobj, core, devmode);
      write("@PJL SET HOLD = ON\n");
      write("@PJL SET HOLDTYPE = PRIVATE\n");
      const PjlValue pin = PjlValue::FromWideLowBytes(devmode.holdPin, std::size(devmode.holdPin));
      if (pin.Present()) WriteLine(pdevobj, core, "@PJL SET HOLDKEY = \"%s\"\n", pin.Text());
      break;
    }
    case OutputOption::ReservePrint:
      WriteHoldUser(pdevobj, core, devmode);
      write("@PJL SET HOLD = STORE\n");
      break;
    case OutputOption::RepeatPrint:
      WriteHoldUser(pdevobj, core, devmode);
      write("@PJL SET HOLD = ON\n");
      write("@PJL SET HOLDTYPE = PUBLIC\n");
      break;
    case OutputOption::VerifyPrint:
      // The copy count comes from the public device mode, so without it the group is left before
      // any hold line is written.
      if (pdevobj->pPublicDM == nullptr) break;
      WriteHoldUser(pdevobj, core, devmode);
      write("@PJL SET HOLD = PROOF\n");
      SpoolLine().Append("@PJL SET QTY = %d\n", pdevobj->pPublicDM->dmCopies).WriteTo(core, pdevobj);
      break;
    default:
      break;
  }
}

void WriteColorSettings(PDEVOBJ pdevobj, IPrintCorePS2* core, const ColorSettings& color) {
  if (color.correction != 0) WriteLine(pdevobj, core, "@PJL SET QCOLORCORRECTION = %s\n", CorrectionText(color.correction));
  // With correction 3, rgbText 2 and rgbImages 0, the output has MANUAL, then SRGBVIVID for text,
  // and no line for images. Other corrections ignore the six choices.
  if (color.correction == 3) {
    const struct {
      const char* format;
      const char* text;
    } manual[] = {
        {"@PJL SET QMANUALCOLORRGBTEXT = %s\n", RgbText(color.rgbText)},
        {"@PJL SET QMANUALCOLORRGBGRAPHICS = %s\n", RgbText(color.rgbGraphics)},
        {"@PJL SET QMANUALCOLORRGBIMAGE = %s\n", RgbText(color.rgbImages)},
        {"@PJL SET QMANUALCOLORCMYKTEXT = %s\n", CmykText(color.cmykText)},
        {"@PJL SET QMANUALCOLORCMYKGRAPHICS = %s\n", CmykText(color.cmykGraphics)},
        {"@PJL SET QMANUALCOLORCMYKIMAGE = %s\n", CmykText(color.cmykImages)},
    };
    for (const auto& line : manual)
      if (line.text != nullptr) WriteLine(pdevobj, core, line.format, line.text);
  }
  // Balance and tintwise do not depend on the correction, so they are written even when that is 0.
  if (color.balanceOn != 0) {
    const struct {
      const char* format;
      LONG value;
    } balance[] = {
        {"@PJL SET QCOLORBALANCECYAN = %d\n", color.balanceCyan},
        {"@PJL SET QCOLORBALANCEMAGENTA = %d\n", color.balanceMagenta},
        {"@PJL SET QCOLORBALANCEYELLOW = %d\n", color.balanceYellow},
        {"@PJL SET QCOLORBALANCEBLACK = %d\n", color.balanceBlack},
    };
    for (const auto& line : balance) SpoolLine().Append(line.format, line.value).WriteTo(core, pdevobj);
  }
  if (color.tintwise != 0)
    WriteLine(pdevobj, core, "@PJL SET QTINTWISE = %s\n", color.tintwise == 2 ? "ON" : "OFF");
}

bool IsHeldJob(OutputOption option) {
  return option == OutputOption::ConfidentialPrint || option == OutputOption::ReservePrint ||
         option == OutputOption::RepeatPrint || option == OutputOption::VerifyPrint;
}

}  // namespace

void WriteJobStart(PDEVOBJ pdevobj, IPrintCorePS2* core) {
  const auto& devmode = *static_cast<const PluginDevmode*>(pdevobj->pOEMDM);
  const RenderDevice& device = *RenderDeviceOf(pdevobj);

  // The doubled percent sign prints as one, giving the universal exit sequence ESC%-12345X, which
  // puts the printer into PJL whatever language it was in before.
  SpoolLine().Append("%c%%-12345X@PJL JOB\n@PJL SET QMULTIPAGEPRINT=OFF\n", ESC).WriteTo(core, pdevobj);

  const PjlValue computer = ComputerName();
  const PjlValue user = UserName();
  // The attributes collect in one SpoolLine because QJOBINFO is a single PJL line; its newline is
  // added last, after the optional account number.
  SpoolLine info;
  if (user.Present())
    info.Append("@PJL QJOBINFO USERID = \"%s\" HOSTID = \"%s\"", user.Text(), computer.Text());
  else
    info.Append("@PJL QJOBINFO HOSTID = \"%s\"", computer.Text());
  if (devmode.accountNumberOn != 0) {
    const PjlValue account = Converted(devmode.accountNumber);
    if (account.Present()) info.Append(" ACCOUNTNUMBER = \"%s\"", account.Text());
  }
  info.Append("\n").WriteTo(core, pdevobj);

  const PjlValue name = Converted(device.pdev.documentName);
  if (name.Present()) WriteLine(pdevobj, core, "@PJL SET JOBNAME = \"%s\"\n", name.Text());
}

void WriteJobSettings(PDEVOBJ pdevobj, IPrintCorePS2* core) {
  const auto& devmode = *static_cast<const PluginDevmode*>(pdevobj->pOEMDM);
  const RenderDevice& device = *RenderDeviceOf(pdevobj);

  WriteOutputCommands(pdevobj, core, devmode);
  WriteColorSettings(pdevobj, core, devmode.color);
  if (IsHeldJob(devmode.outputOption) && QueryFeaturePresent(pdevobj, core, "HasKeepPreviousPHJobs"))
    WriteLine(pdevobj, core, "@PJL SET QDUPLICATEHELDJOBS = %s\n", devmode.keepDuplicateHeldJobs != 0 ? "SAVE" : "DELETE");

  const PjlValue name = Converted(device.pdev.documentName);
  if (name.Present()) WriteLine(pdevobj, core, "@PJL RDYMSG DISPLAY = \"%s\"\n", name.Text());
  // This has to be the last PJL line: what follows it is read as PostScript until the next exit
  // sequence.
  WriteLine(pdevobj, core, "%s", "@PJL ENTER LANGUAGE = Postscript \n");
}

void WriteJobEnd(PDEVOBJ pdevobj, IPrintCorePS2* core) {
  // The exit sequence must come first, as the printer is still reading PostScript. The empty
  // message replaces the document name that WriteJobSettings put on the display.
  SpoolLine().Append("%c%%-12345X@PJL RDYMSG DISPLAY = \"\"\n", ESC).WriteTo(core, pdevobj);
  SpoolLine().Append("%c%%-12345X@PJL EOJ\n%c%%-12345X", ESC, ESC).WriteTo(core, pdevobj);
}

}  // namespace jobscribe
