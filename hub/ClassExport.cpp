// The class CSV and its metadata; the page's rows and the columns' meanings are
// deterrence-batch's own (app/web/PeriodHistory, batch/Metadata).
#include "ClassExport.h"

#include <ctime>

#include "app/web/PeriodHistory.h"
#include "batch/Metadata.h"

// Builds the two texts of a class export. ClassCsvText starts with the header and then copies each
// seat's finished rows, putting the seat number and the nickname as CsvNick writes it before every
// row. ClassMetadataText describes that table as JSON and takes its columns from ClassCsvHeader
// too, so a change to the header reaches both texts.
std::string ClassCsvHeader() { return std::string("seat,student,") + PeriodRowHeader; }

std::string CsvNick(const std::string& nick) {
  std::string field = nick;
  // Only the first character decides. The apostrophe goes in before the quoting, so =1,2 ends up
  // as "'=1,2" with the quotes around both.
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos) {
    field.insert(field.begin(), '\'');
  }
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string ClassCsvText(const std::vector<TExportSeat>& seats) {
  std::string out = ClassCsvHeader();
  for (const TExportSeat& s : seats) {
    const std::string prefix = std::to_string(s.Seat) + "," + CsvNick(s.Nick) + ",";
    const std::string& rows = *s.Rows;
    // Each pass copies one row with its line end. A last row without one runs to the end of the
    // text, and a seat with empty rows adds no line at all.
    for (std::size_t begin = 0; begin < rows.size();) {
      const std::size_t end = rows.find('\n', begin);
      const std::size_t next = end == std::string::npos ? rows.size() : end + 1;
      out += prefix;
      out.append(rows, begin, next - begin);
      begin = next;
    }
  }
  return out;
}

std::string ClassMetadataText(const std::string& code, std::int64_t createdMs, std::uint64_t rows) {
  const std::time_t created = static_cast<std::time_t>(createdMs / 1000);
  char when[32] = "";
  std::tm utc{};
  // When the time cannot be converted, the buffer stays empty and dc:created is written as an
  // empty string.
  if (gmtime_r(&created, &utc)) std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
  const std::string version = DETERRENCE_VERSION;
  std::string out =
      "{\n  \"@context\": [\"http://www.w3.org/ns/csvw\", {\"@language\": \"en\"}],\n";
  out += "  \"url\": " + JsonText(code + ".csv") + ",\n";
  out += "  \"dc:title\": \"Deterrence model: a class's periods, each student's as their page "
         "wrote them\",\n";
  out += "  \"dc:description\": " +
         JsonText("class " + code +
                  ": every period each student played, in seat order; each page launch starts "
                  "from the window's fixed start state") +
         ",\n";
  out += "  \"dc:creator\": " + JsonText("deterrence-hub " + version) + ",\n";
  out += "  \"dc:created\": " + JsonText(when) + ",\n";
  out += "  \"schema:name\": \"deterrence-hub\",\n";
  out += "  \"schema:softwareVersion\": " + JsonText(version) + ",\n";
  // The count is the caller's and is not compared with the CSV, so it must be taken from the same
  // rows.
  out += "  \"schema:rowCount\": " + std::to_string(rows) + ",\n";
  out +=
      "  \"dialect\": {\"header\": true, \"headerRowCount\": 1, \"delimiter\": \",\", "
      "\"lineTerminators\": [\"\\n\"]},\n";
  out += "  \"tableSchema\": {\n    \"columns\": [\n";
  out += TableColumnsJson(ClassCsvHeader(), false);
  out += "\n    ]\n  }\n}\n";
  return out;
}
