// An installed printer as the commands use it: opened by name for as long as the object lives.
#pragma once

#include <windef.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qvx {

class Printer {
 public:
  // Throws Failure naming the printer when it cannot be opened ("no printer named 'X'" when
  // there is none of that name).
  explicit Printer(const std::string& name);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  HANDLE handle() const { return handle_; }
  std::u16string& name() { return name_; }
  // The name of the printer's driver, which names its settings in the registry.
  std::u16string DriverName() const;
  // The printer's port, as printer add or set gave it.
  std::u16string PortName() const;
  // The driver's printer description (PPD file).
  std::string DescriptionFile() const;
  // The first device-mode call for this user (the size query of the printing preferences), which
  // gives a new user the default watermarks.
  void TouchPreferences();

 private:
  // The printer's level-2 information, in a block aligned for PRINTER_INFO_2W.
  std::vector<uint64_t> Information() const;

  std::u16string name_;
  HANDLE handle_ = nullptr;
};

}  // namespace qvx
