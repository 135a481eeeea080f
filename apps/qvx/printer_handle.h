// An installed printer as the commands use it: opened by name for as long as the object lives.
#pragma once

#include <windef.h>

#include <string>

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
  // The driver's printer description (PPD file).
  std::string DescriptionFile() const;
  // The first device-mode call for this user (the size query of the printing preferences), which
  // gives a new user the default watermarks.
  void TouchPreferences();

 private:
  std::u16string name_;
  HANDLE handle_ = nullptr;
};

}  // namespace qvx
