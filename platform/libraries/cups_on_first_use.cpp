// libcups' functions, as the platform and the programs call them, loaded with the library on the
// first call: libcups brings some thirty libraries (TLS, Kerberos, service discovery, the system
// bus) whose mapping and relocation would otherwise cost every process, while a print job whose
// printer description is compiled (psdriver/ppd_model.h) and whose port is not a CUPS queue calls
// none of them. Each function below has libcups' own name and declaration and passes its call on.
#include <cups/cups.h>

#include "library_loader.h"

// libcups marks its description reader as superseded by the network printing API.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

// QVX_CUPS(result, name, (parameters), (arguments)): every libcups function the project calls.
#define QVX_CUPS_FUNCTIONS(QVX_CUPS)                                                                                   \
  QVX_CUPS(ipp_status_t, cupsCancelJob2, (http_t * http, const char* name, int job, int purge),                        \
           (http, name, job, purge))                                                                                   \
  QVX_CUPS(int, cupsCreateJob, (http_t * http, const char* name, const char* title, int count, cups_option_t* o),      \
           (http, name, title, count, o))                                                                              \
  QVX_CUPS(ipp_t*, cupsDoFileRequest, (http_t * http, ipp_t * request, const char* resource, const char* file),        \
           (http, request, resource, file))                                                                            \
  QVX_CUPS(ipp_t*, cupsDoRequest, (http_t * http, ipp_t * request, const char* resource), (http, request, resource))   \
  QVX_CUPS(http_encryption_t, cupsEncryption, (void), ())                                                              \
  QVX_CUPS(ipp_status_t, cupsFinishDocument, (http_t * http, const char* name), (http, name))                          \
  QVX_CUPS(void, cupsFreeOptions, (int count, cups_option_t* options), (count, options))                               \
  QVX_CUPS(const char*, cupsGetOption, (const char* name, int count, cups_option_t* options), (name, count, options))  \
  QVX_CUPS(ipp_status_t, cupsLastError, (void), ())                                                                    \
  QVX_CUPS(const char*, cupsLastErrorString, (void), ())                                                               \
  QVX_CUPS(int, cupsParseOptions, (const char* arg, int count, cups_option_t** options), (arg, count, options))        \
  QVX_CUPS(const char*, cupsServer, (void), ())                                                                        \
  QVX_CUPS(http_status_t, cupsStartDocument,                                                                           \
           (http_t * http, const char* name, int job, const char* document, const char* format, int last),             \
           (http, name, job, document, format, last))                                                                  \
  QVX_CUPS(const char*, cupsUser, (void), ())                                                                          \
  QVX_CUPS(http_status_t, cupsWriteRequestData, (http_t * http, const char* buffer, size_t length),                    \
           (http, buffer, length))                                                                                     \
  QVX_CUPS(http_uri_status_t, httpAssembleURI,                                                                         \
           (http_uri_coding_t coding, char* uri, int size, const char* scheme, const char* user, const char* host,     \
            int port, const char* resource),                                                                           \
           (coding, uri, size, scheme, user, host, port, resource))                                                    \
  QVX_CUPS(void, httpClose, (http_t * http), (http))                                                                   \
  QVX_CUPS(http_t*, httpConnect2,                                                                                      \
           (const char* host, int port, http_addrlist_t* addresses, int family, http_encryption_t encryption,          \
            int blocking, int msec, int* cancel),                                                                      \
           (host, port, addresses, family, encryption, blocking, msec, cancel))                                        \
  QVX_CUPS(ipp_attribute_t*, ippAddBoolean, (ipp_t * ipp, ipp_tag_t group, const char* name, char value),              \
           (ipp, group, name, value))                                                                                  \
  QVX_CUPS(ipp_attribute_t*, ippAddInteger,                                                                            \
           (ipp_t * ipp, ipp_tag_t group, ipp_tag_t tag, const char* name, int value), (ipp, group, tag, name, value)) \
  QVX_CUPS(ipp_attribute_t*, ippAddString,                                                                             \
           (ipp_t * ipp, ipp_tag_t group, ipp_tag_t tag, const char* name, const char* language, const char* value),   \
           (ipp, group, tag, name, language, value))                                                                   \
  QVX_CUPS(void, ippDelete, (ipp_t * ipp), (ipp))                                                                      \
  QVX_CUPS(ipp_t*, ippNewRequest, (ipp_op_t operation), (operation))                                                   \
  QVX_CUPS(int, ippPort, (void), ())                                                                                   \
  QVX_CUPS(void, ppdClose, (ppd_file_t * ppd), (ppd))                                                                  \
  QVX_CUPS(const char*, ppdErrorString, (ppd_status_t status), (status))                                               \
  QVX_CUPS(ppd_attr_t*, ppdFindAttr, (ppd_file_t * ppd, const char* name, const char* selector), (ppd, name, selector))        \
  QVX_CUPS(ppd_choice_t*, ppdFindChoice, (ppd_option_t * option, const char* choice), (option, choice))                \
  QVX_CUPS(ppd_choice_t*, ppdFindMarkedChoice, (ppd_file_t * ppd, const char* keyword), (ppd, keyword))                \
  QVX_CUPS(ppd_option_t*, ppdFindOption, (ppd_file_t * ppd, const char* keyword), (ppd, keyword))                      \
  QVX_CUPS(ppd_status_t, ppdLastError, (int* line), (line))                                                            \
  QVX_CUPS(void, ppdMarkDefaults, (ppd_file_t * ppd), (ppd))                                                           \
  QVX_CUPS(int, ppdMarkOption, (ppd_file_t * ppd, const char* keyword, const char* option), (ppd, keyword, option))    \
  QVX_CUPS(ppd_file_t*, ppdOpenFile, (const char* file), (file))                                                       \
  QVX_CUPS(pwg_media_t*, pwgMediaForLegacy, (const char* name), (name))                                                \
  QVX_CUPS(pwg_media_t*, pwgMediaForPWG, (const char* name), (name))

