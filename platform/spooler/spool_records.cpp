/*
 * Keeps the spooler's drivers, printers, preferences, print processors and jobs as database rows.
 * Each operation runs its SQL in a lambda given to ReadSpool or a write counterpart, and for
 * writes the code the lambda returns decides between commit and rollback. Rows are looked up by a
 * folded name, while printers refer to drivers, and jobs to printers, by the kept spelling, so
 * queries starting from a caller's name go through the folded column first. Helpers that take the
 * connection or a query, not a name alone, exist so that several steps can share one transaction.
 */
#include "spooler/spool_records.h"

#include "registry/name_folding.h"
#include "spooler/spool_database.h"
#include "winspool.h"

namespace qvx::spooler {

namespace {

// Dependent files are kept as the list the driver information carries: terminated names.
std::vector<BYTE> JoinFiles(const std::vector<std::u16string>& files) {
  // Each name ends with its own terminator and the list has no extra one: "a" and "bc" become five
  // characters, ten bytes. An empty list becomes an empty blob. A name must not contain a
  // terminator itself, or SplitFiles would read it back as two.
  std::u16string joined;
  for (const std::u16string& file : files) {
    joined += file;
    joined += u'\0';
  }
  const auto* bytes = reinterpret_cast<const BYTE*>(joined.data());
  return std::vector<BYTE>(bytes, bytes + joined.size() * sizeof(char16_t));
}

// The inverse of JoinFiles. Characters after the last terminator are dropped, since only a
// terminator completes a name.
std::vector<std::u16string> SplitFiles(const std::vector<BYTE>& bytes) {
  std::u16string joined(bytes.size() / sizeof(char16_t), u'\0');
  // Copies whole characters only: with an odd byte count the division above has rounded down, and
  // the last byte is left out instead of written past the string.
  std::copy(bytes.begin(), bytes.begin() + joined.size() * sizeof(char16_t), reinterpret_cast<BYTE*>(joined.data()));
  std::vector<std::u16string> files;
  size_t start = 0;
  // Two terminators in a row yield an empty name, so an empty entry survives the round trip.
  for (size_t end; (end = joined.find(u'\0', start)) != std::u16string::npos; start = end + 1)
    files.push_back(joined.substr(start, end - start));
  return files;
}

// DriverFrom reads these columns by position, so a change to the order here must be made there
// too.
constexpr const char* kDriverColumns =
    "name, environment, config_file, driver_path, data_file, help_file, dependent_files, monitor, default_datatype";

DriverRecord DriverFrom(const Query& query) {
  DriverRecord driver;
  driver.name = query.Text(0);
  driver.environment = query.Text(1);
  driver.configFile = query.Text(2);
  driver.driverPath = query.Text(3);
  driver.dataFile = query.Text(4);
  driver.helpFile = query.Text(5);
  driver.dependentFiles = SplitFiles(query.Blob(6));
  driver.monitorName = query.Text(7);
  driver.defaultDatatype = query.Text(8);
  return driver;
}

// Read by position in PrinterFrom; the two must change together.
constexpr const char* kPrinterColumns = "name, driver, port, print_processor, datatype, attributes, devmode";

PrinterRecord PrinterFrom(const Query& query) {
  PrinterRecord printer;
  printer.name = query.Text(0);
  printer.driver = query.Text(1);
  printer.port = query.Text(2);
  printer.printProcessor = query.Text(3);
  printer.datatype = query.Text(4);
  printer.attributes = DWORD(query.Number(5));
  // NULL leaves the optional empty, which is how a printer without a default device mode is told
  // from one that has it.
  if (!query.IsNull(6)) printer.devmode = query.Blob(6);
  return printer;
}

// Returns the query so that binding can go on after it, as UpdatePrinter does for its last
// parameter.
Query& BindDevmode(Query& query, int index, const std::optional<std::vector<BYTE>>& devmode) {
  return devmode ? query.BindBlob(index, *devmode) : query.BindNull(index);
}

// Read by position in JobFrom; the two must change together.
constexpr const char* kJobColumns = "id, printer, document, owner, output_file, state, bytes, pages, submitted, error";

JobRecord JobFrom(const Query& query) {
  JobRecord job;
  job.id = DWORD(query.Number(0));
  job.printer = query.Text(1);
  job.document = query.Text(2);
  job.owner = query.Text(3);
  job.outputFile = query.Text(4);
  // The column holds the enumerator's number, so renumbering JobState would change the meaning of
  // rows already stored.
  job.state = JobState(query.Number(5));
  job.bytes = uint64_t(query.Number(6));
  job.pages = DWORD(query.Number(7));
  job.submitted = query.Number(8);
  job.error = query.Text(9);
  return job;
}

// Callers pass c_str() of the returned temporary, which lives only until the Query constructor has
// returned.
std::string Select(const char* columns, const char* rest) { return std::string("SELECT ") + columns + " " + rest; }

// The first row of `query` through `from`, or `missing` when there is none.
template <class Record, class From>
DWORD FindOne(Query& query, From from, Record* record, DWORD missing) {
  // Next() is false both at the end and on failure, so ok() has to tell a missing row from an
  // unreadable one. In both cases `record` is left as it was.
  if (query.Next()) {
    *record = from(query);
    return ERROR_SUCCESS;
  }
  return query.ok() ? missing : ERROR_CANTREAD;
}

template <class Record, class From>
DWORD ListAll(Query& query, From from, std::vector<Record>* records) {
  // Clearing first means old entries never mix with new ones. After ERROR_CANTREAD the list may
  // still hold the rows read before the failure.
  records->clear();
  while (query.Next()) records->push_back(from(query));
  return query.ok() ? ERROR_SUCCESS : ERROR_CANTREAD;
}

// Success means that the statement ran, not that it changed a row; callers that care look at
// sqlite3_changes themselves.
DWORD Ran(Query& query) { return query.Run() ? ERROR_SUCCESS : ERROR_CANTWRITE; }

// Takes the open connection so that DeleteDriverRecord can use it within its own transaction,
// where calling PrintersUsingDriver is not allowed. The join goes from the folded name to the
// driver's kept spelling, which is what printers store. An unknown driver gives an empty list and
// ERROR_SUCCESS.
DWORD CollectPrinters(sqlite3* db, std::u16string_view driver, std::vector<std::u16string>* printers) {
  Query query(db, "SELECT p.name FROM printers p JOIN drivers d ON d.name = p.driver WHERE d.folded = ? ORDER BY p.name");
  query.Bind(1, FoldSpoolName(driver));
  printers->clear();
  while (query.Next()) printers->push_back(query.Text(0));
  return query.ok() ? ERROR_SUCCESS : ERROR_CANTREAD;
}

}  // namespace

std::u16string FoldSpoolName(std::u16string_view name) { return registry::FoldName(name); }

DWORD FindDriver(std::u16string_view name, DriverRecord* driver) {
  return ReadSpool([&](sqlite3* db) {
    Query query(db, Select(kDriverColumns, "FROM drivers WHERE folded = ?").c_str());
    query.Bind(1, FoldSpoolName(name));
    return FindOne(query, DriverFrom, driver, ERROR_UNKNOWN_PRINTER_DRIVER);
  });
}

DWORD ListDrivers(std::vector<DriverRecord>* drivers) {
  return ReadSpool([&](sqlite3* db) {
    Query query(db, Select(kDriverColumns, "FROM drivers ORDER BY name").c_str());
    return ListAll(query, DriverFrom, drivers);
  });
}

DWORD InsertDriver(const DriverRecord& driver) {
  return WriteSpool([&](sqlite3* db) {
    // The check and the insertion share one immediate transaction, so no other process can add the
    // same driver between them.
    Query exists(db, "SELECT 1 FROM drivers WHERE folded = ?");
    exists.Bind(1, FoldSpoolName(driver.name));
    // The casts give all returns the same type, which the lambda's deduced return type requires.
    if (exists.Next()) return DWORD(ERROR_PRINTER_DRIVER_ALREADY_INSTALLED);
    if (!exists.ok()) return DWORD(ERROR_CANTREAD);
    Query insert(db,
                 "INSERT INTO drivers(folded, name, environment, config_file, driver_path, data_file, help_file, "
                 "dependent_files, monitor, default_datatype) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, FoldSpoolName(driver.name))
        .Bind(2, driver.name)
        .Bind(3, driver.environment)
        .Bind(4, driver.configFile)
        .Bind(5, driver.driverPath)
        .Bind(6, driver.dataFile)
        .Bind(7, driver.helpFile)
        .BindBlob(8, JoinFiles(driver.dependentFiles))
        .Bind(9, driver.monitorName)
        .Bind(10, driver.defaultDatatype);
    return Ran(insert);
  });
}

DWORD PrintersUsingDriver(std::u16string_view name, std::vector<std::u16string>* printers) {
  return ReadSpool([&](sqlite3* db) { return CollectPrinters(db, name, printers); });
}

DWORD DeleteDriverRecord(std::u16string_view name, std::vector<std::u16string>* usedBy) {
  return WriteSpool([&](sqlite3* db) {
    // Looking for users and deleting in one transaction keeps a printer from being added to the
    // driver in between. `usedBy` is filled in every case that gets past the query, and is empty
    // when the driver is deleted or unknown.
    if (const DWORD result = CollectPrinters(db, name, usedBy); result != ERROR_SUCCESS) return result;
    if (!usedBy->empty()) return DWORD(ERROR_PRINTER_DRIVER_IN_USE);
    Query remove(db, "DELETE FROM drivers WHERE folded = ?");
    remove.Bind(1, FoldSpoolName(name));
    if (!remove.Run()) return DWORD(ERROR_CANTWRITE);
    // sqlite3_changes counts the rows of the latest completed write on the connection, so it must
    // be read before another statement writes.
    return sqlite3_changes(db) == 0 ? DWORD(ERROR_UNKNOWN_PRINTER_DRIVER) : DWORD(ERROR_SUCCESS);
  });
}

DWORD FindPrinter(std::u16string_view name, PrinterRecord* printer) {
  return ReadSpool([&](sqlite3* db) {
    Query query(db, Select(kPrinterColumns, "FROM printers WHERE folded = ?").c_str());
    query.Bind(1, FoldSpoolName(name));
    return FindOne(query, PrinterFrom, printer, ERROR_INVALID_PRINTER_NAME);
  });
}

DWORD ListPrinters(std::vector<PrinterRecord>* printers) {
  return ReadSpool([&](sqlite3* db) {
    Query query(db, Select(kPrinterColumns, "FROM printers ORDER BY name").c_str());
    return ListAll(query, PrinterFrom, printers);
  });
}

DWORD InsertPrinter(const PrinterRecord& printer) {
  return WriteSpool([&](sqlite3* db) {
    Query exists(db, "SELECT 1 FROM printers WHERE folded = ?");
    exists.Bind(1, FoldSpoolName(printer.name));
    if (exists.Next()) return DWORD(ERROR_PRINTER_ALREADY_EXISTS);
    // Fetches the driver's kept spelling, which is stored instead of the caller's: CollectPrinters
    // joins on exact names and would miss a printer stored with a different case.
    Query driver(db, "SELECT name FROM drivers WHERE folded = ?");
    driver.Bind(1, FoldSpoolName(printer.driver));
    if (!driver.Next()) return DWORD(driver.ok() ? ERROR_UNKNOWN_PRINTER_DRIVER : ERROR_CANTREAD);
    Query insert(db,
                 "INSERT INTO printers(folded, name, driver, port, print_processor, datatype, attributes, devmode) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, FoldSpoolName(printer.name))
        .Bind(2, printer.name)
        .Bind(3, driver.Text(0))
        .Bind(4, printer.port)
        .Bind(5, printer.printProcessor)
        .Bind(6, printer.datatype)
        .Bind(7, int64_t(printer.attributes));
    BindDevmode(insert, 8, printer.devmode);
    return Ran(insert);
  });
}

DWORD UpdatePrinter(const PrinterRecord& printer) {
  return WriteSpool([&](sqlite3* db) {
    // As in InsertPrinter, the driver's kept spelling replaces the caller's. This check comes
    // first, so a missing driver is reported even when the printer is missing too.
    Query driver(db, "SELECT name FROM drivers WHERE folded = ?");
    driver.Bind(1, FoldSpoolName(printer.driver));
    if (!driver.Next()) return DWORD(driver.ok() ? ERROR_UNKNOWN_PRINTER_DRIVER : ERROR_CANTREAD);
    // Every column listed is overwritten, so the caller must pass a complete record, not just the
    // changed fields.
    Query update(db,
                 "UPDATE printers SET driver = ?, port = ?, print_processor = ?, datatype = ?, attributes = ?, "
                 "devmode = ? WHERE folded = ?");
    update.Bind(1, driver.Text(0))
        .Bind(2, printer.port)
        .Bind(3, printer.printProcessor)
        .Bind(4, printer.datatype)
        .Bind(5, int64_t(printer.attributes));
    BindDevmode(update, 6, printer.devmode).Bind(7, FoldSpoolName(printer.name));
    if (!update.Run()) return DWORD(ERROR_CANTWRITE);
    return sqlite3_changes(db) == 0 ? DWORD(ERROR_INVALID_PRINTER_NAME) : DWORD(ERROR_SUCCESS);
  });
}

DWORD DeletePrinterRecord(std::u16string_view name, std::vector<DWORD>* removedJobs) {
  return WriteSpool([&](sqlite3* db) {
    const std::u16string folded = FoldSpoolName(name);
    // The ids are collected before anything is deleted, as they cannot be found afterwards. They
    // count as removed only if the whole call returns ERROR_SUCCESS.
    Query jobs(db, "SELECT j.id FROM jobs j JOIN printers p ON p.name = j.printer WHERE p.folded = ?");
    jobs.Bind(1, folded);
    removedJobs->clear();
    while (jobs.Next()) removedJobs->push_back(DWORD(jobs.Number(0)));
    if (!jobs.ok()) return DWORD(ERROR_CANTREAD);
    Query dropJobs(db, "DELETE FROM jobs WHERE printer IN (SELECT name FROM printers WHERE folded = ?)");
    Query dropPreferences(db, "DELETE FROM preferences WHERE printer = ?");
    Query dropPrinter(db, "DELETE FROM printers WHERE folded = ?");
    dropJobs.Bind(1, folded);
    // Preferences are keyed by the folded printer name, unlike jobs, which carry the kept
    // spelling.
    dropPreferences.Bind(1, folded);
    dropPrinter.Bind(1, folded);
    // The printer goes last for two reasons: dropJobs finds its name through the printer's row,
    // and the sqlite3_changes below must count the printer deletion, not the jobs or preferences.
    if (!dropJobs.Run() || !dropPreferences.Run() || !dropPrinter.Run()) return DWORD(ERROR_CANTWRITE);
    return sqlite3_changes(db) == 0 ? DWORD(ERROR_INVALID_PRINTER_NAME) : DWORD(ERROR_SUCCESS);
  });
}

DWORD ReadPreferences(std::u16string_view printer, std::u16string_view user, std::optional<std::vector<BYTE>>* devmode) {
  return ReadSpool([&](sqlite3* db) {
    Query query(db, "SELECT devmode FROM preferences WHERE printer = ? AND user = ?");
    query.Bind(1, FoldSpoolName(printer)).Bind(2, user);
    // A user without preferences is no error: the result is ERROR_SUCCESS with an empty optional.
    // The user name is bound as given, without folding.
    devmode->reset();
    if (query.Next()) *devmode = query.Blob(0);
    return query.ok() ? DWORD(ERROR_SUCCESS) : DWORD(ERROR_CANTREAD);
  });
}

DWORD WritePreferences(std::u16string_view printer, std::u16string_view user,
                       const std::optional<std::vector<BYTE>>& devmode) {
  return WriteSpool([&](sqlite3* db) {
    // Removing preferences that do not exist succeeds as well, since Ran does not look at the
    // number of rows.
    if (!devmode) {
      Query remove(db, "DELETE FROM preferences WHERE printer = ? AND user = ?");
      remove.Bind(1, FoldSpoolName(printer)).Bind(2, user);
      return Ran(remove);
    }
    // The replacement relies on a unique key over printer and user; without one, a second row
    // would be added.
    Query write(db, "INSERT OR REPLACE INTO preferences(printer, user, devmode) VALUES(?, ?, ?)");
    write.Bind(1, FoldSpoolName(printer)).Bind(2, user).BindBlob(3, *devmode);
    return Ran(write);
  });
}

DWORD ListPrintProcessors(std::u16string_view environment, std::vector<PrintProcessorRecord>* processors) {
  return ReadSpool([&](sqlite3* db) {
    Query query(db, "SELECT name, environment, path FROM print_processors WHERE environment = ? ORDER BY name");
    query.Bind(1, environment);
    return ListAll(
        query, [](const Query& row) { return PrintProcessorRecord{row.Text(0), row.Text(1), row.Text(2)}; }, processors);
  });
}

DWORD InsertPrintProcessor(const PrintProcessorRecord& processor) {
  return WriteSpool([&](sqlite3* db) {
    // OR IGNORE turns a clash with an existing row into zero changes instead of a failure, so the
    // count below detects a duplicate without a SELECT beforehand.
    Query insert(db, "INSERT OR IGNORE INTO print_processors(folded, name, environment, path) VALUES(?, ?, ?, ?)");
    insert.Bind(1, FoldSpoolName(processor.name)).Bind(2, processor.name).Bind(3, processor.environment).Bind(4, processor.path);
    if (!insert.Run()) return DWORD(ERROR_CANTWRITE);
    return sqlite3_changes(db) == 0 ? DWORD(ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED) : DWORD(ERROR_SUCCESS);
  });
}

DWORD DeletePrintProcessorRecord(std::u16string_view name, std::u16string_view environment) {
  return WriteSpool([&](sqlite3* db) {
    Query remove(db, "DELETE FROM print_processors WHERE folded = ? AND environment = ?");
    remove.Bind(1, FoldSpoolName(name)).Bind(2, environment);
    if (!remove.Run()) return DWORD(ERROR_CANTWRITE);
    return sqlite3_changes(db) == 0 ? DWORD(ERROR_UNKNOWN_PRINTPROCESSOR) : DWORD(ERROR_SUCCESS);
  });
}

DWORD InsertJob(JobRecord* job, const std::function<DWORD(DWORD id)>& whileInserting) {
  // Synced with the commit that reports the job spooled, which follows before anything is printed.
  return WriteSpoolSyncedLater([&](sqlite3* db) {
    Query insert(db,
                 "INSERT INTO jobs(printer, document, owner, output_file, state, bytes, pages, submitted, error) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, job->printer)
        .Bind(2, job->document)
        .Bind(3, job->owner)
        .Bind(4, job->outputFile)
        .Bind(5, int64_t(job->state))
        .Bind(6, int64_t(job->bytes))
        .Bind(7, int64_t(job->pages))
        .Bind(8, job->submitted)
        .Bind(9, job->error);
    if (!insert.Run()) return DWORD(ERROR_CANTWRITE);
    // The connection is held throughout, so no other thread's insertion can change the last row id
    // before it is read.
    job->id = DWORD(sqlite3_last_insert_rowid(db));
    // Runs inside the open transaction, so it must not call this module's public functions, and
    // while it runs other writers wait. If it fails the row is rolled back, but job->id keeps the
    // number, which then names no job.
    return whileInserting(job->id);
  });
}

DWORD FindJob(DWORD id, JobRecord* job) {
  return ReadSpool([&](sqlite3* db) {
    Query query(db, Select(kJobColumns, "FROM jobs WHERE id = ?").c_str());
    query.Bind(1, int64_t(id));
    return FindOne(query, JobFrom, job, ERROR_INVALID_PARAMETER);
  });
}

DWORD ListJobs(std::u16string_view printer, std::vector<JobRecord>* jobs) {
  return ReadSpool([&](sqlite3* db) {
    if (printer.empty()) {
      Query query(db, Select(kJobColumns, "FROM jobs ORDER BY id").c_str());
      return ListAll(query, JobFrom, jobs);
    }
    // The subquery turns any spelling of the name into the kept one that jobs are matched by. An
    // unknown printer gives an empty list, not an error.
    Query query(db, Select(kJobColumns, "FROM jobs WHERE printer IN (SELECT name FROM printers WHERE folded = ?) ORDER BY id").c_str());
    query.Bind(1, FoldSpoolName(printer));
    return ListAll(query, JobFrom, jobs);
  });
}

DWORD CountJobsBefore(std::u16string_view printer, DWORD id, DWORD* count) {
  return ReadSpool([&](sqlite3* db) {
    // Jobs in every state count, printed ones included, and `id` itself need not exist. For a
    // printer with jobs 3, 5 and 9, id 9 gives 2.
    Query query(db,
                "SELECT COUNT(*) FROM jobs WHERE printer IN (SELECT name FROM printers WHERE folded = ?) AND id < ?");
    query.Bind(1, FoldSpoolName(printer)).Bind(2, int64_t(id));
    *count = query.Next() ? DWORD(query.Number(0)) : 0;
    return query.ok() ? DWORD(ERROR_SUCCESS) : DWORD(ERROR_CANTREAD);
  });
}

namespace {

// Shared by UpdateJob and RecordPrintedJob within their transactions. Only the progress columns
// change; printer, document, owner, output file and submission time stay as inserted, whatever
// `job` holds.
DWORD UpdateJobRow(sqlite3* db, const JobRecord& job) {
  Query update(db, "UPDATE jobs SET state = ?, bytes = ?, pages = ?, error = ? WHERE id = ?");
  update.Bind(1, int64_t(job.state))
      .Bind(2, int64_t(job.bytes))
      .Bind(3, int64_t(job.pages))
      .Bind(4, job.error)
      .Bind(5, int64_t(job.id));
  if (!update.Run()) return DWORD(ERROR_CANTWRITE);
  return sqlite3_changes(db) == 0 ? DWORD(ERROR_INVALID_PARAMETER) : DWORD(ERROR_SUCCESS);
}

// The newest kKeptPrintedJobs printed jobs stay; older ones go. Unfinished jobs always stay.
DWORD TrimPrintedJobs(sqlite3* db) {
  // The subquery finds the oldest printed job to keep, counted over all printers together. With
  // 500 kept the offset is 499: of printed jobs 1 to 502 it picks 3, and 1 and 2 go. With fewer
  // than 500 it yields NULL, the comparison is never true and nothing is deleted. The constant
  // must be at least 1, as the subtraction is unsigned.
  Query trim(db,
             "DELETE FROM jobs WHERE state = ? AND id < (SELECT id FROM jobs WHERE state = ? ORDER BY id DESC "
             "LIMIT 1 OFFSET ?)");
  trim.Bind(1, int64_t(JobState::Printed)).Bind(2, int64_t(JobState::Printed)).Bind(3, int64_t(kKeptPrintedJobs - 1));
  return Ran(trim);
}

}  // namespace

DWORD UpdateJob(const JobRecord& job) {
  return WriteSpool([&](sqlite3* db) { return UpdateJobRow(db, job); });
}

DWORD RecordPrintedJob(const JobRecord& job) {
  return WriteSpool([&](sqlite3* db) {
    // The state comes from `job` unchecked, so the caller must have set it to Printed. If trimming
    // fails, the update is rolled back with it.
    const DWORD updated = UpdateJobRow(db, job);
    return updated != ERROR_SUCCESS ? updated : TrimPrintedJobs(db);
  });
}

DWORD CountUnfinishedJobs(std::u16string_view printer, DWORD* count) {
  return ReadSpool([&](sqlite3* db) {
    // Two ranges of the printer's jobs by state, so that the printed ones are not read.
    Query query(db,
                "SELECT (SELECT COUNT(*) FROM jobs WHERE printer = p.name AND state < ?2) + "
                "(SELECT COUNT(*) FROM jobs WHERE printer = p.name AND state > ?2) FROM printers p WHERE p.folded = ?1");
    // The ranges around Printed (2) take in Spooling and Printing below, Error and Interrupted
    // above, so failed jobs count as unfinished: states 0, 2, 2, 3 and 4 give 1 + 2 = 3. An
    // unknown printer yields no row, hence 0 and ERROR_SUCCESS. A new state's number decides
    // whether it is counted.
    query.Bind(1, FoldSpoolName(printer)).Bind(2, int64_t(JobState::Printed));
    *count = query.Next() ? DWORD(query.Number(0)) : 0;
    if (!query.ok()) return DWORD(ERROR_CANTREAD);
    return DWORD(ERROR_SUCCESS);
  });
}

DWORD InterruptJob(DWORD id, std::u16string_view reason) {
  return WriteSpool([&](sqlite3* db) {
    // Testing the state in the UPDATE itself keeps a job that has just ended from being
    // overwritten. An id that does not exist also changes no row and gives
    // ERROR_INVALID_PRINTER_STATE.
    Query update(db, "UPDATE jobs SET state = ?, error = ? WHERE id = ? AND state IN (?, ?)");
    update.Bind(1, int64_t(JobState::Interrupted))
        .Bind(2, reason)
        .Bind(3, int64_t(id))
        .Bind(4, int64_t(JobState::Spooling))
        .Bind(5, int64_t(JobState::Printing));
    if (!update.Run()) return DWORD(ERROR_CANTWRITE);
    return sqlite3_changes(db) == 0 ? DWORD(ERROR_INVALID_PRINTER_STATE) : DWORD(ERROR_SUCCESS);
  });
}

DWORD DeleteJobRecord(DWORD id) {
  return WriteSpool([&](sqlite3* db) {
    Query remove(db, "DELETE FROM jobs WHERE id = ?");
    remove.Bind(1, int64_t(id));
    // Deleting a job that is already gone returns ERROR_SUCCESS, so the call can be repeated.
    return Ran(remove);
  });
}

}  // namespace qvx::spooler
