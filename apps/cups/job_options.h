// What a CUPS job asks for, as qvx print's arguments: the job's options and IPP attributes
// (job-name, requesting-user-name, copies, number-up, sides, media, orientation-requested,
// job-password and the queue's own options) read against the queue's printer description.
#pragma once

#include "cups_ppd.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace qvx::cups {

struct JobRequest {
  std::string user;     // requesting-user-name
  std::string title;    // job-name
  std::string copies;   // as CUPS passes it
  std::string options;  // "name=value ..." as CUPS passes them
};

struct PrintSettings {
  std::vector<std::string> arguments;  // for qvx print, besides -P, -o, --settings and the document
  std::vector<std::string> settings;   // FIELD=VALUE lines for qvx print --settings, the PIN among them
};

// A job whose options cannot be printed as asked; what() says why, without the PIN.
struct JobRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws JobRefused for a value the description or the driver does not offer, so that no job is
// printed other than as asked (a confidential job unheld, say).
PrintSettings MapJob(ppd_file_t* ppd, const JobRequest& request);

}  // namespace qvx::cups