namespace {

// The name includes the library's major version, so it selects the binary interface that the
// declarations in the headers describe. The unversioned name normally comes with development
// packages and may be absent where programs merely run.
constexpr const char* kCups = "libcups.so.2";

// One function pointer per entry of QVX_CUPS_FUNCTIONS, named after the function it holds. The
// slots, their resolution and the forwarding functions all expand from that one list, so a
// function added there gets all three and they cannot drift apart.
struct CupsCalls {
// The parameter list keeps its own parentheses, so it can follow the pointer directly: the entry
// for cupsLastError becomes ipp_status_t(*cupsLastError) (void);.
#define QVX_CUPS_SLOT(result, name, parameters, arguments) result(*name) parameters;
  QVX_CUPS_FUNCTIONS(QVX_CUPS_SLOT)
#undef QVX_CUPS_SLOT
};

// Gives the forwarding functions the filled table. The first call, whichever function it comes
// from, loads the library and resolves the whole list, not just the function wanted; later calls
// cost a check and an indirect call.
const CupsCalls& Cups() {
  // Initialisation of a local static runs once even when several threads make their first call
  // together; the others wait until the table is complete. The table has no destructor to run, so
  // calls made during program exit still find it.
  static const CupsCalls calls = [] {
    // The braces set all pointers to null before the lookups start.
    CupsCalls table{};
    void* cups = qvx::libraries::LoadOnFirstUse(kCups);
// The entry's name is used twice: as text for the symbol to look up, and as the member of the
// table that receives the address. The pointer's type comes from the list, so an entry's signature
// must match the library's function.
#define QVX_CUPS_RESOLVE(result, name, parameters, arguments) qvx::libraries::Resolve(cups, kCups, #name, table.name);
    QVX_CUPS_FUNCTIONS(QVX_CUPS_RESOLVE)
#undef QVX_CUPS_RESOLVE
    return table;
  }();
  return calls;
}

}  // namespace

// For cupsLastError this expands to extern "C" ipp_status_t cupsLastError (void) { return
// Cups().cupsLastError (); }. The call inside goes to the table's member, not back to the function
// itself. Entries with a void result work too, since C++ lets a void function return a void
// expression. A function with a variable argument list could not be passed on this way.
#define QVX_CUPS_FORWARD(result, name, parameters, arguments) \
  extern "C" result name parameters { return Cups().name arguments; }
// Defines the functions outside the unnamed namespace, with C linkage, so that callers built
// against the ordinary CUPS headers link to these definitions without changes. The headers
// included above declare the same names, so the compiler rejects an entry whose result type
// differs or whose parameters conflict with the C declaration.
QVX_CUPS_FUNCTIONS(QVX_CUPS_FORWARD)
#undef QVX_CUPS_FORWARD
